/*
 * Writes the project file and ActionScript 2 class files beside a document, and removes earlier or
 * partial output. Save resets the per-save state and writes each class through SaveAS2, which
 * makes its package folders with HireLocalPath and picks a free file name with UniqueFileName; the
 * project listing them is written last. SayWhy marks a full disk, after which Save counts the
 * remaining classes as not tried. ListedClassFiles is static and must run before the document is
 * replaced. RemoveLeftovers deletes what it listed that m_Written lacks, and RemoveWritten undoes
 * a Save through m_Written, m_FolderMade and m_ProjectWritten.
 */
#include "flaer/convert/Flp.h"

#include "LowCoreBase/base/AtomicFile.h"
#include "LowCoreBase/base/FileNames.h"
#include "LowCoreBase/base/Interface.h"
#include "as/support/ASStringStream.h"
#include "as2/classes/AS2Definition.h"
#include "flaer/log/LogStrings.h"
#include "flaer/log/Reason.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>

namespace Tavro {

namespace {

// Replaces the five XML special characters with their entities, so a name holding a quote cannot
// end the attribute early.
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

// Reverses EscapeAttribute; an '&' that begins none of the five entities is copied as it stands.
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
                // Skips the rest of the entity; the loop's ++i steps past its last character.
                // Scanning goes on after the entity, so "&amp;lt;" gives "&lt;", not "<".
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

// Drops the last four characters without checking them: "B.fla" gives "B", and a name shorter than
// four gives "".
std::string BaseName(const std::string& flaName)
{
    return flaName.substr(0, flaName.size() < 4 ? 0 : flaName.size() - 4);
}

// A project file is a few lines per class; anything much larger is not one of ours.
constexpr std::uintmax_t kMaxProjectBytes = 16u << 20;

// Class folders get the permission bits of the authoring tool's own.
constexpr unsigned kFolderMode = 0775;

// A path as the project lists it ("/B_as/a/C.as") below the folder `dir`.
OutputPath Below(const std::string& dir, const std::string& listed)
{
    // Removes one leading '/', so "/B_as/a/C.as" becomes "B_as/a/C.as" under `dir`; an empty path
    // stays empty.
    return {dir, listed.substr(listed.empty() || listed[0] != '/' ? 0 : 1)};
}

} // namespace

bool Flp::Save(const AS2::OopInfo& classes, const std::string& dir, const std::string& flaName)
{
    m_Success = true;
    m_Dir = dir;
    m_BaseName = BaseName(flaName);
    m_Written.clear();
    m_NotWritten.clear();
    m_NotTried = 0;
    m_FailedFolders.clear();
    m_ProjectWritten = false;
    // Set before anything is written, so after any Save, even a failed one, RemoveLeftovers leaves
    // the project file in place.
    m_Saved = true;
    std::error_code ec;
    // symlink_status counts a link, even a dangling one, as present, so RemoveWritten never takes
    // out a folder it did not make.
    m_FolderMade = !std::filesystem::exists(std::filesystem::symlink_status(dir + "/" + m_BaseName + "_as", ec));

    std::string project = "<flash_project name=\"" + EscapeAttribute(m_BaseName) + "\" version=\"1\">\n";
    project += "\t<project_file path=\"./" + EscapeAttribute(m_BaseName) +
               ".fla\" filetype=\"fla\" profile=\"\" def_file=\"true\" />\n";
    m_DiskFull = false;
    for (std::size_t i = 0; i < classes.GetSize(); ++i) {
        const AS2::Definition* definition = classes.Get(i);
        if (!definition)
            continue;
        // After a full disk no further class is tried; each is only counted for NotTried.
        if (m_DiskFull) {
            ++m_NotTried;
            continue;
        }
        const std::string relative = SaveAS2(definition);
        if (relative.empty())
            m_Success = false;
        else
            project += "\t<project_file path=\"." + EscapeAttribute(relative) + "\" filetype=\"as\" />\n";
    }
    project += "</flash_project>\n";
    const std::string path = m_Dir + "/" + m_BaseName + ".flp";
    FileFailure failure;
    // The project is written after all the classes, so it lists only the class files that were
    // written.
    if (!WriteFileAtomically(Below(m_Dir, m_BaseName + ".flp"), project.data(), project.size(), &failure)) {
        m_Messages->SendWarning(LogStrings::strCantSaveFileWhy, path.c_str(), Reason(failure.reason).c_str());
        // classesFollow is false: no class file comes after the project.
        SayWhy(failure, false);
        m_NotWritten.push_back(path);
        m_Success = false;
    } else {
        m_ProjectWritten = true;
    }
    return m_Success;
}

std::string Flp::SaveAS2(const AS2::Definition* definition)
{
    const std::string classFolder = "/" + m_BaseName + "_as";
    const std::string& name = definition->m_Name;
    // The folders of the class's packages, from the class folder down.
    std::vector<std::string> folders = {classFolder};
    // For "a.b.C" the loop adds "/B_as/a" and "/B_as/a/b" to the folders and leaves `start` at 4,
    // so name.substr(start) is "C".
    std::size_t start = 0;
    for (std::size_t dot; (dot = name.find('.', start)) != std::string::npos; start = dot + 1)
        folders.push_back(folders.back() + "/" + SanitizeFileName(name.substr(start, dot - start)));
    std::string relative = folders.back();
    for (const std::string& folder : folders) {
        if (!HireLocalPath(folder)) {
            // Reports the path the file would have had, using the sanitized name without a
            // uniqueness suffix.
            m_NotWritten.push_back(m_Dir + relative + "/" + SanitizeFileName(name.substr(start)) + ".as");
            return {};
        }
    }
    // For "a.b.C" under base B, `relative` becomes "/B_as/a/b/C.as", or "/B_as/a/b/C_2.as" when
    // that name was already taken in this save.
    relative += "/" + UniqueFileName(relative, name.substr(start));
    const std::string path = m_Dir + relative;
    AS::StringStream text(m_Tuning.look, 0);
    definition->WriteImpl(text);
    const std::string source = text.str() + "\n";
    FileFailure failure;
    if (!WriteFileAtomically(Below(m_Dir, relative), source.data(), source.size(), &failure)) {
        m_Messages->SendWarning(LogStrings::strCantSaveFileWhy, path.c_str(), Reason(failure.reason).c_str());
        SayWhy(failure, true);
        m_NotWritten.push_back(path);
        return {};
    }
    // m_Written is what UniqueFileName checks for clashes and what RemoveLeftovers and
    // RemoveWritten go by.
    m_Written.insert(relative);
    return relative;
}

std::string Flp::UniqueFileName(const std::string& folder, const std::string& className)
{
    // The suffix's length is taken off the 255 passed to SanitizeFileName, so a longer suffix gets
    // a shorter stem.
    const auto name = [&className](const std::string& suffix) {
        return SanitizeFileName(className, 255 - suffix.size()) + suffix;
    };
    std::string file = name(".as");
    // m_Written holds paths such as "/B_as/a/C.as", so the folder is joined in to compare; names
    // are tried as "C_2.as", "C_3.as" and so on until one is free.
    for (int n = 2; m_Written.count(folder + "/" + file); ++n)
        file = name("_" + std::to_string(n) + ".as");
    // Warns only when a suffix was needed.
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
    // A link in the project's place is not ours: the saving would replace it, not follow it.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(project, ec))
        || std::filesystem::file_size(project, ec) > kMaxProjectBytes || ec)
        return {};
    // The checks above return an empty list for a missing file, a link, an error, or a file over
    // kMaxProjectBytes (16 MiB).
    std::ifstream in(project, std::ios::binary);
    const std::string classFolder = "/" + base + "_as";
    std::vector<std::string> listed;
    // Matches only the attribute order that Save writes; for path="./B_as/a/C.as" the group is
    // "/B_as/a/C.as".
    static const std::regex entry("<project_file path=\"\\.([^\"]*)\" filetype=\"as\"");
    std::string line;
    while (std::getline(in, line)) {
        std::smatch match;
        if (!std::regex_search(line, match, entry))
            continue;
        const std::string relative = UnescapeAttribute(match[1].str());
        // Keeps an entry only when it begins with the class folder and a '/', ends in ".as", and
        // IsInsideFolder places it within that folder.
        if (relative.compare(0, classFolder.size() + 1, classFolder + "/") == 0
            && std::filesystem::path(relative).extension() == ".as" && IsInsideFolder(dir + classFolder, dir + relative))
            listed.push_back(relative);
    }
    return listed;
}

void Flp::RemoveLeftovers(const std::string& dir, const std::string& flaName, const std::vector<std::string>& listed)
{
    // Whatever the old project says, only regular files inside the class folder go,
    // reached without following a link.
    const auto remove = [&](const OutputPath& file) {
        FileFailure failure;
        // A file that is already gone counts as removed.
        if (RemoveRegularFile(file, &failure) || failure.code == ENOENT)
            return;
        m_Messages->SendWarning("Cannot remove \"%s\", left from an earlier conversion: %s.", file.Full().c_str(),
                                Reason(failure.reason).c_str());
    };
    for (const std::string& relative : listed) {
        // A file this save wrote again is current, not a leftover.
        if (m_Written.count(relative))
            continue;
        const OutputPath file = Below(dir, relative);
        // For "B_as/a/b/C.as" the folders below are tried in the order "B_as/a/b", "B_as/a",
        // "B_as". The walk stops at the first one not removed, since its parents then still hold
        // it.
        remove(file);
        // The folders the file leaves empty go too, up to the class folder itself.
        for (auto folder = file.relative.parent_path(); !folder.empty(); folder = folder.parent_path())
            if (!RemoveEmptyFolder({dir, folder}))
                break;
    }
    // m_Saved is false only when Save never ran, as when the movie has no classes, so the old
    // project would describe classes that are gone.
    if (!m_Saved)
        remove(Below(dir, BaseName(flaName) + ".flp"));
}

void Flp::RemoveWritten()
{
    for (const std::string& relative : m_Written) {
        const OutputPath file = Below(m_Dir, relative);
        // When the file cannot be removed its folders are not empty, so the walk is skipped.
        if (!RemoveRegularFile(file))
            continue;
        for (auto folder = file.relative.parent_path(); !folder.empty(); folder = folder.parent_path())
            if (!RemoveEmptyFolder({m_Dir, folder}))
                break;
    }
    m_Written.clear();
    // The class folder goes only if this Save created it, and RemoveEmptyFolder only takes it out
    // when it is empty.
    if (m_FolderMade)
        RemoveEmptyFolder(Below(m_Dir, m_BaseName + "_as"));
    if (m_ProjectWritten)
        RemoveRegularFile(Below(m_Dir, m_BaseName + ".flp"));
    m_ProjectWritten = false;
}

bool Flp::HireLocalPath(const std::string& relative)
{
    // Every class in a folder that could not be made would fail the same way: the
    // folder is said once, with its reason.
    for (const std::string& failed : m_FailedFolders)
        if (relative == failed || relative.starts_with(failed + "/"))
            return false;
    // A folder under one already recorded as failed returned above; the "/" in that prefix check
    // keeps "/B_as/ab" from matching "/B_as/a".
    FileFailure failure;
    if (MakeFolders(Below(m_Dir, relative), &failure, kFolderMode))
        return true;
    // Recorded so that later classes in this folder or below fail at once, without a second
    // warning.
    m_FailedFolders.push_back(relative);
    const std::string path = m_Dir + relative;
    m_Messages->SendWarning(QUENBY_CANNOT_CREATE_OPENING "%s\" directory: %s; the class files in it are not written.",
                            path.c_str(), Reason(failure.reason).c_str());
    SayWhy(failure, true);
    return false;
}

void Flp::SayWhy(const FileFailure& failure, bool classesFollow)
{
    // A full disk is said once; the class files after it would only fail the same way.
    if ((failure.code == ENOSPC || failure.code == EDQUOT) && !m_DiskFull) {
        // Save reads m_DiskFull to stop trying class files; it is cleared at the start of each
        // Save.
        m_DiskFull = true;
        m_Messages->SendWarning(QUENBY_DISK_FULL_OPENING "%s%s.", Reason(failure.reason).c_str(),
                                classesFollow ? "; the class files that follow are not written" : "");
    }
}

} // namespace Tavro
