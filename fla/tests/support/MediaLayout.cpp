/*
 * Parses the media records of a "Contents" stream straight from its bytes, so that documents can
 * be compared field by field. FirstMediaClass finds where the first known media class is
 * announced. ReadMediaEntries walks the class announcements and class references from there. For
 * each record, a Reader pointed at a MediaRecord with Into logs every field that ReadMedia and the
 * per-class tail readers consume. Reader holds the only cursor, and it throws std::runtime_error
 * when a read runs past the bytes, as Expect does when a fixed value differs. ReadBitsPayload
 * reuses the bitmap payload reader on a stream of its own.
 */
#include "fla/tests/support/MediaLayout.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace fla_testing {

namespace {

// The classes whose announcement can start the media entries; ReadMediaEntries reads a tail only
// for these four names and rejects any other class.
const char* const kMediaClasses[] = {"CMediaBits", "CMediaSound", "CMediaVideoStream", "CSwfPage"};

// Two uppercase hex digits per byte, so {0x0A, 0xFF} gives "0AFF"; the four-char buffer holds two
// digits and the terminator.
std::string Hex(const std::uint8_t* data, std::size_t size)
{
    std::string text;
    char digits[4];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(digits, sizeof digits, "%02X", data[i]);
        text += digits;
    }
    return text;
}

// Reads the fields of one record in order, logging each.
class Reader {
public:
    // Holds a reference to the bytes, so they must outlive the reader; the version chooses between
    // the text forms below.
    Reader(const Bytes& bytes, std::size_t position, int version) : m_Bytes(bytes), m_Position(position), m_Version(version) {}

    int Version() const { return m_Version; }
    std::size_t Position() const { return m_Position; }
    // Fields are logged only while a record is set; ReadMediaEntries sets one per record and
    // clears it afterwards, so tag words and class names are never logged.
    void Into(MediaRecord* record) { m_Record = record; }

    // Little-endian numbers of 1, 2 or 4 bytes, widened to 64 bits and logged with the form byte,
    // word or long.
    std::uint64_t Byte(const std::string& name) { return Number(name, 1); }
    std::uint64_t Word(const std::string& name) { return Number(name, 2); }
    std::uint64_t Long(const std::string& name) { return Number(name, 4); }

    // Skips and records the full size, but logs at most the first 64 bytes as hex.
    void Block(const std::string& name, std::size_t size)
    {
        Need(size);
        Log(name, "bytes", size, Hex(m_Bytes.data() + m_Position, std::min<std::size_t>(size, 64)), size);
        m_Position += size;
    }
    // Copies bytes out without logging them; used for class names and bitmap chunks.
    Bytes Take(std::size_t size)
    {
        Need(size);
        Bytes taken(m_Bytes.begin() + static_cast<long>(m_Position), m_Bytes.begin() + static_cast<long>(m_Position + size));
        m_Position += size;
        return taken;
    }

    // The text form of the version: 8-bit in version 1, wide otherwise.
    std::string Text(const std::string& name) { return m_Version == 1 ? Pascal(name) : Wide(name); }

    // A length (see Length), then that many 8-bit bytes; the logged size also counts the length
    // bytes, e.g. 1 + 5 for a five-character name.
    std::string Pascal(const std::string& name)
    {
        const std::size_t start = m_Position;
        const std::size_t length = Length();
        Need(length);
        std::string text(m_Bytes.begin() + static_cast<long>(m_Position), m_Bytes.begin() + static_cast<long>(m_Position + length));
        m_Position += length;
        Log(name, "text", length, text, m_Position - start);
        return text;
    }

    // The byte FF and the word FFFE, then a length and that many 16-bit units; start lets the
    // logged size include the marker and the length.
    std::string Wide(const std::string& name)
    {
        const std::size_t start = m_Position;
        Marker(name);
        return Units(name, Length(), start);
    }

    // A stream name: 8-bit in version 1, otherwise a length byte and 16-bit units.
    std::string Resource(const std::string& name)
    {
        if (m_Version == 1)
            return Pascal(name);
        const std::size_t start = m_Position;
        // A single length byte with no FF escape and no marker, so a name holds at most 255 units.
        return Units(name, Raw(1), start);
    }

    // ActionScript text of versions 2 to 4: the wide marker and an escaped length.
    std::string WideActions(const std::string& name) { return Wide(name); }

private:
    // Compares size against the byte count first, so the subtraction cannot wrap; with 10 bytes,
    // position 8 and size 4, the read fails because 8 > 6.
    void Need(std::uint64_t size) const
    {
        if (size > m_Bytes.size() || m_Position > m_Bytes.size() - size)
            throw std::runtime_error("the record runs past the stream at " + std::to_string(m_Position));
    }
    // Assembles the bytes least significant first, so bytes 34 12 give 0x1234.
    std::uint64_t Raw(int size)
    {
        Need(static_cast<std::uint64_t>(size));
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i)
            value |= std::uint64_t{m_Bytes[m_Position + static_cast<std::size_t>(i)]} << (8 * i);
        m_Position += static_cast<std::size_t>(size);
        return value;
    }
    std::uint64_t Number(const std::string& name, int size)
    {
        const std::uint64_t value = Raw(size);
        Log(name, size == 1 ? "byte" : size == 2 ? "word" : "long", value, {}, static_cast<std::size_t>(size));
        return value;
    }
    // A length byte; FF brings a word, FFFF a long.
    std::size_t Length()
    {
        // Bytes FF 2C 01 give 300; FF FF FF is followed by a four-byte long.
        std::uint64_t length = Raw(1);
        if (length == 0xFF) {
            length = Raw(2);
            if (length == 0xFFFF)
                length = Raw(4);
        }
        return static_cast<std::size_t>(length);
    }
    void Marker(const std::string& name)
    {
        // In bytes, the marker is FF FE FF, since the word FFFE is stored low byte first.
        if (Raw(1) != 0xFF || Raw(2) != 0xFFFE)
            throw std::runtime_error("\"" + name + "\" lacks the wide-text marker at " + std::to_string(m_Position - 3));
    }
    std::string Units(const std::string& name, std::size_t count, std::size_t start)
    {
        // Checks the whole text before reading, so a huge count throws before any unit is taken.
        Need(std::uint64_t{count} * 2);
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t unit = Raw(2);
            // Units above 0xFF become '?', so only Latin-1 characters survive into the log.
            text += unit < 0x100 ? static_cast<char>(unit) : '?';
        }
        Log(name, "text", count, text, m_Position - start);
        return text;
    }
    void Log(const std::string& name, const char* form, std::uint64_t value, std::string text, std::size_t size)
    {
        if (m_Record)
            m_Record->fields.push_back(Field{name, form, value, std::move(text), size});
    }

    const Bytes& m_Bytes;
    std::size_t m_Position;
    int m_Version;
    MediaRecord* m_Record = nullptr;
};

// Throws std::runtime_error with what as the message, which ends the whole read.
void Expect(bool condition, const std::string& what)
{
    if (!condition)
        throw std::runtime_error(what);
}

// Library entry fields in stored order. Only the kind is checked (5 in version 1, 6 after);
// versions 2 and 3 add fields at the marked places, so the layout differs per version.
void ReadLibEntry(Reader& r)
{
    const int v = r.Version();
    Expect(r.Long("entry.kind") == (v == 1 ? 5u : 6u), "library entry kind");
    r.Long("entry.one");
    r.Long("entry.parentTime");
    r.Long("entry.parentId");
    r.Long("entry.one2");
    r.Long("entry.time");
    r.Long("entry.id");
    r.Long("entry.flag0");
    r.Byte("entry.version");
    r.Long("entry.linkageKind");
    r.Text("entry.linkage");
    r.Text("entry.linkage2");
    if (v >= 2)
        r.Text("entry.linkage3");
    r.Byte("entry.exportFlags");
    r.Long("entry.two");
    r.Text("entry.linkage4");
    r.Text("entry.libraryName");
    r.Long("entry.zero");
    r.Long("entry.flag5");
    r.Block("entry.block", 12);
    if (v >= 2)
        r.Byte("entry.tail");
    if (v >= 3) {
        r.Text("entry.tailText");
        r.Byte("entry.tail2");
    }
}

// The head every media class shares: a lead byte (5 in version 1, 6 after), the stream name,
// texts, the library entry, and a closing long that must be 1.
void ReadMedia(Reader& r)
{
    Expect(r.Byte("lead") == (r.Version() == 1 ? 5u : 6u), "media lead byte");
    r.Resource("stream");
    r.Text("name");
    r.Word("number");
    r.Text("second");
    r.Long("mark");
    ReadLibEntry(r);
    Expect(r.Long("one") == 1, "the long 1 after the library entry");
}

// Bitmap record tail; its kind byte must be 3.
void ReadBitsTail(Reader& r)
{
    Expect(r.Byte("bits.kind") == 3, "bitmap record kind");
    r.Byte("bits.xy");
    r.Byte("bits.quality");
    r.Byte("bits.z");
    r.Long("bits.jpegSize");
}

// Sound tail; version 2 adds a text at its end, and version 3 adds a long after that.
void ReadSoundTail(Reader& r)
{
    r.Byte("sound.version");
    r.Byte("sound.format");
    r.Byte("sound.zero");
    r.Long("sound.samples");
    r.Word("sound.settingsA");
    r.Word("sound.settingsB");
    r.Long("sound.dataSize");
    r.Byte("sound.u");
    r.Byte("sound.stereo");
    r.Byte("sound.zero2");
    r.Long("sound.blocks");
    if (r.Version() >= 2)
        r.Text("sound.tailText");
    if (r.Version() >= 3)
        r.Long("sound.tail");
}

// A head, then chunks, each led by a word length, until a zero length; e.g. 03 00, three bytes, 00
// 00 give one chunk of 3. The fields are read and logged either way, but they are stored only when
// payload is not null.
void ReadBitsPayloadFields(Reader& r, BitsPayload* payload)
{
    Expect(r.Byte("png.kind") == 3 && r.Byte("png.version") == 5, "bitmap payload head");
    const auto rowBytes = static_cast<std::uint16_t>(r.Word("png.rowBytes"));
    const auto width = static_cast<std::uint16_t>(r.Word("png.width"));
    const auto height = static_cast<std::uint16_t>(r.Word("png.height"));
    std::uint32_t bounds[4];
    for (int i = 0; i < 4; ++i)
        bounds[i] = static_cast<std::uint32_t>(r.Long("png.bounds" + std::to_string(i)));
    const auto flags = static_cast<std::uint16_t>(r.Word("png.flags"));
    std::vector<std::size_t> chunks;
    Bytes compressed;
    for (;;) {
        const auto length = static_cast<std::size_t>(r.Word("png.chunk"));
        if (length == 0)
            break;
        chunks.push_back(length);
        const Bytes chunk = r.Take(length);
        compressed.insert(compressed.end(), chunk.begin(), chunk.end());
    }
    if (payload) {
        payload->rowBytes = rowBytes;
        payload->width = width;
        payload->height = height;
        std::copy(bounds, bounds + 4, payload->bounds);
        payload->flags = flags;
        payload->chunks = std::move(chunks);
        payload->compressed = std::move(compressed);
    }
}

// An embedded file: a version byte, a name, a long size, that many bytes, then a long.
void ReadSwfFile(Reader& r, const std::string& name)
{
    r.Byte(name + ".version");
    r.Text(name + ".name");
    const std::uint64_t size = r.Long(name + ".size");
    r.Block(name + ".bytes", static_cast<std::size_t>(size));
    r.Long(name + ".value");
}

// count parameters, each with its own number of value texts. Version 3 adds a word per value,
// version 4 a long per parameter, and versions 2 on a wide text and flags.
void ReadParameters(Reader& r)
{
    const int v = r.Version();
    const std::uint64_t count = r.Long("parameters");
    for (std::uint64_t i = 0; i < count; ++i) {
        r.Byte("parameter.lead");
        r.Text("parameter.name");
        r.Byte("parameter.version");
        r.Word("parameter.type");
        const std::uint64_t values = r.Long("parameter.values");
        r.Long("parameter.selected");
        r.Long("parameter.zero");
        for (std::uint64_t k = 0; k < values; ++k) {
            r.Text("parameter.value");
            if (v >= 3)
                r.Word("parameter.valueMark");
        }
        if (v == 4)
            r.Long("parameter.v4");
        r.Text("parameter.text2");
        r.Byte("parameter.zero2");
        r.Block("parameter.identifier", 16);
        if (v >= 2) {
            r.Wide("parameter.text3");
            r.Long("parameter.flags");
        }
    }
}

// Nodes nest through children and through the include and export-after lists, each read
// recursively; depth stops the recursion at 64 levels with a throw instead of a stack overflow.
void ReadNode(Reader& r, int depth)
{
    Expect(depth < 64, "nodes nested too deep");
    Expect(r.Byte("node.lead") == 4, "node lead byte");
    r.Wide("node.name");
    r.Wide("node.file");
    r.Long("node.modified");
    r.Long("node.hasSets");
    const std::uint64_t children = r.Long("node.children");
    for (std::uint64_t i = 0; i < children; ++i) {
        r.Wide("node.childName");
        ReadNode(r, depth + 1);
    }
    for (const char* set : {"node.includes", "node.exportAfter"}) {
        const std::uint64_t count = r.Long(set);
        for (std::uint64_t i = 0; i < count; ++i)
            ReadNode(r, depth + 1);
    }
    r.Wide("node.source");
    r.WideActions("node.script");
}

// Component page tail for versions 2 to 4 only. Its version byte is v + 3 and its id version byte
// v + 1, e.g. 5 and 3 in version 2. It embeds a full media head with a bitmap tail and payload,
// and the payload is read without being kept.
void ReadSwfPageTail(Reader& r)
{
    const int v = r.Version();
    Expect(v >= 2, "a component page in a version-1 document");
    Expect(r.Byte("page.version") == static_cast<std::uint64_t>(v + 3), "component page version byte");
    r.Long("page.one");
    r.Wide("page.tooltip");
    r.Long("page.zero");
    r.Long("page.one2");
    r.Long("page.zero2");
    r.Wide("page.className");
    ReadSwfFile(r, "page.implementation");
    ReadSwfFile(r, "page.livePreview");
    ReadSwfFile(r, "page.customUI");
    r.Wide("page.empty");
    Expect(r.Byte("page.two") == 2, "the byte 2 before the parameters");
    ReadParameters(r);
    r.Long("page.zero3");
    r.WideActions("page.source");
    r.Long("page.zero4");
    r.Long("page.one3");
    ReadMedia(r);
    ReadBitsTail(r);
    ReadBitsPayloadFields(r, nullptr);
    if (v >= 3)
        r.Long("page.v3");
    if (v == 4) {
        r.Long("page.v4one");
        r.Wide("page.v4text");
        r.Long("page.v4zero");
        r.Long("page.v4zero2");
    }
    Expect(r.Byte("page.idVersion") == static_cast<std::uint64_t>(v + 1), "page id version byte");
    r.Wide("page.id");
    for (const char* bound : {"page.xmax", "page.xmin", "page.ymax", "page.ymin"})
        r.Long(bound);
    ReadNode(r, 0);
    if (v == 3) {
        for (const char* name : {"page.tail7", "page.tail0", "page.tail2"})
            r.Long(name);
    } else if (v == 4) {
        for (const char* name : {"page.tail7", "page.tail9", "page.tail3", "page.tail0"})
            r.Long(name);
        r.Wide("page.tailText");
    }
}

// Where the first media class is announced: FF FF, the schema, the name's length, the name.
std::optional<std::size_t> FirstMediaClass(const Bytes& contents)
{
    // Searches for each class's tag and keeps the smallest offset, since the classes need not
    // appear in list order; the tag is FF FF, the word 1, the name length as a word, then the
    // name.
    std::optional<std::size_t> first;
    for (const char* name : kMediaClasses) {
        const std::string text(name);
        Bytes tag = {0xFF, 0xFF, 0x01, 0x00, static_cast<std::uint8_t>(text.size()), 0x00};
        tag.insert(tag.end(), text.begin(), text.end());
        const auto found = std::search(contents.begin(), contents.end(), tag.begin(), tag.end());
        if (found != contents.end()) {
            const auto at = static_cast<std::size_t>(found - contents.begin());
            if (!first || at < *first)
                first = at;
        }
    }
    return first;
}

} // namespace

// Linear search for the first field with that name, so names repeated inside parameter or node
// lists yield their first occurrence; a missing name throws.
const Field& MediaRecord::Get(const std::string& name) const
{
    for (const Field& field : fields)
        if (field.name == name)
            return field;
    throw std::runtime_error(className + " has no field " + name);
}

// Gives, e.g., "CMediaBits/1 lead:byte stream:text ..."; values are left out, so only the shape is
// compared.
std::string MediaRecord::Layout() const
{
    std::string layout = className + "/" + std::to_string(schema);
    for (const Field& field : fields)
        layout += " " + field.name + ":" + field.form;
    return layout;
}

// Maps the first byte of "Contents" to a version; an empty stream or any other byte gives 0.
int ContentsVersion(const Bytes& contents)
{
    if (contents.empty())
        return 0;
    switch (contents[0]) {
    case 0x29: return 1;
    case 0x38: return 2;
    case 0x3F: return 3;
    case 0x43: case 0x47: return 4;
    default: return 0;
    }
}

// Returns empty entries when no media class is announced; otherwise it reads records until a tag
// word of 0, and the word after that becomes count.
MediaEntries ReadMediaEntries(const Bytes& contents, int version)
{
    MediaEntries entries;
    const std::optional<std::size_t> start = FirstMediaClass(contents);
    if (!start)
        return entries;
    Reader r(contents, *start, version);
    // Indices relative to the first class announced here: all items of one kind follow
    // each other, so a class reference names the class announced last.
    std::map<std::string, std::int64_t> classIndex;
    std::map<std::string, int> classSchema;
    std::string current;
    // base is the stream index of the first class announced here, learned from the first
    // reference; next counts every announcement and every record, as each takes an index.
    std::optional<std::int64_t> base;
    std::int64_t next = 0;
    for (;;) {
        // Tag word: 0 ends the list, FFFF announces a new class, and a value with the top bit set
        // refers back to a class by index.
        const auto tag = static_cast<std::uint16_t>(r.Word(""));
        if (tag == 0) {
            entries.count = static_cast<std::uint16_t>(r.Word(""));
            return entries;
        }
        MediaRecord record;
        if (tag == 0xFFFF) {
            const auto schema = static_cast<int>(r.Word(""));
            const auto length = static_cast<std::size_t>(r.Word(""));
            const Bytes name = r.Take(length);
            current.assign(name.begin(), name.end());
            classIndex[current] = next++;
            classSchema[current] = schema;
        } else {
            Expect((tag & 0x8000) != 0 && !current.empty(), "an object reference among the media entries");
            // With the class announced at next 0, a first reference 0x8003 sets base to 3; every
            // later reference to that class must again be 0x8003.
            const std::int64_t index = tag & 0x7FFF;
            if (!base)
                base = index - classIndex[current];
            Expect(index == *base + classIndex[current], "a class reference that is not the last class announced");
        }
        record.schema = classSchema[current];
        // The record itself takes an object index too.
        ++next;
        record.className = current;
        record.offset = r.Position();
        // Only the fields read between here and Into(nullptr) are logged, and record.size spans
        // the same bytes.
        r.Into(&record);
        ReadMedia(r);
        if (current == "CMediaBits")
            ReadBitsTail(r);
        else if (current == "CMediaSound")
            ReadSoundTail(r);
        else if (current == "CSwfPage")
            ReadSwfPageTail(r);
        else
            Expect(current == "CMediaVideoStream", "an unknown media class " + current);
        r.Into(nullptr);
        record.size = r.Position() - record.offset;
        entries.records.push_back(std::move(record));
    }
}

// Reads as version 1 from offset 0; after counts the bytes left past the zero chunk word.
BitsPayload ReadBitsPayload(const Bytes& stream)
{
    BitsPayload payload;
    Reader r(stream, 0, 1);
    ReadBitsPayloadFields(r, &payload);
    payload.after = stream.size() - r.Position();
    return payload;
}

} // namespace fla_testing
