#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Movies for the recoder tests are made by ffmpeg at test time, and its results are judged by
// ffmpeg and ffprobe.
namespace retort_test {

namespace fs = std::filesystem;

// True when ffmpeg and ffprobe are there; otherwise the test fails naming the package.
bool RequireJudges();

// A test picture source of `size` ("WxH") at `rate` pictures per second.
std::string TestPictures(const std::string& size, const std::string& rate, double seconds);

// Runs ffmpeg with `arguments` (inputs, options, output); fails the test when ffmpeg fails.
bool MakeMedia(const std::vector<std::string>& arguments);

// An FLV of `pictures` encoded with `codec` ("flv" for Sorenson H.263, "flashsv" for screen video).
fs::path MakeFlv(const fs::path& folder, const std::string& name, const std::string& pictures,
                 const std::string& codec, const std::vector<std::string>& extra = {});

// The first video stream's fields as ffprobe reports them, with every frame counted
// (nb_read_frames). Empty when ffprobe finds no video stream.
std::map<std::string, std::string> ProbeVideo(const fs::path& file);
// Number of streams ffprobe finds in the file.
int StreamCount(const fs::path& file);

// ffmpeg's per-picture hashes (framemd5) of the file's first video stream, after `options`.
std::vector<std::string> FrameHashes(const fs::path& file, const std::vector<std::string>& options = {});

// Average PSNR in dB of `recoded` against `source`, pictures paired by their time.
double Psnr(const fs::path& recoded, const fs::path& source);

// Recodes through file URLs made from the paths.
int Recode(const fs::path& input, const fs::path& output, const std::string& format);

// The names in a folder, sorted.
std::vector<std::string> FolderNames(const fs::path& folder);

} // namespace retort_test
