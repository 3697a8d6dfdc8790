#pragma once

#include "vexa/tree/kinds.h"

#include <array>
#include <cstdint>

namespace vexa::extractor {

// The export code of one group, as the settings, the option files and the command
// line store it: -1 leaves the group out; otherwise the value of the group's enum
// below (the scripts' is script_format in script.h).
using format = std::int32_t;
constexpr format skip = -1;
using format_codes = std::array<format, tree::resource_kind_count>;

// Every group but the scripts writes a resource as a movie of its own or as a
// document; shapes, morphs, fonts, buttons, sprites and frames know no other form.
enum class movie_format : format {
    swf = 0,
    fla = 1,
};

enum class image_format : format {
    swf = 0,
    fla = 1,
    picture = 2,   // PNG, or JPEG as the movie holds it
};

enum class sound_format : format {
    swf = 0,
    fla = 1,
    recording = 2,   // WAV, or MP3 as the movie holds it
};

enum class video_format : format {
    swf = 0,
    fla = 1,
    avi = 2,    // uncompressed
    mpeg1 = 3,
    flv = 4,
};

enum class text_format : format {
    swf = 0,
    fla = 1,
    txt = 2,
    html = 3,
    rtf = 4,
};

// A group's code read as the group's enum, and a format of a group's enum as its code.
template <class Format>
constexpr Format format_as(format code)
{
    return static_cast<Format>(code);
}
template <class Format>
constexpr format code_of(Format chosen)
{
    return static_cast<format>(chosen);
}

} // namespace vexa::extractor
