// The recoder module's entry, the one name it shows its loader.
#include "media/recoder/FfmpegRetort.h"
#include "media/recoder/RecoderModule.h"

extern "C" __attribute__((visibility("default"))) int quenby_recode_flv(const char* input, const char* output,
                                                                         const char* format)
{
    return recodeFlv__ffmpeg_retort(input, output, format);
}
