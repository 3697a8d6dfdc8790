#pragma once

#include <filesystem>

// pngcheck and jpeginfo -c over every picture below an extraction's folder, and the
// pixels of each against PIL's (or, for 15-bit pixels, ffmpeg's) decoding of the
// movie's own bitmap data.
void JudgeImages(const std::filesystem::path& movieFile, const std::filesystem::path& folder);
