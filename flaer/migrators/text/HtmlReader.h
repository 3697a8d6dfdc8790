#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The small HTML of text fields, read item by item: tags with their attributes, and
// the runs of text between them with the six entities of the dialect decoded. It
// never fails: what does not read as a tag is text. What it had to read past is
// noted, so that the text can be reported as malformed.
namespace Html {

// What a text of HTML got wrong, as bits.
enum Fault : std::uint8_t {
    kTagWithoutEnd = 0x01,      // a tag that runs to the end of the text
    kStrayLess = 0x02,          // a '<' that opens no tag
    kUnknownEntity = 0x04,      // an '&' that starts none of the six entities
    kOpenQuote = 0x08,          // a quoted value whose quote does not close
    kCloseWithoutOpen = 0x10,   // a closing tag of the dialect with nothing open
    kLeftOpen = 0x20,           // a tag of the dialect that is never closed
};

// The faults as words, joined by ", "; empty for none.
std::string DescribeFaults(std::uint8_t faults);

class CHtmlReader {
public:
    explicit CHtmlReader(std::string source) : m_Source(std::move(source)) {}

    // The next tag or run of text; false at the end of the source.
    bool Read();
    // The next attribute of the current tag; false when none is left.
    bool ReadAttr();

    bool IsTag() const { return m_Kind == kTag; }
    bool IsText() const { return m_Kind == kText; }
    bool IsClosing() const { return m_Closing; }
    const std::string& GetTagName() const { return m_TagName; }
    const std::string& GetText() const { return m_Text; }
    const std::string& GetAttrName() const { return m_AttrName; }
    const std::string& GetAttrValue() const { return m_AttrValue; }
    bool HasValue() const { return m_HasValue; }
    // The faults met so far; once Read has answered false, those of the whole text.
    std::uint8_t GetFaults() const { return m_Faults; }

private:
    enum Kind : std::uint8_t { kNone = 0, kTag = 1, kText = 2 };

    bool ReadTag();
    void ReadText();
    // Keeps count of the paired tags of the dialect that are open.
    void Nest();

    std::string m_Source;
    std::string m_TagName;
    std::string m_AttrName;
    std::string m_AttrValue;
    std::string m_Text;
    std::size_t m_Position = 0;
    // Where the next attribute is looked for, and where the tag's attributes end.
    std::size_t m_AttrCursor = 0;
    std::size_t m_TagEnd = 0;
    Kind m_Kind = kNone;
    bool m_Closing = false;
    bool m_HasValue = false;
    std::uint8_t m_Faults = 0;
    // Open P, FONT, A, B, I and TEXTFORMAT tags, in that order.
    std::int64_t m_Open[6] = {};
};

// A SIZE value in twips: points times 20, or a change of `current` by that many when
// the value starts with a sign; `current` for an empty or zero value.
std::int64_t PayloadToSize(const std::string& value, std::int64_t current);
// A COLOR value as 0xRRGGBB from its last six hex digits (fewer give the low
// channels); 0 when a pair is not hex.
std::uint32_t PayloadToRgb(const std::string& value);
// Two hex digits as 0 to 255; -1 when either is not one.
int HexPairToInt(char high, char low);
// A decimal number with optional leading blanks and sign; 0 when there is none. Too
// large a number stops at the 64-bit range.
std::int64_t PayloadToS32(const std::string& value);
// Text with the six entities decoded; anything else that starts with '&' stays, and
// sets `unknown` when given.
std::string DecodeEntities(const std::string& text, bool* unknown = nullptr);

} // namespace Html
