// The recoder module's entry, the one name it shows its loader.
#include "media/recoder/FfmpegRetort.h"
#include "media/recoder/RecoderModule.h"
#include "media/recoder/RetortLog.h"

extern "C" {
#include <libavutil/error.h>
}

namespace {

// FFmpeg's own error codes lie far beyond the system's error numbers.
constexpr int kLargestSystemError = 4095;

} // namespace

extern "C" __attribute__((visibility("default"))) int quenby_recode_flv(const char* input, const char* output,
                                                                         const char* format, int* system_error,
                                                                         quenby_recoder_line line, void* context)
{
    const CRetortLog log(line, context);
    int lastError = 0;
    const int done = recodeFlv__ffmpeg_retort(input, output, format, lastError);
    if (system_error != nullptr)
        *system_error = lastError < 0 && -lastError <= kLargestSystemError ? AVUNERROR(lastError) : 0;
    return done;
}
