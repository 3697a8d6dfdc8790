/*
 * Checks the pictures an extraction wrote below a folder with outside tools. All .png files go to
 * one pngcheck -q run and all .jpg files to one jpeginfo -c run, and each run must exit 0. Then a
 * Python judge script gets the movie and the folder, and it must exit 0 without a missing-module
 * message. If RequireTool fails for pngcheck, jpeginfo or ffmpeg, nothing is checked.
 */
#include "vexa/tests/ImageJudge.h"

#include "testing/helpers/TestSupport.h"
#include "vexa/tests/ExtractSupport.h"

#include <gtest/gtest.h>

using testing_support::RequireTool;
using testing_support::RunCommand;

namespace {

// Keeps only the names that end with the extension and are longer than it, so a bare ".png" is
// left out; the match is case-sensitive.
std::vector<std::string> WithExtension(const std::vector<std::string>& files, const std::string& extension)
{
    std::vector<std::string> out;
    for (const std::string& f : files)
        if (f.size() > extension.size() && f.compare(f.size() - extension.size(), extension.size(), extension) == 0)
            out.push_back(f);
    return out;
}

} // namespace

void JudgeImages(const std::filesystem::path& movieFile, const std::filesystem::path& folder)
{
    if (!RequireTool("pngcheck", "pngcheck") || !RequireTool("jpeginfo", "jpeginfo") ||
        !RequireTool("ffmpeg", "ffmpeg"))
        return;
    const auto files = FilesBelow(folder);
    std::vector<std::string> pngs = {"pngcheck", "-q"};
    for (const std::string& f : WithExtension(files, ".png"))
        pngs.push_back((folder / f).string());
    // Both argument lists start with two fixed entries, so a size above 2 means at least one file;
    // with none the tool is not run.
    if (pngs.size() > 2) {
        const auto r = RunCommand(pngs);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
    }
    std::vector<std::string> jpegs = {"jpeginfo", "-c"};
    for (const std::string& f : WithExtension(files, ".jpg"))
        jpegs.push_back((folder / f).string());
    if (jpegs.size() > 2) {
        const auto r = RunCommand(jpegs);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
    }
    const auto check = RunCommand({testing_support::SystemPython(),
                                   (testing_support::SourceDir() / "vexa/tests/judges/images.py").string(),
                                   movieFile.string(), folder.string()});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    // Exit status alone does not point at the cause, so a "No module named" in stderr gets its own
    // message naming the PIL package.
    EXPECT_EQ(check.err.find("No module named"), std::string::npos) << "install python3-pil: " << check.err;
}

