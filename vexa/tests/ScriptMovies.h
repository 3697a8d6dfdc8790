#pragma once

#include "vexa/tests/MovieBuilder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vexa::tree::as {
class action;
}

// Tags that carry scripts, with their scripts written in the test assembler's syntax.
namespace script_movies {

using movie_builder::Bytes;
using movie_builder::TagRecord;

TagRecord do_action(const std::string& pcode);
TagRecord do_init(std::uint16_t sprite, const std::string& pcode);
// ExportAssets naming each character id.
TagRecord export_assets(const std::vector<std::pair<std::uint16_t, std::string>>& names);
// DefineButton without records and with the script.
TagRecord button1(std::uint16_t id, const std::string& pcode);

// A DefineButton2 condition: its 16 condition bits as stored (low byte first: bit 3
// release, bit 2 press, bit 0 rollOver; the key code in bits 9 to 15).
struct Condition {
    std::uint16_t bits;
    std::string pcode;
};
TagRecord button2(std::uint16_t id, const std::vector<Condition>& conditions);

// A clip-actions record of a movie of version 6 or later: its 32 event bits (bit 0
// load, bit 1 enterFrame, bit 10 press, bit 17 key press) and its key code.
struct ClipEvent {
    std::uint32_t events;
    std::string pcode;
    std::uint8_t key = 0;
};
// PlaceObject2 placing `id` at `depth` with clip actions.
TagRecord place_clip(std::uint16_t depth, std::uint16_t id, const std::vector<ClipEvent>& events);

// A script file as UTF-8 text: the byte-order mark FF FE checked and dropped, the
// UTF-16LE units decoded; a text saying what is wrong otherwise.
std::string ReadScript(const std::filesystem::path& file);

// The names of a script node and of everything below it, one line each, indented by
// two spaces per level.
std::string outline(vexa::tree::as::action& node);

} // namespace script_movies
