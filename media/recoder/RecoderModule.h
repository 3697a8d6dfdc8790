#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A line FFmpeg logged while the module recoded, handed to the caller's `context`.
using quenby_recoder_line = void (*)(void* context, const char* line);

// The recoder is a module of its own, loaded with FFmpeg when a video is first recoded,
// so that nothing else of the programs loads FFmpeg. Its one entry has a C name for the
// loader to look up; it recodes as recodeFlv__ffmpeg_retort does, sets `system_error` to
// the system's error number that stopped it (0 when none did), and hands every line
// FFmpeg logs meanwhile on this thread to `line`, none to the terminal.
extern "C" int quenby_recode_flv(const char* input, const char* output, const char* format, int* system_error,
                                 quenby_recoder_line line, void* context);

// The module's file among the programs' own files (platform::ProgramFile).
inline constexpr const char* kRecoderModule = "quenby_recoder.so";

// What a recoding tells besides its result.
struct RecoderReport {
    // The system's error number that stopped the recoding (ENOSPC when the disk is
    // full), 0 when none did.
    int systemError = 0;
    // FFmpeg's own lines, each naming what logged it, without the address FFmpeg adds:
    // each once, in the order they first came, with how often they came. A damaged video
    // may make a line for every frame.
    struct Line {
        std::string text;
        std::size_t count = 0;
    };
    static constexpr std::size_t kMostLines = 10;
    std::vector<Line> lines;
    // The lines past the first kMostLines different ones.
    std::size_t otherLines = 0;

    void Add(const std::string& text);
};

// Recodes through the module (see recodeFlv__ffmpeg_retort for the arguments), loading
// it first when this process has not. False, with the reason in `why`, when the module
// cannot be loaded or the video cannot be recoded.
bool RecodeFlvWithModule(const char* input, const char* output, const char* format, std::string& why,
                         RecoderReport& report);
