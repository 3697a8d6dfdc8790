/*
 * Checks how movies are converted into documents for their texts: edit-text fields and their HTML,
 * static texts as fields, symbols or placed glyphs, the glyph symbols of fonts, and the HTML
 * reader on its own. Helpers in the anonymous namespace write tag bodies bit by bit through Bits
 * and wrap them into a movie with Movie. Document converts that movie with Tavro::Convert and
 * keeps the read movie alive beside the result. Tests then walk the document's timelines with
 * Placed and Fields and compare runs, each flattened to one line by Shown. Some expectations come
 * from player traces in the corpus, and one comes from a Python judge script run on the corpus's
 * HTML texts.
 */
#include "flaer/tests/FlaerTestSupport.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/display/Sprites.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/text/EditText.h"
#include "LowCoreBase/base/Str.h"
#include "as2/classes/AS2Definition.h"
#include "fla/document/Fla.h"
#include "fla/instance/PlaceSymbol.h"
#include "fla/placement/PicText.h"
#include "fla/timeline/Folder.h"
#include "fla/timeline/PicPage.h"
#include "flaer/convert/Convert.h"
#include "flaer/migrators/text/HtmlReader.h"
#include "testing/helpers/ScopedEnv.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <regex>
#include <set>

using flaer_testing::CRecordingInterface;
using flaer_testing::MovieBuilder;
using testing_support::Bytes;

namespace {

// Tag bodies laid out bit by bit as the file format has them.
class Bits {
public:
    // Writes the low `count` bits of `value`, most significant first, into the pending byte and
    // flushes it as each eighth bit arrives. Negative values go in as their two's complement, so
    // Put(-700, 12) writes the low twelve bits of -700, which a signed field of that width reads
    // back as -700.
    Bits& Put(std::int64_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            // Shifts the pending byte left and drops the next bit in at the bottom, so the first
            // bit put in a byte ends up as its high bit.
            m_Byte = static_cast<std::uint8_t>(m_Byte << 1 | ((value >> i) & 1));
            if (++m_Used == 8)
                Flush();
        }
        return *this;
    }
    // Pads the pending byte with zero bits up to its boundary. It does nothing when no bits are
    // pending, so aligning twice never adds an empty byte.
    Bits& Align()
    {
        if (m_Used)
            Put(0, 8 - m_Used);
        return *this;
    }
    // Byte-sized fields always start on a byte boundary, as the format wants after bit fields such
    // as Rect and Matrix.
    Bits& U8(std::uint32_t v) { return Align().Put(v & 0xFF, 8); }
    // Little-endian: the low byte comes first. U8 keeps only the low eight bits, so v >> 8 yields
    // the high byte.
    Bits& U16(std::uint32_t v) { return U8(v).U8(v >> 8); }
    // Appends whole bytes after aligning. The bit buffer is empty at that point, so nothing is
    // lost between them.
    Bits& Raw(const Bytes& bytes)
    {
        Align();
        m_Out.insert(m_Out.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // Zero-terminated string: the characters, then a 0 byte.
    Bits& Str(const std::string& s) { return Raw(Bytes(s.begin(), s.end())).U8(0); }
    // A fixed field width of 24 goes in the five-bit count, then xmin, xmax, ymin and ymax as
    // signed 24-bit values. That makes 5 + 4 × 24 = 101 bits, so the closing Align pads three bits
    // to reach 13 bytes.
    Bits& Rect(std::int32_t xmin, std::int32_t xmax, std::int32_t ymin, std::int32_t ymax)
    {
        Align().Put(24, 5);
        for (std::int32_t v : {xmin, xmax, ymin, ymax})
            Put(v, 24);
        return Align();
    }
    // Has-scale bit, then, only when the scale differs from 1, both scales as 16.16 fixed point
    // (1.5 becomes 98304). Then a cleared rotate bit and the translation in 24-bit fields.
    Bits& Matrix(double scale, std::int32_t x, std::int32_t y)
    {
        Align().Put(scale != 1.0, 1);
        if (scale != 1.0)
            Put(24, 5).Put(static_cast<std::int64_t>(scale * 65536), 24).Put(static_cast<std::int64_t>(scale * 65536), 24);
        return Put(0, 1).Put(24, 5).Put(x, 24).Put(y, 24).Align();
    }
    // Pads any partial last byte and returns a copy of the bytes. The comma operator discards
    // Align's own result.
    Bytes Done() { return Align(), m_Out; }

private:
    // Put calls this only once eight bits are in the byte, so every pushed byte is complete.
    void Flush()
    {
        m_Out.push_back(m_Byte);
        m_Byte = 0;
        m_Used = 0;
    }
    // Completed bytes. m_Byte holds the bits not yet flushed, and m_Used counts them, from 0 to 7
    // between calls.
    Bytes m_Out;
    std::uint8_t m_Byte = 0;
    int m_Used = 0;
};

// A glyph outline: a box of fill `fill` (a glyph has one), 500 wide and 700 high above
// the baseline.
Bytes Outline(std::uint32_t fill = 1)
{
    // A fill index of 1 fits in one bit, but 2 needs two bits. The style header tells the reader
    // which width applies.
    const int fillBits = fill > 1 ? 2 : 1;
    Bits b;
    // The fill bit count goes in the high four bits. The low four bits, the line bit count, stay
    // zero.
    b.U8(static_cast<std::uint32_t>(fillBits) << 4); // no line bits
    // Style-change record: a type bit of 0, flags for fill style 0 and a move-to, a move of 12-bit
    // coordinates to (0, -700), then the fill index. The pen starts at the box's top-left corner,
    // 700 above the baseline.
    b.Put(0b000011, 6).Put(12, 5).Put(0, 12).Put(-700, 12).Put(fill, fillBits);
    // Four straight edges of 12-bit deltas (the 4-bit field holds 12 - 2 = 10), going right, down,
    // left and up, close the 500 × 700 box at its start.
    for (auto [dx, dy] : {std::pair{500, 0}, {0, 700}, {-500, 0}, {0, -700}})
        b.Put(0b11, 2).Put(10, 4).Put(1, 1).Put(dx, 12).Put(dy, 12);
    // Six zero bits form the end-of-shape record.
    return b.Put(0, 6).Done();
}

enum FontFlags : std::uint8_t { kBold = 0x01, kItalic = 0x02, kWideCodes = 0x04, kShiftJis = 0x40 };

// DefineFont2 (or DefineFont3) with one outline per code, each filled with `fill`.
testing_support::TagRecord Font2(std::uint16_t id, const std::string& name, const std::vector<std::uint16_t>& codes,
                                 std::uint8_t flags = kWideCodes, std::uint16_t code = 48, std::uint32_t fill = 1)
{
    // Every glyph shares the one outline, so glyph i starts at table + i × size.
    const Bytes glyph = Outline(fill);
    const auto n = static_cast<std::uint32_t>(codes.size());
    Bits b;
    // Flags, a zero language byte, the name after its one-byte length, then the glyph count.
    b.U16(id).U8(flags).U8(0).U8(static_cast<std::uint32_t>(name.size())).Raw(Bytes(name.begin(), name.end())).U16(n);
    // The offset table holds n glyph offsets plus the code-table offset, two bytes each. The first
    // outline therefore starts 2n + 2 bytes in: 8 for three codes.
    const std::uint32_t table = 2 * n + 2;
    // The entry at i = n points past the last outline, where the code table begins. Offsets stay
    // 16-bit because the wide-offsets flag is never set.
    for (std::uint32_t i = 0; i <= n; ++i)
        b.U16(table + i * static_cast<std::uint32_t>(glyph.size()));
    for (std::uint32_t i = 0; i < n; ++i)
        b.Raw(glyph);
    // One code per glyph in order: two bytes each with kWideCodes, one otherwise. No layout flag
    // is set, so no advances or bounds follow.
    for (std::uint16_t c : codes)
        (flags & kWideCodes) ? b.U16(c) : b.U8(c);
    // `code` picks the tag: 48 by default, or 75 where a test wants the DefineFont3 form.
    return {code, b.Done()};
}

// DefineFont: outlines only.
testing_support::TagRecord Font1(std::uint16_t id, std::uint32_t glyphs)
{
    // DefineFont has no code table, so the offset table is just 2 × glyphs bytes. With zero glyphs
    // the body is only the id, which later tests see warned about as a font without a glyph table.
    const Bytes glyph = Outline();
    Bits b;
    b.U16(id);
    for (std::uint32_t i = 0; i < glyphs; ++i)
        b.U16(2 * glyphs + i * static_cast<std::uint32_t>(glyph.size()));
    for (std::uint32_t i = 0; i < glyphs; ++i)
        b.Raw(glyph);
    return {10, b.Done()};
}

// DefineFontInfo with 8-bit codes, bold.
testing_support::TagRecord FontInfo(std::uint16_t id, const std::string& name, const Bytes& codes)
{
    Bits b;
    // Id, name after its length byte, a flags byte of 0x02 (bold, with no wide-codes bit), then
    // the given codes as they stand, one byte per glyph of the DefineFont with that id.
    b.U16(id).U8(static_cast<std::uint32_t>(name.size())).Raw(Bytes(name.begin(), name.end())).U8(0x02).Raw(codes);
    return {13, b.Done()};
}

// One style record and its glyphs, (index, advance) each.
struct Run {
    // -1 and INT_MIN mean "absent". Text sets a style flag and writes the field only for present
    // values.
    int font = -1;
    std::uint16_t height = 0;
    std::int64_t color = -1;   // 0xRRGGBB
    int x = INT_MIN;
    int y = INT_MIN;
    // Each pair is an index into the run's font glyphs and the advance, in twips, that moves the
    // pen on after that glyph.
    std::vector<std::pair<std::uint32_t, std::int32_t>> glyphs;
};

// DefineText body: bounds 0..2000 by 0..400, the text's own matrix, 8 bits per glyph index and 12
// per advance, one record per run, then a zero end byte. `rgba` picks the tag whose colours carry
// a fourth byte, written as 255 here.
testing_support::TagRecord Text(std::uint16_t id, const std::vector<Run>& runs, double scale = 1.0, bool rgba = false)
{
    Bits b;
    b.U16(id).Rect(0, 2000, 0, 400).Matrix(scale, 0, 0).U8(8).U8(12);
    for (const Run& r : runs) {
        // Record type bit 0x80, plus one flag per present field: font 0x08, colour 0x04, y 0x02, x
        // 0x01.
        b.U8(0x80 | (r.font >= 0 ? 0x08 : 0) | (r.color >= 0 ? 0x04 : 0) | (r.y != INT_MIN ? 0x02 : 0) |
             (r.x != INT_MIN ? 0x01 : 0));
        if (r.font >= 0)
            b.U16(static_cast<std::uint32_t>(r.font));
        if (r.color >= 0) {
            b.U8(static_cast<std::uint32_t>(r.color >> 16)).U8(static_cast<std::uint32_t>(r.color >> 8)).U8(static_cast<std::uint32_t>(r.color));
            if (rgba)
                b.U8(255);
        }
        if (r.x != INT_MIN)
            b.U16(static_cast<std::uint32_t>(r.x));
        if (r.y != INT_MIN)
            b.U16(static_cast<std::uint32_t>(r.y));
        // The height is written only alongside a font id, and it comes after the offsets.
        if (r.font >= 0)
            b.U16(r.height);
        // The glyph count is one byte, so a run holds at most 255 glyphs. Put keeps only 8 bits of
        // an index and 12 of an advance, so larger values wrap.
        b.U8(static_cast<std::uint32_t>(r.glyphs.size()));
        for (auto [glyph, advance] : r.glyphs)
            b.Put(glyph, 8).Put(advance, 12);
    }
    return {static_cast<std::uint16_t>(rgba ? 33 : 11), b.U8(0).Done()};
}

// Settings of one DefineEditText. Leaving `text` empty means no initial text at all, which differs
// from an empty string.
struct Edit {
    std::optional<std::string> text;
    bool html = false;
    int font = -1;
    // 240 twips, a 12-point font.
    std::uint16_t height = 240;
    std::int64_t color = -1;
    // Written only together with `color`.
    std::uint8_t alpha = 255;
    std::uint8_t flags1 = 0;   // WordWrap 0x40, Multiline 0x20, Password 0x10, ReadOnly 0x08
    std::uint8_t flags2 = 0;   // AutoSize 0x40, NoSelect 0x10, Border 0x08, UseOutlines 0x01
    int maxLength = -1;
    // When false, none of align, margins, indent or leading is written.
    bool layout = false;
    std::uint8_t align = 0;
    std::uint16_t left = 0, right = 0, indent = 0;
    std::int16_t leading = 0;
    // The default bounds match the ones Text writes.
    std::int32_t xmin = 0, xmax = 2000, ymin = 0, ymax = 400;
};

testing_support::TagRecord EditText(std::uint16_t id, const Edit& e)
{
    Bits b;
    b.U16(id).Rect(e.xmin, e.xmax, e.ymin, e.ymax);
    // First flag byte: 0x80 has text, 0x04 colour, 0x02 maximum length, 0x01 font, with flags1
    // supplying the other bits. Those four bits must stay out of flags1, or a flag would be set
    // with no field written.
    b.U8((e.text ? 0x80 : 0) | e.flags1 | (e.color >= 0 ? 0x04 : 0) | (e.maxLength >= 0 ? 0x02 : 0) | (e.font >= 0 ? 0x01 : 0));
    // Second byte: 0x20 has layout and 0x02 HTML, beside flags2's own bits.
    b.U8(e.flags2 | (e.layout ? 0x20 : 0) | (e.html ? 0x02 : 0));
    if (e.font >= 0)
        b.U16(static_cast<std::uint32_t>(e.font)).U16(e.height);
    if (e.color >= 0)
        b.U8(static_cast<std::uint32_t>(e.color >> 16)).U8(static_cast<std::uint32_t>(e.color >> 8)).U8(static_cast<std::uint32_t>(e.color)).U8(e.alpha);
    if (e.maxLength >= 0)
        b.U16(static_cast<std::uint32_t>(e.maxLength));
    if (e.layout)
        b.U8(e.align).U16(e.left).U16(e.right).U16(e.indent).U16(static_cast<std::uint16_t>(e.leading));
    // Every field is bound to the variable "v", which the first test reads back as m_Variable.
    b.Str("v");
    if (e.text)
        b.Str(*e.text);
    return {37, b.Done()};
}

// PlaceObject2 of `id` at `depth` with a scale, a translation and a name.
testing_support::TagRecord Place(std::uint16_t depth, std::uint16_t id, double scale, std::int32_t x, std::int32_t y,
                                 const std::string& name = {})
{
    Bits b;
    // 0x02 has character and 0x04 has matrix are always set. 0x20 has name is set only when a name
    // is given, and the name then follows the matrix.
    b.U8(0x06 | (name.empty() ? 0 : 0x20)).U16(depth).U16(id).Matrix(scale, x, y);
    if (!name.empty())
        b.Str(name);
    return {26, b.Done()};
}

// Appends the tags in order to a builder of the given movie version. Callers end each frame with
// Show.
MovieBuilder Movie(const std::vector<testing_support::TagRecord>& tags, std::uint8_t version = 8)
{
    MovieBuilder movie(version);
    for (const auto& tag : tags)
        movie.Tag(tag.code, tag.body);
    return movie;
}

// A movie converted into a document kept in memory.
struct Document {
    // Warnings and errors from the conversion, which tests read through Texts and All.
    CRecordingInterface messages;
    std::unique_ptr<testing_support::ReadMovie> movie;
    std::unique_ptr<Fla::CFla> fla;
    // The document version Convert chose. One test finds it five below the movie's version.
    Fla::CStream::Version version{};

    // Reads the builder's bytes afresh, so one MovieBuilder can feed several documents with
    // different tunings.
    explicit Document(const MovieBuilder& builder, const Tavro::Tuning& tuning = Tavro::Tuning(),
                      Tavro::GlyphDrawing glyphs = Tavro::GlyphDrawing::WhileConverting)
        : Document(builder.Read(), tuning, glyphs)
    {
    }
    // The movie is kept with the document, which may draw glyphs from it.
    Document(std::unique_ptr<testing_support::ReadMovie> read, const Tavro::Tuning& tuning,
             Tavro::GlyphDrawing glyphs = Tavro::GlyphDrawing::WhileConverting)
        : movie(std::move(read))
    {
        // Convert fills the ActionScript class info, but it is dropped here because the tests only
        // inspect the document.
        std::unique_ptr<AS2::OopInfo> classes;
        // A failed conversion fails the test and prints every recorded message.
        EXPECT_TRUE(Tavro::Convert(movie->swf.get(), tuning, &messages, "t_as", fla, classes, version, glyphs))
            << messages.All();
    }

    // The objects placed in every frame of a timeline, its layers' children too.
    static void Collect(const Fla::CPicLayerList& layers, std::vector<const Fla::CPlaceObject*>& out)
    {
        // Walks every frame of every layer, then recurses into the layer's children, so a folder's
        // layers follow their parent.
        for (std::size_t i = 0; i < layers.GetSize(); ++i) {
            for (std::size_t f = 0; f < layers[i]->GetFrameCount(); ++f) {
                const Fla::CPlaceObjectList& placed = layers[i]->GetFrame(f)->m_Placements;
                for (std::size_t p = 0; p < placed.GetSize(); ++p)
                    out.push_back(placed[p]);
            }
            Collect(layers[i]->GetChildren(), out);
        }
    }
    // Flattens a timeline's placements and keeps those whose dynamic type is T, in layer and frame
    // order.
    template <class T>
    std::vector<const T*> Placed(const Fla::CPicPage& timeline) const
    {
        std::vector<const Fla::CPlaceObject*> all;
        Collect(timeline.GetLayers(), all);
        std::vector<const T*> found;
        for (const Fla::CPlaceObject* object : all)
            if (const auto* t = dynamic_cast<const T*>(object))
                found.push_back(t);
        return found;
    }
    const Fla::CPicPage& Main() const { return fla->GetFirstPage()->m_Timeline; }
    // Every text field of the document: the main timeline's, then the symbols'.
    std::vector<const Fla::CPicText*> Fields() const
    {
        // Main timeline first, then each symbol in library order. Tests index into this order, so
        // fields[0] is a field of the main timeline whenever one exists.
        std::vector<const Fla::CPicText*> fields = Placed<Fla::CPicText>(Main());
        for (const auto& symbol : fla->m_Symbols)
            for (const Fla::CPicText* field : Placed<Fla::CPicText>(symbol->m_Timeline))
                fields.push_back(field);
        return fields;
    }
    // The first symbol with that library name, or null. Callers mostly assert on it before use.
    const Fla::CSymbol* Symbol(const std::string& name) const
    {
        for (const auto& symbol : fla->m_Symbols)
            if (symbol->m_Entry.m_Name == name)
                return symbol.get();
        return nullptr;
    }
    std::vector<std::string> SymbolNames() const
    {
        std::vector<std::string> names;
        for (const auto& symbol : fla->m_Symbols)
            names.push_back(symbol->m_Entry.m_Name);
        return names;
    }
    // The library folders around a symbol, outermost first, joined by '/'.
    static std::string FolderOf(const Fla::CSymbol& symbol)
    {
        std::string path;
        // Walks up from the entry's parent, prepending each name: a parent "Font 1" under "Fonts"
        // gives "Fonts/Font 1". An entry with no parent gives "".
        for (const Fla::CLibEntry* e = symbol.m_Entry.m_Entry.m_Parent; e; e = e->m_Parent)
            path = e->m_Name + (path.empty() ? "" : "/" + path);
        return path;
    }
};

// A run's attributes as one line, for tables of expected runs.
std::string Shown(const Fla::CTextPiece& piece)
{
    const Fla::CColor& c = piece.m_Color;
    std::string text = piece.m_Text;
    // Writes line breaks as \r and \n so each run stays on one line. The search resumes at the
    // replaced spot, which now holds a backslash, so it moves on instead of looping.
    for (std::size_t at = 0; (at = text.find_first_of("\r\n", at)) != std::string::npos;)
        text.replace(at, 1, text[at] == '\r' ? "\\r" : "\\n");
    return text + "|" + piece.m_Font + "/" + std::to_string(piece.m_Size) + "/" + std::to_string(c.m_Red) + "." +
           std::to_string(c.m_Green) + "." + std::to_string(c.m_Blue) + "." + std::to_string(c.m_Alpha) +
           ((piece.m_Flags & Fla::CTextPiece::Bold) ? "/B" : "") + ((piece.m_Flags & Fla::CTextPiece::Italic) ? "/I" : "") +
           "/a" + std::to_string(piece.m_Alignment) + "/p" + std::to_string(static_cast<std::int16_t>(piece.m_Indent)) + "," +
           std::to_string(static_cast<std::int16_t>(piece.m_Leading)) + "," + std::to_string(piece.m_LeftMargin) + "," +
           std::to_string(piece.m_RightMargin) + (piece.m_Url.empty() ? "" : "/" + piece.m_Url + ">" + piece.m_Target);
}

// One Shown line per run, in the field's order, so whole fields compare as vectors.
std::vector<std::string> Runs(const Fla::CPicText& field)
{
    std::vector<std::string> runs;
    for (std::size_t i = 0; i < field.m_Pieces.GetSize(); ++i)
        runs.push_back(Shown(*field.m_Pieces[i]));
    return runs;
}

// Codes for glyphs 0, 1 and 2, so glyph index i reads as 'a', 'b' or 'c'.
const std::vector<std::uint16_t> kAbc = {'a', 'b', 'c'};

// A trace of the player in the corpus.
std::string ReadTrace(const std::filesystem::path& path)
{
    // Bytes as they are, with no newline conversion, so callers' patterns match \n directly.
    const Bytes bytes = testing_support::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

// Each case builds a one-field movie from the two flag bytes and checks the kind, line mode and
// flags the field gets.
TEST(DynamicText, FieldKindLineModeAndFlagsFollowTheEditText)
{
    // Read by the Edit flag comments: the first case is read-only, multiline and word-wrapped yet
    // still Selectable. The third is a password field with NoSelect and AutoSize, so it lacks
    // Selectable. UseOutlines (flags2 0x01) is set in the second and fourth cases, which then lack
    // DeviceFonts.
    const struct {
        std::uint8_t flags1, flags2;
        bool html;
        std::uint32_t kind;
        std::uint8_t lineMode;
        std::uint8_t flags;   // besides "runs hold text" and "made from an edit text"
    } cases[] = {
        {0x08 | 0x20 | 0x40, 0x00, false, 3, 24, Fla::CPicText::Selectable | Fla::CPicText::DeviceFonts},
        {0x20, 0x01 | 0x08, true, 1, 16, Fla::CPicText::Selectable | Fla::CPicText::Html | Fla::CPicText::Border},
        {0x10, 0x10 | 0x40, false, 1, 4, Fla::CPicText::AutoSize | Fla::CPicText::DeviceFonts},
        {0x10 | 0x08 | 0x20, 0x01, false, 3, 16, Fla::CPicText::Selectable},
        {0x00, 0x00, false, 1, 0, Fla::CPicText::Selectable | Fla::CPicText::DeviceFonts},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags1) + "/" + std::to_string(c.flags2));
        Edit edit;
        edit.text = "x";
        edit.html = c.html;
        edit.flags1 = c.flags1;
        edit.flags2 = c.flags2;
        const Document d(Movie({EditText(1, edit), Place(1, 1, 1.0, 0, 0)}).Show());
        ASSERT_EQ(d.Fields().size(), 1u);
        const Fla::CPicText& field = *d.Fields()[0];
        EXPECT_EQ(field.m_TextKind, c.kind);
        EXPECT_EQ(field.m_LineMode, c.lineMode);
        // Every converted edit text also carries RunsHoldText and EditText, so they are added to
        // each case's expected flags.
        EXPECT_EQ(field.m_Flags, c.flags | Fla::CPicText::RunsHoldText | Fla::CPicText::EditText);
        EXPECT_EQ(field.m_Variable, "v");
    }
}

TEST(DynamicText, PlainTextTakesTheFieldsFontColourAndLayout)
{
    Edit formatted;
    formatted.text = "caf\xC3\xA9";
    formatted.font = 3;
    formatted.height = 360;
    formatted.color = 0x00FF00;
    formatted.alpha = 0;   // the player shows the text opaque all the same
    formatted.layout = true;
    formatted.align = 3;
    formatted.left = 60;
    formatted.right = 80;
    formatted.indent = 20;
    formatted.leading = -40;
    formatted.maxLength = 12;
    formatted.xmin = 100;
    formatted.xmax = 2100;
    Edit bare;   // no font, no colour, a field narrower than its frame
    bare.text = "x";
    bare.xmin = 500;
    bare.xmax = 530;
    Edit unknownFont;
    unknownFont.text = "y";
    unknownFont.font = 9;
    // Font 3 is bold, so the formatted field's run carries /B. The second and third fields name no
    // font or font 9, which the movie lacks, and fall back to _sans.
    const Document d(Movie({Font2(3, "Verdana", kAbc, kWideCodes | kBold), EditText(1, formatted), EditText(2, bare),
                            EditText(4, unknownFont), Place(1, 1, 1.5, 440, 220, "field"), Place(2, 2, 1.0, 0, 0),
                            Place(3, 4, 1.0, 0, 0)})
                         .Show());
    const auto fields = d.Fields();
    ASSERT_EQ(fields.size(), 3u);
    // The layout maps onto /a3/p20,-40,60,80: indent 20, leading -40, left margin 60, right margin
    // 80. The placement's scale and translation go onto the field's matrix.
    EXPECT_EQ(Runs(*fields[0]), std::vector<std::string>{"caf\xC3\xA9|Verdana/360/0.255.0.255/B/a3/p20,-40,60,80"});
    EXPECT_DOUBLE_EQ(fields[0]->m_Matrix.m_ScaleX, 1.5);
    EXPECT_EQ(fields[0]->m_Matrix.m_TranslateX, 440);
    EXPECT_EQ(fields[0]->m_InstanceName, "field");
    EXPECT_EQ(fields[0]->m_MaxLength, 12);
    // Bounds of 100..2100 by 0..400, each shrunk by 40 on every side, give 140..2060 and 40..360.
    EXPECT_EQ(fields[0]->m_Bounds.m_XMin, 140) << "the frame of the field lies 40 twips inside its bounds";
    EXPECT_EQ(fields[0]->m_Bounds.m_XMax, 2060);
    EXPECT_EQ(fields[0]->m_Bounds.m_YMin, 40);
    EXPECT_EQ(fields[0]->m_Bounds.m_YMax, 360);

    EXPECT_EQ(Runs(*fields[1]), std::vector<std::string>{"x|_sans/240/0.0.0.255/a0/p0,0,0,0"})
        << "text that names no colour is black, as the player shows it";
    // Shrinking 500..530 by 40 would give 540..490, so both ends take the middle, 515.
    EXPECT_EQ(fields[1]->m_Bounds.m_XMin, 515) << "a field narrower than its frame keeps its middle, not inverted bounds";
    EXPECT_EQ(fields[1]->m_Bounds.m_XMax, 515);

    EXPECT_EQ(Runs(*fields[2]), std::vector<std::string>{"y|_sans/240/0.0.0.255/a0/p0,0,0,0"});
    // A plain field naming an unknown font raises no warning here.
    EXPECT_TRUE(d.messages.Texts("warning").empty()) << d.messages.All();
}

// Each case converts one HTML field in Verdana at 240 and checks its runs, plus the single warning
// its faults produce, if any.
TEST(DynamicText, HtmlBecomesRunsWithTheirFormats)
{
    // Sizes are in twips: SIZE +2 gives 240 + 40 = 280, size 30 gives 600, and -100 and 5000 clamp
    // to 20 and 65535. TEXTFORMAT values are pixels times 20, so LEFTMARGIN 10 becomes 200 and
    // INDENT -5 becomes -100, while a right margin of 99999 clamps to 65535. A paragraph end and
    // <br> give \r, and <sbr/> gives \n.
    const struct {
        const char* html;
        std::vector<std::string> runs;
        const char* faults = "";   // what the warning says is wrong, when there is one
    } cases[] = {
        {"<P ALIGN=\"CENTER\">x</P>", {"x|Verdana/240/0.0.0.255/a2/p0,0,0,0"}},
        {"<p>one</p><p align='right'>two</p>",
         {"one\\r|Verdana/240/0.0.0.255/a0/p0,0,0,0", "two|Verdana/240/0.0.0.255/a1/p0,0,0,0"}},
        {"a<FONT FACE=\"Times New Roman\" SIZE=\"+2\" COLOR=\"#FF8000\">b<font size='30'>c</font>d</FONT>e",
         {"a|Verdana/240/0.0.0.255/a0/p0,0,0,0", "b|Times New Roman/280/255.128.0.255/a0/p0,0,0,0",
          "c|Times New Roman/600/255.128.0.255/a0/p0,0,0,0", "d|Times New Roman/280/255.128.0.255/a0/p0,0,0,0",
          "e|Verdana/240/0.0.0.255/a0/p0,0,0,0"}},
        {"<b>B<i>BI</b>I</i></b></font></textformat>n",
         {"B|Verdana/240/0.0.0.255/B/a0/p0,0,0,0", "BI|Verdana/240/0.0.0.255/B/I/a0/p0,0,0,0",
          "I|Verdana/240/0.0.0.255/I/a0/p0,0,0,0", "n|Verdana/240/0.0.0.255/a0/p0,0,0,0"},
         "a closing tag with nothing to close"},
        {"<a href=\"http://x/?a=1&amp;b=2\" target=\"_blank\">go</a> &lt;&amp;&amp;&copy;&gt;",
         {"go|Verdana/240/0.0.0.255/a0/p0,0,0,0/http://x/?a=1&b=2>_blank",
          " <&&&copy;>|Verdana/240/0.0.0.255/a0/p0,0,0,0"},
         "an '&' that starts no known entity"},
        {"<TEXTFORMAT LEFTMARGIN=\"10\" INDENT=\"-5\" LEADING=\"-2\" RIGHTMARGIN=\"99999\">m<br>n<sbr/>o</TEXTFORMAT>",
         {"m\\rn\\no|Verdana/240/0.0.0.255/a0/p-100,-40,200,65535"}},
        {"<font size=\"-100\">s</font><font size=\"5000\">l</font>",
         {"s|Verdana/20/0.0.0.255/a0/p0,0,0,0", "l|Verdana/65535/0.0.0.255/a0/p0,0,0,0"}},
        {"<>a < b <b", {"<>a < b |Verdana/240/0.0.0.255/a0/p0,0,0,0"},
         "a tag without its '>', a '<' that opens no tag, a tag left open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        Edit edit;
        edit.text = c.html;
        edit.html = true;
        edit.font = 3;
        const Document d(Movie({Font2(3, "Verdana", kAbc), EditText(1, edit), Place(1, 1, 1.0, 0, 0)}).Show());
        ASSERT_EQ(d.Fields().size(), 1u);
        EXPECT_EQ(Runs(*d.Fields()[0]), c.runs);
        std::vector<std::string> warnings;
        // A case with faults expects exactly one warning, naming field #1 and listing the faults
        // as the case's string gives them.
        if (*c.faults)
            warnings.push_back("The HTML text of field #1 is malformed (" + std::string(c.faults) +
                               "); its text is kept as it reads.");
        EXPECT_EQ(d.messages.Texts("warning"), warnings);
    }
}

TEST(DynamicText, MissingFontsAndEmptyTextsKeepTheField)
{
    Edit html;
    html.text = "<p>x</p>";
    html.html = true;
    html.font = 9;
    html.color = 0x102030;
    Edit empty;
    empty.text = "<p align=\"center\"></p>";
    empty.html = true;
    empty.font = 3;
    empty.height = 300;
    empty.flags1 = 0x10;   // an editable password field
    Edit none;
    none.font = 3;
    const Document d(Movie({Font2(3, "Verdana", kAbc), EditText(1, html), EditText(2, empty), EditText(4, none),
                            Place(1, 1, 1.0, 0, 0, "html"), Place(2, 2, 1.0, 0, 0, "empty"), Place(3, 4, 1.0, 0, 0, "none")})
                         .Show());
    // Only the HTML field naming font 9 warns, and it warns once.
    EXPECT_EQ(d.messages.Texts("warning"), std::vector<std::string>{"Font #9 not found"});
    const auto fields = d.Fields();
    ASSERT_EQ(fields.size(), 3u) << "fields without characters stay, with their names and formats";
    // The missing font falls back to _sans, but the field's colour 0x102030 stays: 16.32.48.
    EXPECT_EQ(Runs(*fields[0]), std::vector<std::string>{"x|_sans/240/16.32.48.255/a0/p0,0,0,0"});
    // An empty paragraph and an absent text each leave one empty run that keeps the field's font
    // and height, without RunsHoldText.
    for (const Fla::CPicText* field : {fields[1], fields[2]})
        EXPECT_FALSE(field->m_Flags & Fla::CPicText::RunsHoldText) << field->m_InstanceName;
    EXPECT_EQ(Runs(*fields[1]), std::vector<std::string>{"|Verdana/300/0.0.0.255/a0/p0,0,0,0"});
    EXPECT_EQ(Runs(*fields[2]), std::vector<std::string>{"|Verdana/240/0.0.0.255/a0/p0,0,0,0"});
}

namespace {

// Characters with their style, "{B}", "{I}", "{BI}" or "{}" written where the style
// changes.
class Styled {
public:
    // Writes a style marker only when the style differs from the last one, so bold "ab" gives
    // "{B}ab". The starting style is "{}", so unstyled text at the very start gets no marker.
    void Add(char c, bool bold, bool italic)
    {
        const std::string style = std::string("{") + (bold ? "B" : "") + (italic ? "I" : "") + "}";
        if (style != m_Style)
            m_Text += m_Style = style;
        m_Text += c;
    }
    const std::string& Text() const { return m_Text; }

private:
    std::string m_Text;
    std::string m_Style = "{}";
};

// The player's htmlText of a field, well formed and in capitals: bold inside B, italic
// inside I, entities of the dialect decoded, the other tags skipped.
std::string StyledFromPlayerHtml(const std::string& html)
{
    Styled out;
    // Counters rather than flags, so nested B tags keep bold on until the outer one closes.
    int bold = 0;
    int italic = 0;
    for (std::size_t at = 0; at < html.size();) {
        if (html[at] == '<') {
            const std::size_t end = html.find('>', at);
            const std::string tag = html.substr(at, end - at + 1);
            bold += tag == "<B>" ? 1 : tag == "</B>" ? -1 : 0;
            italic += tag == "<I>" ? 1 : tag == "</I>" ? -1 : 0;
            at = end + 1;
            continue;
        }
        out.Add(html[at++], bold > 0, italic > 0);
    }
    return out.Text();
}

std::string StyledFromField(const Fla::CPicText& field)
{
    Styled out;
    // Runs are joined character by character, so a run boundary yields a marker only where the
    // style really changes.
    for (std::size_t r = 0; r < field.m_Pieces.GetSize(); ++r)
        for (char c : field.m_Pieces[r]->m_Text)
            out.Add(c, field.m_Pieces[r]->m_Flags & Fla::CTextPiece::Bold, field.m_Pieces[r]->m_Flags & Fla::CTextPiece::Italic);
    return out.Text();
}

} // namespace

// The player traces each field of this movie: its text, its htmlText and the bold and
// italic of its format. A plain field shows the style of its font; an HTML field only
// what its tags say, whatever its font. The fields converted carry the same styles.
TEST(DynamicText, BoldAndItalicAsThePlayerTracesThem)
{
    const auto dir = testing_support::CorpusDir() / "ruffle-avm1" / "edittext_default_format_font_style";
    const Document d(std::make_unique<testing_support::ReadMovie>(testing_support::ReadBytes(dir / "test.swf")),
                     Tavro::Tuning());
    std::map<std::string, std::string> ours;   // text -> styled text
    for (const Fla::CPicText* field : d.Fields()) {
        std::string text;
        for (std::size_t r = 0; r < field->m_Pieces.GetSize(); ++r)
            text += field->m_Pieces[r]->m_Text;
        // Keyed by the field's whole text, which the trace's text line also gives, so fields are
        // matched by content rather than by order.
        ours[text] = StyledFromField(*field);
    }

    const std::string trace = ReadTrace(dir / "output.txt");
    // One block per field: its text, its htmlText, then the bold and italic of its default format,
    // in groups 1 to 4.
    const std::regex block(R"(==== text\n    (.*)\n  ==== html\n    (.*)\n  ==== default text format\n    tf.bold:\n      (\w+)\n    tf.italic:\n      (\w+))");
    std::size_t fields = 0;
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), block); it != std::sregex_iterator(); ++it, ++fields) {
        const std::string text = (*it)[1].str();
        const std::string html = (*it)[2].str();
        std::string expected;
        // An htmlText starting with '<' belongs to an HTML field, styled only by its tags.
        // Otherwise the whole text takes the default format's bold and italic.
        if (html.rfind("<", 0) == 0) {
            expected = StyledFromPlayerHtml(html);
        } else {
            Styled plain;
            for (char c : text)
                plain.Add(c, (*it)[3].str() == "true", (*it)[4].str() == "true");
            expected = plain.Text();
        }
        ASSERT_TRUE(ours.count(text)) << text;
        EXPECT_EQ(ours[text], expected) << text;
    }
    // The trace holds eight field blocks, so a pattern that matched fewer would fail here.
    EXPECT_EQ(fields, 8u);
}

// The player writes a field's paragraph values into its htmlText in pixels: this
// movie's field with margins of 20 and 40 twips, an indent of 60 and a leading of 80
// traces as TEXTFORMAT LEFTMARGIN="1" RIGHTMARGIN="2" INDENT="3" LEADING="4". That
// HTML gives the run the field itself gives, but for the font the player fills in.
TEST(DynamicText, TextFormatValuesAreThePlayersPixels)
{
    const auto dir = testing_support::CorpusDir() / "ruffle-avm1" / "clone_sprite_edittext";
    const Document movie(std::make_unique<testing_support::ReadMovie>(testing_support::ReadBytes(dir / "test.swf")),
                         Tavro::Tuning());
    // The converted field bound to example_variable. Its first run carries the field's own format.
    const Fla::CTextPiece* own = nullptr;
    for (const Fla::CPicText* field : movie.Fields())
        if (field->m_Variable == "example_variable")
            own = field->m_Pieces[0];
    ASSERT_TRUE(own);

    const std::string trace = ReadTrace(dir / "output.txt");
    std::smatch m;
    // The non-greedy group stops at the first " -> " on the line, capturing only the htmlText
    // before the arrow.
    ASSERT_TRUE(std::regex_search(trace, m, std::regex(R"(text2\.htmlText: (<TEXTFORMAT[^\n]*?) -> )")));
    Edit edit;
    edit.text = m[1].str();
    edit.html = true;
    // No font id is given, so this field's font comes from the conversion's default and not from
    // the movie.
    const Document d(Movie({EditText(1, edit), Place(1, 1, 1.0, 0, 0)}).Show());
    ASSERT_EQ(d.Fields().size(), 1u);
    // Removes the font name between '|' and the next '/': "x|_sans/240/..." becomes "x|/240/...".
    const auto withoutFont = [](std::string shown) {
        const std::size_t bar = shown.find('|');
        return shown.erase(bar + 1, shown.find('/', bar) - bar - 1);
    };
    EXPECT_EQ(withoutFont(Shown(*d.Fields()[0]->m_Pieces[0])), withoutFont(Shown(*own)));
    // The traced pixels times 20 give the twips: indent 60, leading 80, margins 20 and 40.
    EXPECT_EQ(withoutFont(Shown(*own)), "initial|/240/255.0.0.255/a0/p60,80,20,40");
}

// The player traces one string of entities twice: as the text of an HTML field, with
// the entities decoded, and as the text of a plain field, as it stands. An HTML field
// made from the second reads as the first.
TEST(DynamicText, EntitiesDecodeAsThePlayerShowsThem)
{
    const std::string trace =
        ReadTrace(testing_support::CorpusDir() / "ruffle-avm1" / "edittext_html_entity" / "output.txt");
    std::smatch m;
    // Group 1 is the decoded line traced for the HTML field. Group 2 is the same string traced as
    // the plain field's text.
    ASSERT_TRUE(std::regex_search(trace, m, std::regex("//Creating HTML entity text\n([^\n]*)\n//Creating regular text "
                                                       "with HTML entities erroneously shoved into it\n([^\n]*)\n")));
    Edit edit;
    edit.text = m[2].str();
    edit.html = true;
    const Document d(Movie({EditText(1, edit), Place(1, 1, 1.0, 0, 0)}).Show());
    ASSERT_EQ(d.Fields().size(), 1u);
    // The whole text has one format, so it must be a single run.
    ASSERT_EQ(d.Fields()[0]->m_Pieces.GetSize(), 1u);
    EXPECT_EQ(d.Fields()[0]->m_Pieces[0]->m_Text, m[1].str());
    EXPECT_TRUE(d.messages.Texts("warning").empty()) << d.messages.All();
}

TEST(DynamicText, LongTextsGoOnInRunsOfTheSameFormat)
{
    Edit plain;
    // 1300 characters split as 512 + 512 + 276.
    plain.text = std::string(1300, 'x');
    plain.font = 3;
    Edit accents;
    std::string e;
    for (int i = 0; i < 600; ++i)
        e += "\xC3\xA9";
    accents.text = e;
    Edit breaks;   // more line breaks than a run's 16-bit count holds
    breaks.html = true;
    std::string html = "a";
    for (int i = 0; i < 70000; ++i)
        html += "<br>";
    breaks.text = html;
    const Document d(Movie({Font2(3, "Verdana", kAbc), EditText(1, plain), EditText(2, accents), EditText(4, breaks),
                            Place(1, 1, 1.0, 0, 0), Place(2, 2, 1.0, 0, 0), Place(3, 4, 1.0, 0, 0)})
                         .Show());
    const auto fields = d.Fields();
    ASSERT_EQ(fields.size(), 3u);
    const std::string format = "|Verdana/240/0.0.0.255/a0/p0,0,0,0";
    // Runs are cut at 512 characters, and every piece repeats the same format.
    EXPECT_EQ(Runs(*fields[0]), (std::vector<std::string>{std::string(512, 'x') + format, std::string(512, 'x') + format,
                                                          std::string(276, 'x') + format}));
    ASSERT_EQ(fields[1]->m_Pieces.GetSize(), 2u) << "512 characters, not bytes, and no character cut in two";
    EXPECT_EQ(Str::ConvertUtf8ToUnicode(fields[1]->m_Pieces[0]->m_Text), std::wstring(512, L'\xE9'));
    // 600 - 512 = 88 characters go into the second run.
    EXPECT_EQ(Str::ConvertUtf8ToUnicode(fields[1]->m_Pieces[1]->m_Text), std::wstring(88, L'\xE9'));

    std::size_t breakCount = 0;
    for (std::size_t i = 0; i < fields[2]->m_Pieces.GetSize(); ++i) {
        const std::string& text = fields[2]->m_Pieces[i]->m_Text;
        // No run's text may exceed 65535 bytes, so the 70000 breaks must spread over several runs.
        EXPECT_LE(text.size(), 0xFFFFu);
        breakCount += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
    }
    // Every break survives the split.
    EXPECT_EQ(breakCount, 70000u);
    CMemoryStream out;
    // The document must still save at version 2 with these runs.
    EXPECT_TRUE(d.fla->Save(&out, Fla::CStream::Version2)) << d.fla->GetSaveError();
}

TEST(StaticText, ModesChooseTextFieldsOrGlyphs)
{
    // Font 1 has codes and outlines, font 2 outlines only, font 3 codes only.
    const auto movie = Movie({Font2(1, "Verdana", kAbc), Font1(2, 2), Font2(3, "Device", {}),
                              Text(10, {{.font = 1, .height = 240, .color = 0, .glyphs = {{0, 100}, {1, 100}}}}),
                              Text(11, {{.font = 2, .height = 240, .color = 0, .glyphs = {{0, 100}}}}),
                              Text(12, {{.font = 3, .height = 240, .color = 0, .glyphs = {{0, 100}, {0, 100}, {0, 100}}}}),
                              Place(1, 10, 1.0, 0, 0), Place(2, 11, 1.0, 0, 0), Place(3, 12, 1.0, 0, 0)})
                           .Show();
    // `fields` lists the texts that stay text fields, sorted. `glyphs` counts glyph instances of
    // the texts drawn as shapes instead. Texts 10, 11 and 12 hold 2, 1 and 3 glyphs, so mode 2,
    // which keeps only "ab", places 1 + 3. In mode 0, glyphs without a code read as '?'. Mode 9
    // acts like mode 1.
    const struct {
        std::uint8_t mode;
        std::vector<std::string> fields;
        std::size_t glyphs;   // glyph instances on the main timeline
    } cases[] = {
        {0, {"?", "???", "ab"}, 0},
        {1, {}, 2 + 1 + 3},   // the font without outlines places its placeholder
        {2, {"ab"}, 1 + 3},
        {3, {"???"}, 2 + 1},
        {9, {}, 2 + 1 + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("staticTextMode " + std::to_string(c.mode));
        Tavro::Tuning tuning;
        tuning.text.staticTextMode = c.mode;
        // The same builder is read again for each tuning.
        const Document d(movie, tuning);
        std::vector<std::string> texts;
        for (const Fla::CPicText* field : d.Placed<Fla::CPicText>(d.Main()))
            texts.push_back(field->m_Pieces[0]->m_Text);
        std::sort(texts.begin(), texts.end());
        EXPECT_EQ(texts, c.fields);
        EXPECT_EQ(d.Placed<Fla::CPicSymbol>(d.Main()).size(), c.glyphs);
        const std::vector<std::string> symbols = d.SymbolNames();
        EXPECT_TRUE(std::none_of(symbols.begin(), symbols.end(),
                                 [](const std::string& name) { return name.rfind("Text ", 0) == 0; }))
            << "untransformed texts go straight onto the timeline, and the library pass leaves them there";
    }
}

TEST(StaticText, FieldRunsFollowFontColourAndLines)
{
    Tavro::Tuning tuning;
    tuning.text.staticTextMode = 0;
    // Font 1 is bold, with codes a, b and c.
    const Document d(Movie({Font2(1, "Verdana", kAbc, kWideCodes | kBold),
                            Text(5, {{.font = 1, .height = 400, .color = 0xFF0000, .y = 300, .glyphs = {{0, 200}, {1, 200}}},
                                     {.x = 120, .y = 700, .glyphs = {{2, 200}}},
                                     {.color = 0x0000FF, .glyphs = {{0, 200}}},
                                     {.x = -50, .y = 1100, .glyphs = {{1, 200}}}}),
                            Place(1, 5, 1.0, 300, 400)})
                         .Show(),
                     tuning);
    const auto fields = d.Fields();
    ASSERT_EQ(fields.size(), 1u);
    // A run with a new y starts a new line, so the run before it ends in \r\n. A run's x becomes
    // the indent of its line, 120 here, while -50 lies left of the origin and gives 0. The third
    // run changes only the colour, so it continues its line in blue.
    EXPECT_EQ(Runs(*fields[0]),
              (std::vector<std::string>{"ab\\r\\n|Verdana/400/255.0.0.255/B/a0/p0,0,0,0",
                                        "c|Verdana/400/255.0.0.255/B/a0/p120,0,0,0",
                                        "a\\r\\n|Verdana/400/0.0.255.255/B/a0/p0,0,0,0",
                                        "b|Verdana/400/0.0.255.255/B/a0/p0,0,0,0"}))
        << "a new line ends the run before it; an offset left of the origin is no negative indent";
    EXPECT_EQ(fields[0]->m_TextKind, Fla::CPicText::kStaticText);
    EXPECT_EQ(fields[0]->m_Matrix.m_TranslateX, 300);
    EXPECT_EQ(fields[0]->m_Matrix.m_TranslateY, 400);
    // The text's bounds end at 2000, and the field's reach 2020.
    EXPECT_EQ(fields[0]->m_Bounds.m_XMax, 2020) << "widened by staticTextBoxExpansion";
}

TEST(StaticText, CharactersAreReadInTheFontsEncoding)
{
    // Font 1 has wide codes including a zero. Font 2 is a DefineFont whose codes come from a
    // DefineFontInfo. Font 3 is Shift-JIS with the code 0x41, and font 4 is never defined.
    const auto movie = Movie({Font2(1, "Wide", {0x0416, 0x00E9, 0x0000}), Font1(2, 2), FontInfo(2, "Ansi", {0x93, 0x41}),
                              Font2(3, "Japanese", {0x41}, kShiftJis),
                              Text(5, {{.font = 1, .height = 240, .color = 0, .glyphs = {{0, 9}, {1, 9}, {2, 9}, {5, 9}}},
                                       {.font = 2, .height = 240, .glyphs = {{0, 9}, {1, 9}}},
                                       {.font = 3, .height = 240, .glyphs = {{0, 9}}},
                                       {.font = 4, .height = 240, .glyphs = {{0, 9}}}}),
                              Place(1, 5, 1.0, 0, 0)})
                           .Show();
    for (const bool tryAnsi : {false, true}) {
        SCOPED_TRACE(tryAnsi ? "tryAnsi" : "codes");
        Tavro::Tuning tuning;
        tuning.text.staticTextMode = 0;
        tuning.text.tryAnsi = tryAnsi;
        const Document d(movie, tuning);
        ASSERT_EQ(d.Fields().size(), 1u);
        std::string text;
        for (std::size_t i = 0; i < d.Fields()[0]->m_Pieces.GetSize(); ++i)
            text += d.Fields()[0]->m_Pieces[i]->m_Text;
        // A zero code, a glyph beyond the codes and a font the movie lacks read as '?'.
        EXPECT_EQ(text, tryAnsi ? "\x16\xC3\xA9??\xE2\x80\x9C" "AA?" : "\xD0\x96\xC3\xA9??\xE2\x80\x9C" "AA?");
    }
}

TEST(StaticText, GlyphsArePlacedScaledAndTinted)
{
    const Document d(Movie({Font2(1, "Verdana", {'a', 'b'}),
                            Text(5, {{.font = 1, .height = 512, .color = 0x336699, .x = 100, .y = 300,
                                      .glyphs = {{0, 250}, {5, 100}, {1, 300}}}}),
                            Place(1, 5, 1.0, 1000, 2000)})
                         .Show());
    const auto glyphs = d.Placed<Fla::CPicSymbol>(d.Main());
    // Index 5 lies beyond the font's two glyphs.
    ASSERT_EQ(glyphs.size(), 2u) << "a glyph the font lacks is not placed";
    const Fla::CSymbol* first = d.Symbol("Glyph 0");
    const Fla::CSymbol* second = d.Symbol("Glyph 1");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(glyphs[0]->m_Symbol, &first->m_Resource);
    EXPECT_EQ(glyphs[1]->m_Symbol, &second->m_Resource);
    // The run's offset (100, 300) plus the placement's (1000, 2000).
    EXPECT_EQ(glyphs[0]->m_Matrix.m_TranslateX, 1100);
    EXPECT_EQ(glyphs[0]->m_Matrix.m_TranslateY, 2300);
    // The pen moves 250 for glyph 0 and 100 for the missing glyph 5: 100 + 350 = 450, plus 1000.
    EXPECT_EQ(glyphs[1]->m_Matrix.m_TranslateX, 1450) << "the pen moves on past the missing glyph";
    EXPECT_EQ(glyphs[1]->m_Peg.m_X, 1450);
    for (const Fla::CPicSymbol* glyph : glyphs) {
        // A height of 512 is half the 1024-unit em square the outlines are drawn in, hence a scale
        // of 0.5.
        EXPECT_DOUBLE_EQ(glyph->m_Matrix.m_ScaleX, 0.5);
        EXPECT_DOUBLE_EQ(glyph->m_Matrix.m_ScaleY, 0.5);
        EXPECT_EQ(glyph->m_ColorEffect, Fla::CPlaceSymbol::kAdvancedColorEffect);
        const Fla::CColorTransform& tint = glyph->m_ColorTransform;
        // Zero multipliers with the colour as additions paint every glyph in 0x336699 at full
        // alpha.
        EXPECT_EQ(std::vector<int>({tint.m_RedMultiplier, tint.m_GreenMultiplier, tint.m_BlueMultiplier,
                                    tint.m_AlphaMultiplier, tint.m_RedAddition, tint.m_GreenAddition,
                                    tint.m_BlueAddition, tint.m_AlphaAddition}),
                  std::vector<int>({0, 0, 0, 0, 0x33, 0x66, 0x99, 255}));
    }
    EXPECT_EQ(Document::FolderOf(*first), "Fonts/Font 1");
    const Fla::CPicLayer& layer = *first->m_Timeline.GetLayers()[0];
    EXPECT_EQ(layer.m_Name, "Shape Sublayer 0");
    EXPECT_EQ(layer.GetFrame(0)->m_Shape.m_Edges.size(), 4u) << "the glyph's outline";
    EXPECT_DOUBLE_EQ(layer.GetFrame(0)->m_Matrix.m_ScaleX, 1.0);
}

TEST(Fonts, GlyphSymbolsAreMadeOncePerFont)
{
    // Font 7 is DefineFont3 with three codes, and font 8 is a DefineFont without glyphs. The texts
    // use glyphs 0 and 1 of font 7 and glyph 0 of font 8 twice.
    const auto movie = Movie({Font2(7, "Verdana", kAbc, kWideCodes, 75), Font1(8, 0),
                              Text(5, {{.font = 7, .height = 240, .glyphs = {{0, 9}}}, {.font = 8, .height = 240, .glyphs = {{0, 9}}}}),
                              Text(6, {{.font = 7, .height = 240, .glyphs = {{1, 9}}}, {.font = 8, .height = 240, .glyphs = {{0, 9}}}}),
                              Place(1, 5, 1.0, 0, 0), Place(2, 6, 1.0, 0, 0)})
                           .Show();
    using Tavro::GlyphDrawing;
    const struct {
        bool folders;
        GlyphDrawing glyphs;
    } cases[] = {{true, GlyphDrawing::WhileConverting},
                 {false, GlyphDrawing::WhileConverting},
                 {true, GlyphDrawing::WhenWritten},
                 {false, GlyphDrawing::WhenWritten}};
    for (const auto& [folders, glyphs] : cases) {
        SCOPED_TRACE(std::string(folders ? "folders" : "no folders") +
                     (glyphs == GlyphDrawing::WhenWritten ? ", drawn when written" : ""));
        Tavro::Tuning tuning;
        tuning.font.createFolderForFontInLib = folders;
        tuning.font.folderNameForFontInLib = "Type";
        const Document d(movie, tuning, glyphs);
        // Glyph 2 is made though no text uses it, and font 8's glyph becomes one "Bad glyph" for
        // both uses. Neither the folder setting nor the drawing time changes the names or their
        // order.
        EXPECT_EQ(d.SymbolNames(), (std::vector<std::string>{"Glyph 0", "Glyph 1", "Glyph 2", "Bad glyph"}));
        EXPECT_EQ(d.messages.Texts("warning"), std::vector<std::string>{"Font 8 doesn't have glyph table."});
        // With folders, the path is folderNameForFontInLib, then "Font" and the font id.
        EXPECT_EQ(Document::FolderOf(*d.Symbol("Glyph 2")), folders ? "Type/Font 7" : "");
        EXPECT_EQ(Document::FolderOf(*d.Symbol("Bad glyph")), folders ? "Type/Font 8" : "");
        const Fla::CPicLayerList& placeholder = d.Symbol("Bad glyph")->m_Timeline.GetLayers();
        ASSERT_EQ(placeholder.GetSize(), 1u);
        EXPECT_EQ(placeholder[0]->m_Name, "Layer 1");
        EXPECT_EQ(placeholder[0]->GetFrameCount(), 1u);
        // Outlines of DefineFont3 are drawn at twenty times the size of DefineFont2's.
        EXPECT_DOUBLE_EQ(d.Symbol("Glyph 1")->m_Timeline.GetLayers()[0]->GetFrame(0)->m_Matrix.m_ScaleX, 0.05);
    }
}

// A saved document draws the glyphs that need nothing of the conversion from the
// movie's outlines as it writes them, and gives the bytes and the warnings of a document
// whose glyphs were all drawn while converting: fonts of each kind, finer outlines, a
// layer name of the user's, and outlines filled with a style they lack, which only the
// conversion can report. So at every document version: one below authoring 8 is also
// searched for the filters it leaves out, which a glyph never holds, and the glyphs
// are not drawn for that search.
TEST(Fonts, GlyphsDrawnAsTheDocumentIsWrittenGiveTheSameDocument)
{
    // Fixes SOURCE_DATE_EPOCH for every save in the loop, so the byte comparison does not depend
    // on the clock.
    const ScopedEnv clock("SOURCE_DATE_EPOCH", "1000000000");
    Tavro::Tuning tuning;
    tuning.shape.compoundShapeLayerName = "Outline";
    for (const std::uint8_t swfVersion : {6, 7, 8, 9}) {
        SCOPED_TRACE("movie of version " + std::to_string(swfVersion));
        // DefineFont3 asks for a document of version 8: below it, that font is a
        // DefineFont2 of coarse outlines.
        const std::uint16_t fineCode = swfVersion >= 8 ? 75 : 48;
        const auto movie = Movie({Font2(1, "Verdana", kAbc), Font2(2, "Fine", kAbc, kWideCodes, fineCode), Font1(3, 2),
                                  Font2(4, "Odd", kAbc, kWideCodes, 48, 2),
                                  Text(5, {{.font = 1, .height = 240, .glyphs = {{0, 9}, {2, 9}}},
                                           {.font = 2, .height = 240, .glyphs = {{1, 9}}},
                                           {.font = 3, .height = 240, .glyphs = {{0, 9}, {1, 9}}},
                                           {.font = 4, .height = 240, .glyphs = {{0, 9}}}}),
                                  Place(1, 5, 1.0, 0, 0)},
                                 swfVersion)
                               .Show();
        const Document drawn(movie, tuning);
        // Glyph symbols: 3 for Verdana, 3 for Fine, 2 for the DefineFont and 3 for Odd.
        ASSERT_EQ(drawn.SymbolNames().size(), 3u + 3 + 2 + 3);
        // The document version is five below the movie's: a version 8 movie gives version 3.
        EXPECT_EQ(static_cast<int>(drawn.version) + 5, swfVersion);
        CMemoryStream expected;
        // Saved at the chosen version, these bytes are what the file written by ConvertSwfToFla
        // must match.
        ASSERT_TRUE(drawn.fla->Save(&expected, drawn.version)) << drawn.fla->GetSaveError();

        const Document later(movie, tuning, Tavro::GlyphDrawing::WhenWritten);
        std::vector<std::string> undrawn;
        for (const auto& symbol : later.fla->m_Symbols)
            if (!symbol->m_Timeline.IsDrawn())
                undrawn.push_back(symbol->m_Entry.m_Name);
        EXPECT_EQ(undrawn.size(), 3u + 3 + 2) << "the glyphs of every font but the odd one wait for the save";

        const testing_support::TempDir dir;
        CRecordingInterface messages;
        const auto read = movie.Read();
        ASSERT_TRUE(ConvertSwfToFla(read->swf.get(), dir.Path().c_str(), "t.fla", tuning, &messages)) << messages.All();
        // The file matches, byte for byte, the document whose glyphs were all drawn while
        // converting.
        EXPECT_EQ(testing_support::ReadBytes(dir / "t.fla"), expected.m_Buffer);
        EXPECT_EQ(messages.Texts("warning"), drawn.messages.Texts("warning"));
        EXPECT_EQ(messages.Texts("warning").size(), 3u) << "one for each glyph of the odd font";
    }
}

// Fields name their font and keep their characters, and so do static texts in text
// form: only a text drawn as shapes needs glyph symbols, and only of its own fonts. A
// font without outlines that no text draws needs no placeholder and no warning.
TEST(Fonts, OnlyTextsDrawnAsShapesMakeGlyphSymbols)
{
    Edit verdana;
    verdana.text = "abc";
    verdana.font = 3;
    Edit outlineless;
    outlineless.text = "b";
    outlineless.font = 8;
    // Font 8 has no outlines and only a field uses it. Font 7 serves the static text's glyphs 0
    // and 2.
    const auto movie = Movie({Font2(3, "Verdana", kAbc), Font1(8, 0), Font2(7, "Arial", kAbc), EditText(1, verdana),
                              EditText(2, outlineless), Text(5, {{.font = 7, .height = 240, .glyphs = {{0, 9}, {2, 9}}}}),
                              Place(1, 1, 1.0, 0, 0), Place(2, 2, 1.0, 0, 0), Place(3, 5, 1.0, 0, 0)})
                           .Show();
    // Only mode 1 draws the static text as shapes. It then makes all three glyph symbols of font
    // 7, not just the two the text uses.
    const struct {
        std::uint8_t staticTextMode;
        std::vector<std::string> symbols;
    } cases[] = {
        {0, {}},
        {1, {"Glyph 0", "Glyph 1", "Glyph 2"}},
        {2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("staticTextMode " + std::to_string(c.staticTextMode));
        Tavro::Tuning tuning;
        tuning.text.staticTextMode = c.staticTextMode;
        const Document d(movie, tuning);
        EXPECT_EQ(d.SymbolNames(), c.symbols);
        for (const std::string& glyph : c.symbols)
            EXPECT_EQ(Document::FolderOf(*d.Symbol(glyph)), "Fonts/Font 7") << glyph;
        // No warning arises, not even for font 8's missing outlines.
        EXPECT_EQ(d.messages.Texts("warning"), std::vector<std::string>{}) << d.messages.All();
        const auto fields = d.Fields();
        // At least the two edit fields remain. A mode that keeps the static text as a field adds a
        // third.
        ASSERT_GE(fields.size(), 2u);
        EXPECT_EQ(Runs(*fields[0]), std::vector<std::string>{"abc|Verdana/240/0.0.0.255/a0/p0,0,0,0"});
    }
}

TEST(StaticText, TransformedPlacedAgainAndUnplacedTextsGetSymbols)
{
    // Text 5 carries its own matrix of scale 2. Text 6 is placed, removed and placed again in the
    // second frame. Text 7 is placed once without a transform, and text 8 is never placed.
    const auto movie = Movie({Font2(1, "Verdana", kAbc), Text(5, {{.font = 1, .height = 240, .glyphs = {{0, 9}}}}, 2.0),
                              Text(6, {{.font = 1, .height = 240, .glyphs = {{1, 9}}}}),
                              Text(7, {{.font = 1, .height = 240, .glyphs = {{2, 9}}}}),
                              Text(8, {{.font = 1, .height = 240, .glyphs = {{0, 9}}}}), Place(1, 5, 1.0, 100, 0),
                              Place(2, 6, 1.5, 0, 0, "scaled"), Place(3, 7, 1.0, 0, 0)})
                           .Show()
                           .Remove(2)
                           .Tag(26, Place(2, 6, 1.5, 50, 0, "scaled").body)
                           .Show();
    for (const bool toLibrary : {false, true}) {
        SCOPED_TRACE(toLibrary ? "textToLibrary" : "straight where it can");
        Tavro::Tuning tuning;
        tuning.text.staticTextMode = 0;
        tuning.text.textToLibrary = toLibrary;
        const Document d(movie, tuning);
        std::vector<std::string> texts;
        for (const std::string& name : d.SymbolNames())
            if (name.rfind("Text ", 0) == 0)
                texts.push_back(name);
        // Text 7 becomes a symbol only with textToLibrary, between Text 6 and Text 8 in library
        // order.
        std::vector<std::string> expected = {"Text 5", "Text 5 - without matrix", "Text 6", "Text 8"};
        if (toLibrary)
            expected.insert(expected.begin() + 3, "Text 7");
        EXPECT_EQ(texts, expected);
        // The text that is never placed still becomes a symbol, in the "Texts" folder.
        EXPECT_EQ(Document::FolderOf(*d.Symbol("Text 8")), "Texts");

        // Text 5 becomes a movie clip holding one instance of "Text 5 - without matrix" scaled by
        // the text's own matrix, and that inner symbol holds the field.
        const Fla::CSymbol& outer = *d.Symbol("Text 5");
        EXPECT_EQ(outer.m_Entry.m_SymbolType, Fla::CDocumentPage::MovieClip);
        const auto inner = d.Placed<Fla::CPicSprite>(outer.m_Timeline);
        ASSERT_EQ(inner.size(), 1u);
        EXPECT_EQ(inner[0]->m_Symbol, &d.Symbol("Text 5 - without matrix")->m_Resource);
        EXPECT_DOUBLE_EQ(inner[0]->m_Matrix.m_ScaleX, 2.0) << "the text's own matrix";
        EXPECT_EQ(d.Placed<Fla::CPicText>(d.Symbol("Text 5 - without matrix")->m_Timeline).size(), 1u);

        std::size_t instancesOf6 = 0;
        for (const Fla::CPicSprite* sprite : d.Placed<Fla::CPicSprite>(d.Main())) {
            if (sprite->m_Symbol == &d.Symbol("Text 6")->m_Resource) {
                ++instancesOf6;
                EXPECT_EQ(sprite->m_InstanceName, "scaled");
                EXPECT_DOUBLE_EQ(sprite->m_Matrix.m_ScaleX, 1.5);
            }
        }
        EXPECT_EQ(instancesOf6, 2u) << "one symbol, placed twice";
        // Text 7 stays a field on the main timeline unless textToLibrary moves it into the
        // library.
        EXPECT_EQ(d.Placed<Fla::CPicText>(d.Main()).size(), toLibrary ? 0u : 1u);
    }
}

namespace {

// The characters of the static text fields that the first frame of `layers` shows,
// bottom layer first and into the symbols placed there, as the player's text snapshot
// lists them: glyphs only, without line breaks.
void Snapshot(const Document& d, const Fla::CPicLayerList& layers, std::string& out, int depth = 0)
{
    // Stops recursion at 16 symbol levels. ASSERT_ in a void function returns only from this call.
    ASSERT_LT(depth, 16);
    // The conversion lists a timeline's layers by ascending depth.
    for (std::size_t i = 0; i < layers.GetSize(); ++i) {
        // A layer with no frames shows nothing.
        if (layers[i]->GetFrameCount() == 0)
            continue;
        const Fla::CPlaceObjectList& placed = layers[i]->GetFrame(0)->m_Placements;
        for (std::size_t p = 0; p < placed.GetSize(); ++p) {
            if (const auto* field = dynamic_cast<const Fla::CPicText*>(placed[p])) {
                for (std::size_t r = 0; r < field->m_Pieces.GetSize(); ++r)
                    for (char c : field->m_Pieces[r]->m_Text)
                        if (c != '\r' && c != '\n')
                            out += c;
            } else if (const auto* instance = dynamic_cast<const Fla::CPlaceSymbol*>(placed[p])) {
                // Finds the placed symbol by its resource address and reads its first frame in
                // turn, so texts inside a symbol land at the depth of its instance.
                for (const auto& symbol : d.fla->m_Symbols)
                    if (&symbol->m_Resource == instance->m_Symbol)
                        Snapshot(d, symbol->m_Timeline.GetLayers(), out, depth + 1);
            }
        }
    }
}

// TextSnapshot.findText over ASCII text: the first place from `from` where `what`
// stands, or -1.
long FindText(const std::string& text, long from, const std::string& what, bool caseSensitive)
{
    // An empty search, a negative start, or a start at or past the end gives -1.
    if (what.empty() || from < 0 || static_cast<std::size_t>(from) >= text.size())
        return -1;
    // Case folding uses tolower on unsigned bytes, so FindText("Hello", 0, "LL", false) gives 2.
    const auto fold = [&](char c) { return caseSensitive ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    // The search stops once the rest of the text is shorter than `what`.
    for (std::size_t at = static_cast<std::size_t>(from); at + what.size() <= text.size(); ++at)
        if (std::equal(what.begin(), what.end(), text.begin() + static_cast<std::ptrdiff_t>(at),
                       [&](char a, char b) { return fold(a) == fold(b); }))
            return static_cast<long>(at);
    return -1;
}

} // namespace

// The player's traces of two movies tell what their text snapshots hold: the static
// texts' characters in depth order. The fields made from those texts read the same.
TEST(StaticText, FieldsReadAsThePlayersTextSnapshot)
{
    Tavro::Tuning tuning;
    tuning.text.staticTextMode = 0;
    const auto dir = testing_support::CorpusDir() / "ruffle-avm1";
    const auto snapshotOf = [&](const char* name) {
        const Document d(std::make_unique<testing_support::ReadMovie>(testing_support::ReadBytes(dir / name / "test.swf")),
                         tuning);
        std::string snapshot;
        Snapshot(d, d.Main().GetLayers(), snapshot);
        return snapshot;
    };

    // This movie traces its snapshot as it stands.
    std::string order = ReadTrace(dir / "textsnapshot_text_order" / "output.txt");
    // Trailing line breaks of the trace file are not part of the snapshot.
    order.erase(order.find_last_not_of("\r\n") + 1);
    EXPECT_EQ(snapshotOf("textsnapshot_text_order"), order);

    // This one traces the count of characters and where findText finds strings.
    const std::string snapshot = snapshotOf("textsnapshot_findtext");
    const std::string trace = ReadTrace(dir / "textsnapshot_findtext" / "output.txt");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(trace, m, std::regex(R"(getCount\(\): (\d+) \[number\])")));
    // getCount is the number of characters in the snapshot.
    EXPECT_EQ(std::to_string(snapshot.size()), m[1].str());
    // Each matching line gives the start, the search string, the case sensitivity and the player's
    // answer.
    const std::regex call(R"re(findText\((-?\d+), "([A-Za-z]*)", (true|false)\): (-?\d+) \[number\])re");
    std::size_t calls = 0;
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), call); it != std::sregex_iterator(); ++it, ++calls)
        EXPECT_EQ(FindText(snapshot, std::stol((*it)[1].str()), (*it)[2].str(), (*it)[3].str() == "true"),
                  std::stol((*it)[4].str()))
            << (*it)[0].str();
    // Guards against a pattern that silently matches too few calls.
    EXPECT_GE(calls, 10u);
}

namespace {

// What the reader sees, one item a line: tags with their attributes, and text.
std::string Tokens(const std::string& html)
{
    Html::CHtmlReader reader(html);
    std::string out;
    // Text items are quoted. Tags are written back as <name attr=value>, closing tags as </name>,
    // and an attribute without a value shows only its name.
    while (reader.Read()) {
        if (reader.IsText()) {
            out += "\"" + reader.GetText() + "\"";
            continue;
        }
        out += (reader.IsClosing() ? "</" : "<") + reader.GetTagName();
        while (reader.ReadAttr())
            out += " " + reader.GetAttrName() + (reader.HasValue() ? "=" + reader.GetAttrValue() : "");
        out += ">";
    }
    return out;
}

} // namespace

TEST(HtmlReader, ReadsTagsAttributesAndTextOfTheFieldsDialect)
{
    // Per the table: quotes are stripped from values and entities decoded inside them. &nbsp;
    // becomes its UTF-8 character, while the unknown &copy; and the unterminated &amp stay as
    // written. A '<' followed by a space or '>' is text, and "</>" is text too. A '>' ends a tag
    // even inside a quoted value, so href="x>y" stops at x. Spaces around '=' and before '>' are
    // dropped, and <br/> reads as <br>.
    const struct {
        const char* html;
        const char* tokens;
    } cases[] = {
        {"<FONT FACE=\"Noto Sans\" SIZE='+2'>a</FONT>", "<FONT FACE=Noto Sans SIZE=+2>\"a\"</FONT>"},
        {"&lt;&amp;&amp;&copy;&nbsp;&amp", "\"<&&&copy;\xC2\xA0&amp\""},
        {"<>a<b>", "\"<>a\"<b>"},
        {"a < b", "\"a \"\"< b\""},
        {"<br/>x<p align = center checked>", "<br>\"x\"<p align=center checked>"},
        {"<a href=\"x>y\">", "<a href=x>\"y\">\""},
        {"<a title=\"&quot;q&quot;\" href=u v='w", "<a title=\"q\" href=u v=w>"},
        {"</>t</b >", "\"</>t\"</b>"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tokens(c.html), c.tokens) << c.html;
}

TEST(HtmlReader, AttributeValuesConvertAsThePlayerReadsThem)
{
    // Sizes are twips from points, absolute or relative to 240: "12" gives 240, "+2" 280 and "-3"
    // 180. Colours are read as hex digits with or without '#': "12" gives 0x000012, "#8000"
    // 0x008000, and a non-hex digit gives 0. The overlong number saturates PayloadToS32 at
    // INT64_MAX.
    const struct {
        const char* value;
        std::int64_t size;   // from a current size of 240
        std::uint32_t rgb;
        std::int64_t number;
    } cases[] = {
        {"12", 240, 0x000012, 12},   // "12" is 12 points, and a colour of one pair
        {"+2", 280, 0, 2},   // one hex digit is no colour
        {"-3", 180, 0, -3},
        {"0", 240, 0x000000, 0},
        {"", 240, 0, 0},
        {"#FF8000", 240, 0xFF8000, 0},
        {"#8000", 240, 0x008000, 0},
        {"#0g0000", 240, 0, 0},
        {"  7px", 380, 0, 7},
        {"99999999999999999999999", (1LL << 40) * 20, 0x999999, INT64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Html::PayloadToSize(c.value, 240), c.size);
        EXPECT_EQ(Html::PayloadToRgb(c.value), c.rgb);
        EXPECT_EQ(Html::PayloadToS32(c.value), c.number);
    }
    // Both letter cases are accepted, and a non-hex character gives -1.
    EXPECT_EQ(Html::HexPairToInt('a', 'F'), 0xAF);
    EXPECT_EQ(Html::HexPairToInt('0', 'x'), -1);
}

// Hostile texts end, with every character accounted for as text or tag.
TEST(HtmlReader, MalformedTextsEndWithoutLosingCharacters)
{
    // One MiB of a single character, to test ends that never come.
    const std::string huge(1 << 20, 'v');
    // `items` counts everything Read returns, tags and texts alike. `faults` is the bit set
    // GetFaults must report. An unterminated quoted value reads as one item with three faults, and
    // 100000 '<' read as a single text item.
    const struct {
        std::string html;
        std::size_t items;
        std::uint8_t faults;
    } cases[] = {
        {"<font face=\"" + huge, 1, Html::kTagWithoutEnd | Html::kOpenQuote | Html::kLeftOpen},
        {"<p " + huge + ">x", 2, Html::kLeftOpen},
        {std::string(100000, '<'), 1, Html::kTagWithoutEnd},
        {std::string(100000, '&'), 1, Html::kUnknownEntity},
        {"<>" + std::string(100000, '>'), 1, Html::kStrayLess},
        {"</font></P>x", 3, Html::kCloseWithoutOpen},
        {"<p>a</p><p>b<br>c<u>d", 9, Html::kLeftOpen},
        {"<TextFormat indent='5'><b>a &amp; &lt;b&gt;</b><br/></textformat>", 6, 0},
    };
    for (const auto& c : cases) {
        Html::CHtmlReader reader(c.html);
        std::size_t items = 0;
        std::size_t attributes = 0;
        while (reader.Read()) {
            ++items;
            while (reader.ReadAttr())
                ++attributes;
        }
        EXPECT_EQ(items, c.items) << c.html.substr(0, 20);
        // No case holds more than one attribute. The p tag's long run of 'v' reads as one
        // attribute name.
        EXPECT_LE(attributes, 1u);
        EXPECT_EQ(reader.GetFaults(), c.faults) << c.html.substr(0, 20);
    }
}

namespace {

// Only ASCII capitals change. Other bytes, UTF-8 included, pass through.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Doubles the backslash first, so a literal "\r" in the text stays distinct from an escaped
// carriage return.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\\' ? "\\\\" : c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    return out;
}

// What the reader finds, in the lines of judges/html_items.py.
std::string Items(const std::string& html)
{
    Html::CHtmlReader reader(html);
    std::vector<std::string> items;
    while (reader.Read()) {
        if (reader.IsText()) {
            // Consecutive text items merge into one line, since the reader may split text the
            // judge gives as one piece, as with "a " and "< b".
            if (!items.empty() && items.back().rfind("text ", 0) == 0)
                items.back() += Escaped(reader.GetText());
            else
                items.push_back("text " + Escaped(reader.GetText()));
        } else if (reader.IsClosing()) {
            // Tag and attribute names are lowercased before comparison.
            items.push_back("end " + Lower(reader.GetTagName()));
        } else {
            std::string item = "start " + Lower(reader.GetTagName());
            while (reader.ReadAttr())
                item += " " + Lower(reader.GetAttrName()) + "=" + Escaped(reader.GetAttrValue());
            items.push_back(item);
        }
    }
    std::string out;
    for (const std::string& item : items)
        out += item + "\n";
    // "--" ends each text's block, and the test splits the judge's output at these markers.
    return out + "--\n";
}

void CollectHtml(const CTagsItem* tags, int version, std::set<std::string>& texts)
{
    // Recurses into each sprite's own tag list, so fields defined inside sprites count too.
    for (int i = 0; tags && i < tags->GetSize(); ++i) {
        const CSWFObject* tag = tags->GetItem(i);
        if (const auto* sprite = dyn_cast<const CDefineSpriteTag>(tag))
            CollectHtml(sprite->m_Tags.get(), version, texts);
        const auto* edit = dyn_cast<const CDefineEditTextTag>(tag);
        // Only HTML fields with a non-empty initial text are kept, decoded by the movie's version.
        // The set drops duplicates and sorts them.
        if (edit && edit->m_HTML && edit->m_InitialText && !edit->m_InitialText->GetStr().empty())
            texts.insert(Str::DecodeMovieText(edit->m_InitialText->GetStr(), version));
    }
}

} // namespace

// The initial texts of the corpus's HTML fields read to the same tags, attributes and
// text as Python's html.parser reads them, and none of them counts as malformed.
TEST(HtmlReader, AgreesWithPythonsHtmlParserOnTheCorpusTexts)
{
    std::set<std::string> texts;
    for (const auto& movie : testing_support::CorpusMovies()) {
        testing_support::ReadMovie read(testing_support::ReadBytes(movie));
        // Movies that fail to read are skipped.
        if (read.ok)
            CollectHtml(read.swf->m_Tags.get(), read.swf->m_Header->m_Version, texts);
    }
    // The corpus must supply at least 15 distinct HTML texts for the comparison to mean much.
    ASSERT_GE(texts.size(), 15u);
    std::string input;
    std::vector<std::string> ours;
    for (const std::string& text : texts) {
        // The texts reach the judge on standard input, each ended by a NUL byte.
        input += text + '\0';
        ours.push_back(Items(text));
    }
    const auto judge = testing_support::SourceDir() / "flaer" / "tests" / "judges" / "html_items.py";
    const auto result = testing_support::RunCommand({testing_support::SystemPython(), judge.string()}, input);
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> theirs;
    std::size_t start = 0;
    // Splits the judge's output at each "--\n", keeping the marker so blocks compare equal to
    // Items' output.
    for (std::size_t end; (end = result.out.find("--\n", start)) != std::string::npos; start = end + 3)
        theirs.push_back(result.out.substr(start, end + 3 - start));
    ASSERT_EQ(theirs.size(), ours.size());
    std::size_t i = 0;
    // Iterating the same set again gives the same order, so ours[i] and theirs[i] belong to this
    // text.
    for (const std::string& text : texts) {
        EXPECT_EQ(ours[i], theirs[i]) << text;
        ++i;
        // The tool's own texts are well formed: no warning for them.
        Html::CHtmlReader reader(text);
        while (reader.Read())
            ;
        // DescribeFaults of an empty fault set is "", so any fault in these texts shows up as its
        // description.
        EXPECT_EQ(Html::DescribeFaults(reader.GetFaults()), "") << text;
    }
}
