/*
 * Saves a converted movie's ActionScript 2 classes as .as files in a "<base>_as" folder, one
 * subfolder per package segment, and writes a .flp project file listing the .fla and each saved
 * .as file. Save records each written path in m_Written. UniqueFileName uses m_Written to keep two
 * classes off one file, and RemoveLeftovers uses it to spare files written this run.
 * ListedClassFiles must read the old project file before Save rewrites it, since afterwards it
 * lists only what was just written.
 */
#include "convert/Flp.h"

#include "AS2Definition.h"
#include "support/ASStringStream.h"
#include "base/AtomicFile.h"
#include "base/FileNames.h"
#include "base/Interface.h"
#include "log/LogStrings.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/stat.h>

namespace Tavro {

namespace FileSystem {

bool IsDirectory(const char* path)
{
    struct stat status {};
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool CreateDirectory(const char* path)
{
    // Creates one level only, and fails when the path already exists, which is why HireLocalPath
    // checks IsDirectory first.
    return mkdir(path, 0775) == 0;
}

} // namespace FileSystem

namespace {

// Escapes the five XML special characters so a name cannot end the quoted attribute it is written
// into; a&b becomes a&amp;b.
std::string EscapeAttribute(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// Reverses EscapeAttribute for those five entities in one pass: other & sequences are copied
// unchanged, and &amp;lt; yields &lt;, not <.
std::string UnescapeAttribute(const std::string& text)
{
    static const std::pair<const char*, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool replaced = false;
        for (const auto& [entity, c] : kEntities) {
            if (text.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
                out += c;
                i += std::char_traits<char>::length(entity) - 1;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text[i];
    }
    return out;
}

std::string BaseName(const std::string& flaName)
{
    // Drops the last four characters, the length of ".fla", without checking them: "intro.fla"
    // gives "intro", and a name under four characters gives an empty base.
    return flaName.substr(0, flaName.size() < 4 ? 0 : flaName.size() - 4);
}

// A project file is a few lines per class; anything much larger is not one of ours.
constexpr std::uintmax_t kMaxProjectBytes = 16u << 20;

} // namespace

bool Flp::Save(const AS2::OopInfo& classes, const std::string& dir, const std::string& flaName)
{
    m_Success = true;
    m_Dir = dir;
    m_BaseName = BaseName(flaName);
    m_Written.clear();
    m_Saved = true;

    std::string project = "<flash_project name=\"" + EscapeAttribute(m_BaseName) + "\" version=\"1\">\n";
    project += "\t<project_file path=\"./" + EscapeAttribute(m_BaseName) +
               ".fla\" filetype=\"fla\" profile=\"\" def_file=\"true\" />\n";
    for (std::size_t i = 0; i < classes.GetSize(); ++i) {
        const AS2::Definition* definition = classes.Get(i);
        if (!definition)
            continue;
        // A failed class clears m_Success but the loop goes on, and the class gets no entry in the
        // project file.
        const std::string relative = SaveAS2(definition);
        if (relative.empty())
            m_Success = false;
        else
            project += "\t<project_file path=\"." + EscapeAttribute(relative) + "\" filetype=\"as\" />\n";
    }
    project += "</flash_project>\n";
    const std::string path = m_Dir + "/" + m_BaseName + ".flp";
    if (!WriteFileAtomically(path, project.data(), project.size())) {
        m_Messages->SendWarning(LogStrings::strCantSaveFile, path.c_str());
        m_Success = false;
    }
    return m_Success;
}

std::string Flp::SaveAS2(const AS2::Definition* definition)
{
    // Each HireLocalPath call creates one level, so parents come first: class "com.site.Button" of
    // "movie.fla" makes /movie_as, /movie_as/com and /movie_as/com/site, then writes
    // /movie_as/com/site/Button.as.
    const std::string classFolder = "/" + m_BaseName + "_as";
    std::string relative = classFolder;
    if (!HireLocalPath(relative))
        return {};
    const std::string& name = definition->m_Name;
    std::size_t start = 0;
    for (std::size_t dot; (dot = name.find('.', start)) != std::string::npos; start = dot + 1) {
        relative += "/" + SanitizeFileName(name.substr(start, dot - start));
        if (!HireLocalPath(relative))
            return {};
    }
    relative += "/" + UniqueFileName(relative, name.substr(start));
    const std::string path = m_Dir + relative;
    // Nothing is written unless IsInsideFolder accepts the path for the class folder; the empty
    // result tells Save the class failed.
    if (!IsInsideFolder(m_Dir + classFolder, path)) {
        m_Messages->SendWarning(LogStrings::strCantSaveFile, path.c_str());
        return {};
    }
    AS::StringStream text(m_Tuning.look, 0);
    definition->WriteImpl(text);
    const std::string source = text.str() + "\n";
    if (!WriteFileAtomically(path, source.data(), source.size())) {
        m_Messages->SendWarning(LogStrings::strCantSaveFile, path.c_str());
        return {};
    }
    m_Written.insert(relative);
    return relative;
}

std::string Flp::UniqueFileName(const std::string& folder, const std::string& className)
{
    const auto name = [&className](const std::string& suffix) {
        return SanitizeFileName(className, 255 - suffix.size()) + suffix;
    };
    std::string file = name(".as");
    // Only files written during this Save count as taken: with Button.as and Button_2.as written
    // in the folder, the next Button becomes Button_3.as.
    for (int n = 2; m_Written.count(folder + "/" + file); ++n)
        file = name("_" + std::to_string(n) + ".as");
    if (file != name(".as"))
        m_Messages->SendWarning("Two classes are saved as \"%s\"; the later one is saved as \"%s\".",
                                (folder + "/" + name(".as")).c_str(), file.c_str());
    return file;
}

std::vector<std::string> Flp::ListedClassFiles(const std::string& dir, const std::string& flaName)
{
    const std::string base = BaseName(flaName);
    const std::filesystem::path project = dir + "/" + base + ".flp";
    std::error_code ec;
    // A missing, non-regular, unreadable or over-large project file gives an empty list, so
    // nothing is removed later.
    if (!std::filesystem::is_regular_file(project, ec) || std::filesystem::file_size(project, ec) > kMaxProjectBytes || ec)
        return {};
    std::ifstream in(project, std::ios::binary);
    const std::string classFolder = "/" + base + "_as";
    std::vector<std::string> listed;
    // Matches one entry per line, as Save writes them, and only filetype "as"; the capture drops
    // the leading ".", so path="./movie_as/Foo.as" yields /movie_as/Foo.as.
    static const std::regex entry("<project_file path=\"\\.([^\"]*)\" filetype=\"as\"");
    std::string line;
    while (std::getline(in, line)) {
        std::smatch match;
        if (!std::regex_search(line, match, entry))
            continue;
        const std::string relative = UnescapeAttribute(match[1].str());
        if (relative.compare(0, classFolder.size() + 1, classFolder + "/") == 0
            && IsInsideFolder(dir + classFolder, dir + relative))
            listed.push_back(relative);
    }
    return listed;
}

void Flp::RemoveLeftovers(const std::string& dir, const std::string& flaName, const std::vector<std::string>& listed)
{
    const std::filesystem::path classFolder = dir + "/" + BaseName(flaName) + "_as";
    for (const std::string& relative : listed) {
        if (m_Written.count(relative))
            continue;
        const std::filesystem::path file = dir + relative;
        std::error_code ec;
        // symlink_status does not follow links, so a link or a folder at a listed path is left
        // alone.
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec)))
            continue;
        if (!std::filesystem::remove(file, ec)) {
            m_Messages->SendWarning("Cannot remove \"%s\", left from an earlier conversion.", file.c_str());
            continue;
        }
        // The folders the file leaves empty go too, up to the class folder itself.
        for (auto folder = file.parent_path(); folder.string().size() >= classFolder.string().size();
             folder = folder.parent_path()) {
            // For example, after /d/movie_as/com/Old.as goes, /d/movie_as/com and then /d/movie_as
            // are tried. /d is shorter than the class folder, so the loop ends there, as it also
            // does at the first non-empty folder or error.
            if (!std::filesystem::is_empty(folder, ec) || ec || !std::filesystem::remove(folder, ec))
                break;
        }
    }
    const std::filesystem::path project = dir + "/" + BaseName(flaName) + ".flp";
    std::error_code ec;
    // The old project file is removed only when m_Saved was not set by Save, so a just-written one
    // stays.
    if (!m_Saved && std::filesystem::is_regular_file(std::filesystem::symlink_status(project, ec))
        && !std::filesystem::remove(project, ec))
        m_Messages->SendWarning("Cannot remove \"%s\", left from an earlier conversion.", project.c_str());
}

bool Flp::HireLocalPath(const std::string& relative)
{
    const std::string path = m_Dir + relative;
    if (FileSystem::IsDirectory(path.c_str()) || FileSystem::CreateDirectory(path.c_str()))
        return true;
    m_Messages->SendWarning(LogStrings::strCantCreateDir, path.c_str());
    return false;
}


} // namespace Tavro
