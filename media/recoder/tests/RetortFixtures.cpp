/*
 * Test helpers that make media with ffmpeg command lines and judge results by parsing ffmpeg and
 * ffprobe output. Fixture and tool failures are reported through gtest non-fatal failures, so
 * callers still get a value back. Recode is the one path into the recoder, turning both paths into
 * file URLs.
 */
#include "media/recoder/tests/RetortFixtures.h"

#include "media/recoder/FfmpegRetort.h"
#include "media/recoder/RetortUrl.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

namespace retort_test {

using testing_support::RunCommand;

bool RequireJudges()
{
    // Both tools are checked before combining, so a missing ffprobe is reported even when ffmpeg
    // is also missing.
    const bool ffmpeg = testing_support::RequireTool("ffmpeg", "ffmpeg");
    const bool ffprobe = testing_support::RequireTool("ffprobe", "ffmpeg");
    return ffmpeg && ffprobe;
}

std::string TestPictures(const std::string& size, const std::string& rate, double seconds)
{
    std::ostringstream s;
    // For example, ("176x144", "25", 1) gives "testsrc=size=176x144:rate=25:duration=1". The
    // double prints as "1", and 0.5 would print as "0.5".
    s << "testsrc=size=" << size << ":rate=" << rate << ":duration=" << seconds;
    return s.str();
}

bool MakeMedia(const std::vector<std::string>& arguments)
{
    // ffmpeg must not read stdin, prints errors only, and overwrites an existing target (-y).
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const auto result = RunCommand(argv);
    if (result.status != 0) {
        ADD_FAILURE() << "ffmpeg could not make a fixture: " << result.err;
        return false;
    }
    return true;
}

fs::path MakeFlv(const fs::path& folder, const std::string& name, const std::string& pictures,
                 const std::string& codec, const std::vector<std::string>& extra)
{
    const fs::path target = folder / name;
    std::vector<std::string> arguments = {"-f", "lavfi", "-i", pictures};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    // `extra` lands after the input and before the codec, so it acts as output options.
    arguments.insert(arguments.end(), {"-c:v", codec, "-f", "flv", target.string()});
    // The path is returned even when ffmpeg failed, and that failure is already recorded.
    MakeMedia(arguments);
    return target;
}

std::map<std::string, std::string> ProbeVideo(const fs::path& file)
{
    // -count_frames makes ffprobe decode the whole stream to fill nb_read_frames. The exit status
    // is not checked, so a failure gives an empty map.
    const auto result = RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                                    "-show_entries",
                                    "stream=codec_name,width,height,pix_fmt,r_frame_rate,nb_read_frames",
                                    "-of", "default=noprint_wrappers=1", file.string()});
    std::map<std::string, std::string> fields;
    std::istringstream lines(result.out);
    // Each line is split at its first '='. For example, "r_frame_rate=25/1" stores "25/1" under
    // r_frame_rate. Lines without '=' are skipped.
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

int StreamCount(const fs::path& file)
{
    const auto result = RunCommand({"ffprobe", "-v", "error", "-show_entries", "stream=index", "-of",
                                    "csv=p=0", file.string()});
    // csv=p=0 prints one line per stream, so counting newlines counts streams. It gives 0 when
    // ffprobe prints nothing.
    return static_cast<int>(std::count(result.out.begin(), result.out.end(), '\n'));
}

std::vector<std::string> FrameHashes(const fs::path& file, const std::vector<std::string>& options)
{
    // Only the first video stream is hashed. `options` go before the framemd5 muxer, so -pix_fmt
    // converts the pictures before they are hashed.
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-i", file.string(), "-map", "0:v:0"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"-f", "framemd5", "-"});
    const auto result = RunCommand(argv);
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> hashes;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        // Lines starting with '#' are framemd5's header, and each other line is one picture.
        if (!line.empty() && line[0] != '#')
            hashes.push_back(line);
    }
    return hashes;
}

double Psnr(const fs::path& recoded, const fs::path& source)
{
    const auto result = RunCommand({"ffmpeg", "-nostdin", "-hide_banner", "-i", recoded.string(), "-i",
                                    source.string(), "-lavfi", "[0:v][1:v]psnr", "-f", "null", "-"});
    std::smatch match;
    // The psnr filter prints its summary on stderr, and this takes the average from the line
    // starting "PSNR y:".
    static const std::regex average("PSNR y:[^\\n]* average:([0-9.]+|inf)");
    if (result.status != 0 || !std::regex_search(result.err, match, average)) {
        ADD_FAILURE() << "no PSNR from ffmpeg: " << result.err;
        return 0;
    }
    // Identical pictures give "inf", which becomes 1000 so that threshold comparisons still work.
    // Failure returns 0.
    return match[1] == "inf" ? 1000.0 : std::stod(match[1]);
}

int Recode(const fs::path& input, const fs::path& output, const std::string& format)
{
    // The two temporary URL strings live until the end of the full expression, so their c_str
    // pointers stay valid for the whole call.
    return recodeFlv__ffmpeg_retort(FileUrlFromPath(input).c_str(), FileUrlFromPath(output).c_str(),
                                    format.c_str());
}

std::vector<std::string> FolderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator order is unspecified, and sorting makes the comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace retort_test
