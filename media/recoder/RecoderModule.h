#pragma once

#include <string>

// The recoder is a module of its own, loaded with FFmpeg when a video is first recoded,
// so that nothing else of the programs loads FFmpeg. Its one entry has a C name for the
// loader to look up; it recodes as recodeFlv__ffmpeg_retort does.
extern "C" int quenby_recode_flv(const char* input, const char* output, const char* format);

// The module's file among the programs' own files (platform::ProgramFile).
inline constexpr const char* kRecoderModule = "quenby_recoder.so";

// Recodes through the module (see recodeFlv__ffmpeg_retort for the arguments), loading
// it first when this process has not. False, with the reason in `why`, when the module
// cannot be loaded or the video cannot be recoded.
bool RecodeFlvWithModule(const char* input, const char* output, const char* format, std::string& why);
