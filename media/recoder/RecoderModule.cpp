/*
 * Loads the recoder module on first use and forwards each recoding to its one entry, gathering
 * FFmpeg's log lines into a RecoderReport through a callback. The module and its entry are looked
 * up once per process and kept, and so is a failure to load them.
 */
#include "media/recoder/RecoderModule.h"

#include "platform/foundation/ProgramFiles.h"

#include <cstring>
#include <dlfcn.h>

namespace {

struct LoadedRecoder {
    decltype(&quenby_recode_flv) recode = nullptr;
    std::string error; // why it could not be loaded
};

// Loaded once for the rest of the process: FFmpeg keeps its registrations for every
// further recoding.
const LoadedRecoder& Recoder()
{
    // A function-local static is initialized once and thread-safely; a failed load is cached too,
    // so later calls report the same error without retrying.
    static const LoadedRecoder loaded = [] {
        LoadedRecoder r;
        const auto path = platform::ProgramFile(kRecoderModule);
        if (!path) {
            r.error = "the program's own path cannot be read";
            return r;
        }
        // RTLD_NOW resolves every symbol at load, so a missing dependency fails here; RTLD_LOCAL
        // keeps the module's symbols out of later symbol lookups. The handle is never closed, so
        // recode stays valid.
        void* module = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* error = dlerror();
            r.error = error ? error : path->string() + " cannot be loaded";
            return r;
        }
        r.recode = reinterpret_cast<decltype(&quenby_recode_flv)>(dlsym(module, "quenby_recode_flv"));
        if (r.recode == nullptr)
            r.error = path->string() + " lacks its entry";
        return r;
    }();
    return loaded;
}

} // namespace

void RecoderReport::Add(const std::string& text)
{
    // Repeats are found by a linear scan, which is cheap with at most kMostLines entries.
    for (Line& line : lines)
        if (line.text == text) {
            ++line.count;
            return;
        }
    if (lines.size() < kMostLines)
        lines.push_back({text, 1});
    else
        ++otherLines;
}

bool RecodeFlvWithModule(const char* input, const char* output, const char* format, std::string& why,
                         RecoderReport& report)
{
    const LoadedRecoder& recoder = Recoder();
    if (recoder.recode == nullptr) {
        why = "the video recoder cannot be loaded (" + recoder.error + ")";
        return false;
    }
    const auto keep = [](void* context, const char* line) {
        static_cast<RecoderReport*>(context)->Add(line);
    };
    report.systemError = 0;
    if (recoder.recode(input, output, format, &report.systemError, keep, &report) == 0) {
        why = report.systemError != 0 ? "the video cannot be recoded: " + std::string(std::strerror(report.systemError))
                                      : "the video cannot be recoded";
        return false;
    }
    return true;
}
