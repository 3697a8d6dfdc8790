#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace fla_testing {

using Bytes = std::vector<std::uint8_t>;

// A reader of the media records of a document, written from the file layout alone so
// that it can judge the authoring tool's documents and ours alike. Every field read is
// logged with its name and form, so two records can be compared field by field.
struct Field {
    std::string name;
    std::string form;      // "byte", "word", "long", "text", "bytes"
    std::uint64_t value = 0;
    std::string text;      // texts as 8-bit characters, byte blocks as hex
    std::size_t size = 0;  // bytes taken in the record
};

struct MediaRecord {
    std::string className;
    int schema = -1;
    std::size_t offset = 0;   // of the record's body in "Contents"
    std::size_t size = 0;
    std::vector<Field> fields;

    const Field& Get(const std::string& name) const;
    std::uint64_t Value(const std::string& name) const { return Get(name).value; }
    const std::string& Text(const std::string& name) const { return Get(name).text; }
    // The names and forms of the fields in order, which is what two documents of one
    // version must share.
    std::string Layout() const;
};

struct MediaEntries {
    std::vector<MediaRecord> records;
    std::uint16_t count = 0;   // the word after the closing null object
};

// The save version that the head of "Contents" announces (1 to 4), 0 when unknown.
int ContentsVersion(const Bytes& contents);

// The media entries of a "Contents" stream, from the first media class the stream
// announces to the closing null object and count. Throws std::runtime_error when the
// records do not read.
MediaEntries ReadMediaEntries(const Bytes& contents, int version);

// A compressed-bitmap payload: its head, the lengths of its chunks and the chunks joined.
struct BitsPayload {
    std::uint16_t rowBytes = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t bounds[4] = {};
    std::uint16_t flags = 0;
    std::vector<std::size_t> chunks;
    Bytes compressed;
    std::size_t after = 0;   // bytes left after the closing word
};
BitsPayload ReadBitsPayload(const Bytes& stream);

} // namespace fla_testing
