#pragma once

#include "vexa/tree/kinds.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The formats each group of the extraction can write, one table per group. The
// console, the Extract panel and the driver all read them: the names the command line
// takes, the items of the panel's pop-ups, the codes the settings store and the
// writer each code goes to. README.md says how to add a format.
namespace vexa::extractor {

// The export code of one group, as the settings, the option files and the command
// line store it: -1 leaves the group out; otherwise the code of one of the group's
// rows below, which is also the row's place in the panel's pop-up.
using format = std::int32_t;
constexpr format skip = -1;
using format_codes = std::array<format, tree::resource_kind_count>;

// The codes of each group by name; `count` is the number of codes, which the group's
// table must have as rows.
enum class movie_format : format {
    swf = 0,
    fla = 1,
    count
};

enum class image_format : format {
    swf = 0,
    fla = 1,
    picture = 2,
    count
};

enum class sound_format : format {
    swf = 0,
    fla = 1,
    recording = 2,
    count
};

enum class video_format : format {
    swf = 0,
    fla = 1,
    avi = 2,
    mpeg1 = 3,
    flv = 4,
    count
};

enum class text_format : format {
    swf = 0,
    fla = 1,
    txt = 2,
    html = 3,
    rtf = 4,
    count
};

enum script_format : format {
    script_actionscript = 0,
    script_pcode = 1,
    script_hex = 2,
    script_pcode_hex = 3,
    script_format_count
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

// What makes the files of a format, and so what they can hold.
enum class writer : std::uint8_t {
    movie,      // any resource as a movie of its own that shows it
    document,   // that movie as an FLA document; a sound only when the document can hold its format
    picture,    // a bitmap: JPEG as the movie holds it (or the PNG or GIF a JPEG tag holds), else PNG
    recording,  // a sound: WAV for uncompressed and ADPCM, the MP3 frames, or Nellymoser's stored data
    flv,        // a video's frames as an FLV file
    recoded,    // that FLV recoded by the recoder's muxer `muxer`
    text,       // a static or dynamic text as plain text, HTML or RTF, by the code
    script,     // the script tree, as source or as one of the listings, by the code
};

// Whether a writer takes the resources of a group: the driver hands it no other.
constexpr bool takes(writer writes, tree::resource_kind kind)
{
    using tree::resource_kind;
    switch (writes) {
    case writer::movie:
    case writer::document: return kind != resource_kind::scripts;
    case writer::picture: return kind == resource_kind::images;
    case writer::recording: return kind == resource_kind::sounds;
    case writer::flv:
    case writer::recoded: return kind == resource_kind::video;
    case writer::text: return kind == resource_kind::texts;
    case writer::script: return kind == resource_kind::scripts;
    }
    return false;
}

struct format_row {
    format code;
    const char* option;     // its name on the command line: --images png
    const char* label;      // the string-table key of its item in the panel's pop-up
    const char* extension;  // what its file names end in; null where the content decides
    writer writes;
    const char* muxer = nullptr;  // the recoder's output format, for `writer::recoded`
};

struct format_table {
    tree::resource_kind kind;
    std::span<const format_row> rows;   // a row's place is its code
    format for_all;  // the group's format in `quenby extract --all`, first on its help line
    // What a code that is no row's writes: the FLA document; skip for a group whose
    // files are not movies, which is then left out for it, the warning calling the code
    // `unknown`.
    format stray;
    const char* unknown = nullptr;

    constexpr const format_row* find(format code) const
    {
        return code >= 0 && static_cast<std::size_t>(code) < rows.size() ? &rows[static_cast<std::size_t>(code)]
                                                                          : nullptr;
    }
    constexpr const format_row* named(std::string_view option) const
    {
        for (const format_row& row : rows)
            if (option == row.option)
                return &row;
        return nullptr;
    }
    // The row that writes a group's code: its own, or the stray codes' (null: none).
    constexpr const format_row* writing(format code) const
    {
        const format_row* own = find(code);
        return own != nullptr || code == skip ? own : find(stray);
    }
};

inline constexpr format_row movie_formats[] = {
    {code_of(movie_format::swf), "swf", "fmtSwf", ".swf", writer::movie},
    {code_of(movie_format::fla), "fla", "fmtFla", ".fla", writer::document},
};

inline constexpr format_row image_formats[] = {
    {code_of(image_format::swf), "swf", "fmtSwf", ".swf", writer::movie},
    {code_of(image_format::fla), "fla", "fmtFla", ".fla", writer::document},
    {code_of(image_format::picture), "png", "fmtImage", nullptr, writer::picture},
};

inline constexpr format_row sound_formats[] = {
    {code_of(sound_format::swf), "swf", "fmtSwf", ".swf", writer::movie},
    {code_of(sound_format::fla), "fla", "fmtFla", ".fla", writer::document},
    {code_of(sound_format::recording), "wav", "fmtSound", nullptr, writer::recording},
};

inline constexpr format_row video_formats[] = {
    {code_of(video_format::swf), "swf", "fmtSwf", ".swf", writer::movie},
    {code_of(video_format::fla), "fla", "fmtFla", ".fla", writer::document},
    {code_of(video_format::avi), "avi", "fmtAviNC", ".avi", writer::recoded, "avi"},
    {code_of(video_format::mpeg1), "mpeg", "fmtAviWOS", ".mpg", writer::recoded, "mpeg1video"},
    {code_of(video_format::flv), "flv", "fmtFlv", ".flv", writer::flv},
};

inline constexpr format_row text_formats[] = {
    {code_of(text_format::swf), "swf", "fmtSwf", ".swf", writer::movie},
    {code_of(text_format::fla), "fla", "fmtFla", ".fla", writer::document},
    {code_of(text_format::txt), "txt", "fmtTxt", ".txt", writer::text},
    {code_of(text_format::html), "html", "fmtHtml", ".html", writer::text},
    {code_of(text_format::rtf), "rtf", "fmtRtf", ".rtf", writer::text},
};

// The three listings all end in ".txt"; the format stands before it so that listings
// of one movie in different formats can share a folder without replacing each other.
inline constexpr format_row script_formats[] = {
    {script_actionscript, "as", "fmtAS", ".as", writer::script},
    {script_pcode, "pcode", "fmtPi", ".pcode.txt", writer::script},
    {script_hex, "hex", "fmtHex", ".hex.txt", writer::script},
    {script_pcode_hex, "pcodehex", "fmtPiHex", ".pcodehex.txt", writer::script},
};

// In the order of the groups' codes (tree::resource_kind).
inline constexpr format_table format_tables[] = {
    {tree::resource_kind::images, image_formats, code_of(image_format::picture), code_of(image_format::fla)},
    {tree::resource_kind::shapes, movie_formats, code_of(movie_format::swf), code_of(movie_format::fla)},
    {tree::resource_kind::morphs, movie_formats, code_of(movie_format::swf), code_of(movie_format::fla)},
    {tree::resource_kind::fonts, movie_formats, code_of(movie_format::swf), code_of(movie_format::fla)},
    {tree::resource_kind::texts, text_formats, code_of(text_format::txt), code_of(text_format::fla)},
    {tree::resource_kind::sounds, sound_formats, code_of(sound_format::recording), code_of(sound_format::fla)},
    {tree::resource_kind::video, video_formats, code_of(video_format::flv), code_of(video_format::fla)},
    {tree::resource_kind::buttons, movie_formats, code_of(movie_format::swf), code_of(movie_format::fla)},
    {tree::resource_kind::sprites, movie_formats, code_of(movie_format::swf), code_of(movie_format::fla)},
    {tree::resource_kind::frames, movie_formats, code_of(movie_format::swf), code_of(movie_format::fla)},
    {tree::resource_kind::scripts, script_formats, script_actionscript, skip, "this script format"},
};

constexpr const format_table& formats_of(tree::resource_kind kind) { return format_tables[tree::index_of(kind)]; }

namespace details {

// A table the console, the panel and the driver can all take as it stands: each row
// at the place of its code, with a name and a pop-up item, a writer that takes the
// group's resources, an extension unless that writer names the file, a muxer exactly
// for the recoded ones, names not repeated, and the --all format and the stray codes'
// format among the rows.
constexpr bool well_formed(const format_table& table)
{
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const format_row& row = table.rows[i];
        if (row.code != static_cast<format>(i) || row.option == nullptr || row.label == nullptr ||
            !takes(row.writes, table.kind))
            return false;
        const bool content_named = row.writes == writer::picture || row.writes == writer::recording;
        if ((row.extension == nullptr) != content_named || (row.muxer != nullptr) != (row.writes == writer::recoded))
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (std::string_view(row.option) == table.rows[j].option)
                return false;
    }
    // By index, not by find's pointer: a build with the sanitizers cannot compare that
    // pointer while compiling.
    const auto holds = [&table](format code) {
        return code >= 0 && static_cast<std::size_t>(code) < table.rows.size();
    };
    if (!holds(table.for_all))
        return false;
    return table.stray == skip
               ? table.unknown != nullptr
               : holds(table.stray) && table.rows[static_cast<std::size_t>(table.stray)].writes == writer::document;
}

constexpr bool tables_in_kind_order()
{
    for (std::size_t i = 0; i < std::size(format_tables); ++i)
        if (tree::index_of(format_tables[i].kind) != i)
            return false;
    return std::size(format_tables) == tree::resource_kind_count;
}

constexpr bool tables_well_formed()
{
    for (const format_table& table : format_tables)
        if (!well_formed(table))
            return false;
    return true;
}

} // namespace details

static_assert(details::tables_in_kind_order(), "every group has one table, in the order of the groups");
static_assert(details::tables_well_formed(), "a group's table is not one the console, the panel and the driver can take");
static_assert(std::size(movie_formats) == static_cast<std::size_t>(movie_format::count), "a movie format has no row");
static_assert(std::size(image_formats) == static_cast<std::size_t>(image_format::count), "an image format has no row");
static_assert(std::size(sound_formats) == static_cast<std::size_t>(sound_format::count), "a sound format has no row");
static_assert(std::size(video_formats) == static_cast<std::size_t>(video_format::count), "a video format has no row");
static_assert(std::size(text_formats) == static_cast<std::size_t>(text_format::count), "a text format has no row");
static_assert(std::size(script_formats) == script_format_count, "a script format has no row");

} // namespace vexa::extractor
