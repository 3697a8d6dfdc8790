/*
 * Assembles a line-oriented text of SWF actions into action record bytes: Tokenize splits the text
 * into tokens that carry line numbers, and Assembler reads them statement by statement, appending
 * each record to m_Out. Branch offsets, body sizes, try block sizes and skip counts that name
 * labels are stored as fixups and patched once every statement has been read, first the byte
 * distances and then the skip counts, which need the record starts that FrameRecords finds. The
 * result holds the bytes and, for each named label, its byte offset and record index.
 * AssembleActions and MakeScriptMovie wrap these bytes as a parsed action list or as a one-frame
 * movie.
 */
#include "testing/helpers/PcodeAssembler.h"

#include "LowCore/actions/ActionTable.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/core/TagTable.h"
#include "testing/helpers/SwfTestSupport.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace testing_support {

// The line number goes both into the message text and into m_Line, so callers can read it without
// parsing the message.
PcodeError::PcodeError(int line, const std::string& message)
    : std::runtime_error("p-code line " + std::to_string(line) + ": " + message), m_Line(line)
{
}

namespace {

// Punct covers the single characters ;:,{}()=-+ and the pair ->; End is always the last token.
enum class Tok { Ident, Number, String, Punct, Newline, End };

struct Token {
    Tok kind;
    std::string text;
    int line;
};

bool IsHexText(const std::string& t)
{
    // An optional sign is skipped, so "-0x1F" and "0x" both count as hex, while "0" and "x1" do
    // not.
    const size_t at = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    return t.size() > at + 1 && t[at] == '0' && (t[at + 1] == 'x' || t[at + 1] == 'X');
}

int HexDigit(char c)
{
    // Returns -1 for any character that is not a hex digit, and every caller checks for it.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::vector<Token> Tokenize(const std::string& text)
{
    std::vector<Token> out;
    int line = 1;
    size_t i = 0;
    const size_t n = text.size();
    // Reading past the end yields '\0', so one- and two-character lookahead never leaves the text.
    auto at = [&](size_t k) { return k < n ? text[k] : '\0'; };
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    // Letters, digits, '_', '$' and '.' all continue a word, so a dotted name stays one identifier
    // and "1.5" stays one number.
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.'; };
    while (i < n) {
        const char c = text[i];
        if (c == '\n') {
            // Newlines become tokens because they end statements; the line counter advances after
            // the token takes its number.
            out.push_back({Tok::Newline, "\n", line++});
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '/' && at(i + 1) == '/') {
            while (i < n && text[i] != '\n')
                ++i;
        } else if (c == '"') {
            // A string must close on its own line; a backslash takes one of n, t, r, 0, backslash,
            // quote or x, and \x41 yields the single byte 0x41 from exactly two hex digits.
            std::string s;
            ++i;
            for (;;) {
                if (i >= n || text[i] == '\n')
                    throw PcodeError(line, "string without its closing quote");
                char d = text[i++];
                if (d == '"')
                    break;
                if (d == '\\') {
                    const char e = at(i++);
                    switch (e) {
                    case 'n': d = '\n'; break;
                    case 't': d = '\t'; break;
                    case 'r': d = '\r'; break;
                    case '0': d = '\0'; break;
                    case '\\': d = '\\'; break;
                    case '"': d = '"'; break;
                    case 'x': {
                        const int hi = HexDigit(at(i)), lo = HexDigit(at(i + 1));
                        if (hi < 0 || lo < 0)
                            throw PcodeError(line, "\\x needs two hex digits");
                        d = static_cast<char>(hi * 16 + lo);
                        i += 2;
                        break;
                    }
                    default:
                        throw PcodeError(line, std::string("unknown escape \\") + e);
                    }
                }
                s += d;
            }
            out.push_back({Tok::String, s, line});
        } else if (digit(c) || ((c == '-' || c == '+' || c == '.') && (digit(at(i + 1)) || at(i + 1) == '.'))) {
            // A number starts with a digit, or with a sign or dot followed by a digit or dot, so
            // "-5" is one number while "- 5" and "-Infinity" begin with a '-' punct token.
            const size_t start = i++;
            while (i < n) {
                const char d = text[i];
                const char before = text[i - 1];
                // Hex digits, a trailing f and an exponent ride on the word rule; a sign is taken
                // only right after e or E in a number not yet seen as hex, so "1e-5" is one token
                // and "0x1e-5" stops at the minus.
                if (word(d) && d != '$')
                    ++i;
                else if ((d == '+' || d == '-') && (before == 'e' || before == 'E')
                         && !IsHexText(text.substr(start, i - start)))
                    ++i;
                else
                    break;
            }
            out.push_back({Tok::Number, text.substr(start, i - start), line});
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
            // Identifiers start with a letter, '_' or '$'; numbers were tried first, so nothing
            // starting with a digit gets here.
            const size_t start = i;
            while (i < n && word(text[i]))
                ++i;
            out.push_back({Tok::Ident, text.substr(start, i - start), line});
        } else if (c == '-' && at(i + 1) == '>') {
            // Checked before the single-character punctuation, so "->" is never split into '-' and
            // '>'.
            out.push_back({Tok::Punct, "->", line});
            i += 2;
        } else if (std::strchr(";:,{}()=-+", c) != nullptr) {
            // Any other character stops tokenizing with an error naming its line.
            out.push_back({Tok::Punct, std::string(1, c), line});
            ++i;
        } else {
            throw PcodeError(line, std::string("unexpected character '") + c + "'");
        }
    }
    // The End token takes the last line number, so errors at the end of input still name a line.
    out.push_back({Tok::End, "", line});
    return out;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The actions without operands, by their names in any case, and the other names
// listings give them.
const std::map<std::string, std::uint8_t>& PlainActions()
{
    // Built once on first use from every table action below kFirstWithBody, plus Call, which has a
    // code of the body range yet no operands; two aliases are then added to the table under their
    // listing names.
    static const std::map<std::string, std::uint8_t> table = [] {
        std::map<std::string, std::uint8_t> t;
        for (const ActionInfo& info : GetActionTable())
            if (info.code < SwfAction::kFirstWithBody || info.code == SwfAction::Call)
                t[Lower(info.name)] = info.code;
        t["previousframe"] = SwfAction::PrevFrame;
        t["random"] = SwfAction::RandomNumber;
        return t;
    }();
    return table;
}

// Holds the tokens and the read position, and builds output, labels and fixups as statements are
// read; Run is meant to be called once.
class Assembler {
public:
    explicit Assembler(std::vector<Token> tokens) : m_Tokens(std::move(tokens)) {}

    PcodeScript Run(bool appendEnd)
    {
        // Top-level statements stop at End and fail on a stray '}'.
        Statements(false);
        // A label defined at the end of the text holds the size before End is appended, so it
        // points at the End record.
        if (appendEnd)
            m_Out.push_back(SwfAction::End);
        // Distances are patched before the record walk, and skip counts after it, since a skip
        // count is the difference of two record indexes.
        ResolveDistances();
        const auto starts = FrameRecords();
        ResolveSkipCounts(starts);
        PcodeScript script;
        script.bytes = m_Out;
        for (const auto& [name, offset] : m_Labels) {
            // Names starting with '#' are the labels NewLabel made for block ends, and they stay
            // out of the result.
            if (name[0] == '#')
                continue;
            script.labelOffsets[name] = offset;
            const auto it = starts.find(offset);
            // A label whose offset is not the start of a record, as raw bytes can cause, gets
            // index -1.
            script.labelIndexes[name] = it == starts.end() ? -1 : it->second;
        }
        return script;
    }

private:
    // A field patched once every label is known: the distance from `fromLabel` (or
    // `fromOffset`) to `to`, or, for skip counts, the number of records between them.
    struct Fixup {
        // Offset of the field to patch: two bytes for distances, one byte for skip counts.
        size_t at;
        // Skip count fixups are resolved by ResolveSkipCounts and ignored by ResolveDistances.
        bool skipCount;
        // Signed distances may point backwards, within -32768 to 32767; unsigned ones must be 0 to
        // 65535.
        bool isSigned;
        // When empty, the distance is measured from fromOffset instead of from this label.
        std::string fromLabel;
        size_t fromOffset;
        std::string to;
        // Line reported if the label is undefined or the distance does not fit.
        int line;
    };

    // Tokens.
    const Token& Peek(size_t ahead = 0) const
    {
        // Reads past the end clamp to the End token, so lookahead needs no bounds check.
        return m_Tokens[std::min(m_Pos + ahead, m_Tokens.size() - 1)];
    }
    Token Next()
    {
        Token t = Peek();
        // The position never moves past End, so reading at the end keeps returning End.
        if (m_Pos < m_Tokens.size() - 1)
            ++m_Pos;
        return t;
    }
    static bool Is(const Token& t, Tok kind, const char* text = nullptr)
    {
        return t.kind == kind && (text == nullptr || t.text == text);
    }
    bool IsPunct(const char* p, size_t ahead = 0) const { return Is(Peek(ahead), Tok::Punct, p); }
    bool IsWord(const char* w, size_t ahead = 0) const
    {
        // Words match in any case, so "PUSH", "Push" and "push" are the same action.
        return Peek(ahead).kind == Tok::Ident && Lower(Peek(ahead).text) == Lower(w);
    }
    // Errors report the line of the token about to be read.
    [[noreturn]] void Fail(const std::string& message) const { throw PcodeError(Peek().line, message); }
    void Expect(const char* p)
    {
        if (!IsPunct(p))
            Fail(std::string("expected '") + p + "' but found '" + Peek().text + "'");
        Next();
    }
    bool AtSeparator() const
    {
        // A statement ends at a newline, a ';', a '}' or the end of input; the '}' is left for the
        // enclosing block to consume.
        const Token& t = Peek();
        return t.kind == Tok::Newline || t.kind == Tok::End || Is(t, Tok::Punct, ";") || Is(t, Tok::Punct, "}");
    }
    void SkipNewlines()
    {
        while (Peek().kind == Tok::Newline)
            Next();
    }
    // Skips newlines only when the word follows them (for "} catch {" over lines).
    bool WordAfterNewlines(const char* w)
    {
        // The newlines are only looked past until the word is found, so a statement that does not
        // continue with the word keeps its newline as its separator.
        size_t k = 0;
        while (Peek(k).kind == Tok::Newline)
            ++k;
        if (!IsWord(w, k))
            return false;
        SkipNewlines();
        return true;
    }

    // Numbers.
    static bool ParseInteger(const std::string& text, std::int64_t& out)
    {
        // The sign is stripped before the hex test so "-0x10" parses as -16.
        std::string t = text;
        bool negative = false;
        if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
            negative = t[0] == '-';
            t = t.substr(1);
        }
        int base = 10;
        if (IsHexText(t)) {
            base = 16;
            t = t.substr(2);
        }
        std::uint64_t v = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), v, base);
        // Values above 2^40 are refused, which keeps the int64 negation in range; callers check
        // their own tighter bounds afterwards.
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || v > (1ull << 40))
            return false;
        out = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
        return true;
    }
    // Reads one number token and keeps it within [low, high]; a float such as "1.5" fails as not a
    // whole number.
    std::int64_t Integer(std::int64_t low, std::int64_t high)
    {
        const Token t = Next();
        std::int64_t v = 0;
        if (t.kind != Tok::Number || !ParseInteger(t.text, v))
            throw PcodeError(t.line, "expected a whole number but found '" + t.text + "'");
        if (v < low || v > high)
            throw PcodeError(t.line, t.text + " is out of range");
        return v;
    }
    std::int64_t KeyInteger(std::int64_t low, std::int64_t high)
    {
        // Skips the key word without checking it, since every caller has already matched it with
        // IsWord.
        Next();
        Expect("=");
        return Integer(low, high);
    }

    // Output.
    void Put8(std::uint32_t v) { m_Out.push_back(static_cast<std::uint8_t>(v)); }
    // Little-endian: 0x1234 is written as 34 12, and Put32 writes the low half first the same way.
    void Put16(std::uint32_t v)
    {
        Put8(v);
        Put8(v >> 8);
    }
    void Put32(std::uint32_t v)
    {
        Put16(v);
        Put16(v >> 16);
    }
    void PutText(const std::string& s)
    {
        m_Out.insert(m_Out.end(), s.begin(), s.end());
        Put8(0);
    }
    void PutFloat(float f)
    {
        // The float's bits are copied as they are and written little-endian.
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        Put32(bits);
    }
    void PutDouble(double d)
    {
        // The high 32 bits go first and each half is little-endian, so the double's two words
        // appear swapped against a plain little-endian layout.
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        Put32(static_cast<std::uint32_t>(bits >> 32));
        Put32(static_cast<std::uint32_t>(bits));
    }
    // Codes below kFirstWithBody have only the code byte, and 0 is returned for them, which
    // callers must not hand to EndRecord; other codes get a zero length field whose offset is
    // returned.
    size_t BeginRecord(std::uint8_t code)
    {
        Put8(code);
        if (code < SwfAction::kFirstWithBody)
            return 0;
        Put16(0);
        return m_Out.size() - 2;
    }
    // Patches the length; answers where the record ends.
    size_t EndRecord(size_t lengthAt)
    {
        // The length counts the bytes after the two-byte field; a GotoFrame record with one 16-bit
        // operand gets length 2.
        const size_t length = m_Out.size() - (lengthAt + 2);
        if (length > 0xFFFF)
            Fail("record body longer than 65535 bytes");
        m_Out[lengthAt] = static_cast<std::uint8_t>(length);
        m_Out[lengthAt + 1] = static_cast<std::uint8_t>(length >> 8);
        // The offset just past the record, which branch offsets and body sizes are measured from.
        return m_Out.size();
    }
    // Tokenized labels cannot start with '#', so these never clash with labels from the text.
    std::string NewLabel() { return "#" + std::to_string(m_AutoLabels++); }
    void DefineLabel(const std::string& name, int line)
    {
        // Duplicate labels are refused, whether both came from the text or not.
        if (!m_Labels.emplace(name, m_Out.size()).second)
            throw PcodeError(line, "label '" + name + "' defined twice");
    }
    void AddFixup(size_t at, bool isSigned, const std::string& fromLabel, size_t fromOffset, const std::string& to)
    {
        // Distance fixups only; skip count fixups are pushed by SkipCount directly.
        m_Fixups.push_back({at, false, isSigned, fromLabel, fromOffset, to, Peek().line});
    }
    void Patch16(size_t at, std::int64_t v)
    {
        // Writes the low 16 bits little-endian; negative distances wrap to two's complement, so -5
        // is written as FB FF.
        m_Out[at] = static_cast<std::uint8_t>(v);
        m_Out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }

    // A block in braces right here; answers the label at its end.
    std::string Block()
    {
        // Statements inside stop at the '}', which Expect then consumes.
        Expect("{");
        Statements(true);
        Expect("}");
        // The end label is defined after the '}', at the first byte following the block's
        // contents.
        const std::string end = NewLabel();
        DefineLabel(end, Peek().line);
        return end;
    }

    // The end of a body that follows its record: braces, "-> LABEL" or "size=N".
    void BodyEnd(size_t sizeAt, size_t recordEnd)
    {
        // In each form the size is the distance from the end of the record holding the field to
        // the end of the body, except size=N, which is written as given.
        if (IsPunct("{")) {
            AddFixup(sizeAt, false, "", recordEnd, Block());
        } else if (IsPunct("->")) {
            Next();
            AddFixup(sizeAt, false, "", recordEnd, Label());
        } else if (IsWord("size")) {
            Patch16(sizeAt, KeyInteger(0, 0xFFFF));
        } else {
            Fail("expected '{', '-> LABEL' or size=N");
        }
    }

    std::string Label()
    {
        // Any identifier is taken as a label name here; whether it is defined is checked only when
        // fixups are resolved.
        const Token t = Next();
        if (t.kind != Tok::Ident)
            throw PcodeError(t.line, "expected a label but found '" + t.text + "'");
        return t.text;
    }

    // A name: bare, quoted, or absent.
    std::string Name()
    {
        // An absent name yields an empty string, which PutText writes as a lone zero byte.
        if (Peek().kind == Tok::String || Peek().kind == Tok::Ident)
            return Next().text;
        return {};
    }

    void Statements(bool inBlock)
    {
        for (;;) {
            // Empty statements from blank lines and extra semicolons are skipped.
            while (Peek().kind == Tok::Newline || IsPunct(";"))
                Next();
            if (Peek().kind == Tok::End) {
                if (inBlock)
                    Fail("block without its closing '}'");
                return;
            }
            if (IsPunct("}")) {
                if (!inBlock)
                    Fail("'}' without a block");
                return;
            }
            // "name:" defines a label at the current output offset; the loop continues, so a
            // statement can follow on the same line as in "L1: trace".
            if (Peek().kind == Tok::Ident && IsPunct(":", 1)) {
                const Token label = Next();
                Next();
                DefineLabel(label.text, label.line);
                continue;
            }
            Instruction();
            // After an instruction the next token must end the statement, so two actions on one
            // line need a ';' between them.
            if (!AtSeparator())
                Fail("unexpected '" + Peek().text + "' after the statement");
        }
    }

    void Instruction()
    {
        const Token t = Next();
        if (t.kind != Tok::Ident)
            throw PcodeError(t.line, "expected an action but found '" + t.text + "'");
        const std::string name = Lower(t.text);
        // Operand-free names are looked up first; everything else goes to the named handlers
        // below.
        const auto plain = PlainActions().find(name);
        if (plain != PlainActions().end()) {
            const size_t at = BeginRecord(plain->second);
            // Only Call takes this path among the table entries, and it gets a length field of 0.
            if (plain->second >= SwfAction::kFirstWithBody)
                EndRecord(at);
            return;
        }
        if (name == "push")
            return Push();
        if (name == "constantpool")
            return ConstantPool();
        if (name == "gotoframe")
            return Simple(SwfAction::GotoFrame, [&] { Put16(static_cast<std::uint32_t>(Integer(0, 0xFFFF))); });
        if (name == "geturl")
            return Simple(SwfAction::GetURL, [&] {
                PutText(String());
                Expect(",");
                PutText(String());
            });
        if (name == "storeregister")
            return Simple(SwfAction::StoreRegister, [&] { Put8(static_cast<std::uint32_t>(Integer(0, 255))); });
        if (name == "settarget")
            return Simple(SwfAction::SetTarget, [&] { PutText(String()); });
        if (name == "gotolabel")
            return Simple(SwfAction::GoToLabel, [&] { PutText(String()); });
        if (name == "waitforframe")
            return Simple(SwfAction::WaitForFrame, [&] {
                Put16(static_cast<std::uint32_t>(Integer(0, 0xFFFF)));
                Expect(",");
                SkipCount();
            });
        if (name == "waitforframe2")
            return Simple(SwfAction::WaitForFrame2, [&] { SkipCount(); });
        if (name == "gotoframe2")
            return GoToFrame2();
        if (name == "geturl2")
            return GetURL2();
        if (name == "if" || name == "jump")
            return Branch(name == "if" ? SwfAction::If : SwfAction::Jump);
        if (name == "with")
            return With();
        if (name == "definefunction")
            return DefineFunction();
        if (name == "definefunction2")
            return DefineFunction2();
        if (name == "try")
            return Try();
        if (name == "action")
            return RawAction();
        if (name == "bytes")
            return RawBytes();
        throw PcodeError(t.line, "unknown action '" + t.text + "'");
    }

    // Wraps the operand writer between BeginRecord and EndRecord so the length is patched to
    // whatever the writer emits.
    template <class F>
    void Simple(std::uint8_t code, F&& operands)
    {
        const size_t at = BeginRecord(code);
        operands();
        EndRecord(at);
    }

    std::string String()
    {
        const Token t = Next();
        // Only a quoted string is accepted, so bare identifiers are rejected where text is wanted.
        if (t.kind != Tok::String)
            throw PcodeError(t.line, "expected a \"string\" but found '" + t.text + "'");
        return t.text;
    }

    void SkipCount()
    {
        // A label names the record to skip to and is patched later as an 8-bit count; a number is
        // written as the count itself, within 0 to 255.
        if (Peek().kind == Tok::Ident) {
            m_Fixups.push_back({m_Out.size(), true, false, "", 0, Next().text, Peek().line});
            Put8(0);
        } else {
            Put8(static_cast<std::uint32_t>(Integer(0, 255)));
        }
    }

    void Push()
    {
        // Values are comma-separated within one record; a bare "push" yields a record with length
        // 0.
        const size_t at = BeginRecord(SwfAction::Push);
        while (!AtSeparator()) {
            Value();
            if (!IsPunct(","))
                break;
            Next();
        }
        EndRecord(at);
    }

    void Value()
    {
        const Token t = Peek();
        // The first byte of each value is its SWF push type; a string is type 0 followed by its
        // zero-terminated text.
        if (t.kind == Tok::String) {
            Next();
            Put8(0);
            PutText(t.text);
            return;
        }
        if (t.kind == Tok::Ident && IsPunct(":", 1)) {
            const std::string prefix = Lower(Next().text);
            Next();
            return PrefixedValue(prefix);
        }
        // The tokenizer splits "-Infinity" into '-' and an identifier, so the pair is matched
        // here.
        if (IsPunct("-") && IsWord("Infinity", 1)) {
            Next();
            Next();
            Put8(6);
            PutDouble(-std::numeric_limits<double>::infinity());
            return;
        }
        if (t.kind == Tok::Ident) {
            Next();
            const std::string word = Lower(t.text);
            if (word == "null")
                return Put8(2);
            if (word == "undefined")
                return Put8(3);
            if (word == "true" || word == "false") {
                Put8(5);
                return Put8(word == "true" ? 1 : 0);
            }
            if (word == "nan" || word == "infinity") {
                Put8(6);
                return PutDouble(word == "nan" ? std::numeric_limits<double>::quiet_NaN()
                                               : std::numeric_limits<double>::infinity());
            }
            throw PcodeError(t.line, "unknown push value '" + t.text + "'");
        }
        if (t.kind != Tok::Number)
            throw PcodeError(t.line, "expected a push value but found '" + t.text + "'");
        const bool hex = IsHexText(t.text);
        const char last = t.text.back();
        // Hex is excluded because F and E are hex digits: "1.5f" becomes a float, while "0x1F"
        // stays an integer.
        if (!hex && (last == 'f' || last == 'F')) {
            Next();
            Put8(1);
            return PutFloat(ParseFloat(t.text.substr(0, t.text.size() - 1), t.line));
        }
        // A dot or exponent makes a double, as in "1.5" or "1e3"; "0x1e" stays an integer.
        if (!hex && t.text.find_first_of(".eE") != std::string::npos) {
            Next();
            Put8(6);
            return PutDouble(ParseDouble(t.text, t.line));
        }
        Put8(7);
        // Plain whole numbers become type 7 with 32 bits, and both -1 and 4294967295 are accepted
        // and written as FF FF FF FF.
        Put32(static_cast<std::uint32_t>(Integer(INT32_MIN, UINT32_MAX)));
    }

    static double ParseDouble(const std::string& text, int line)
    {
        // A leading '+' is dropped because from_chars does not accept one.
        const std::string t = (!text.empty() && text[0] == '+') ? text.substr(1) : text;
        double d = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), d);
        if (r.ec != std::errc() || r.ptr != t.data() + t.size())
            throw PcodeError(line, "not a number: '" + text + "'");
        return d;
    }
    static float ParseFloat(const std::string& text, int line)
    {
        // Same rules as ParseDouble but parsed directly as a float, so the value is not rounded
        // twice.
        const std::string t = (!text.empty() && text[0] == '+') ? text.substr(1) : text;
        float f = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), f);
        if (r.ec != std::errc() || r.ptr != t.data() + t.size())
            throw PcodeError(line, "not a number: '" + text + "'");
        return f;
    }

    void PrefixedValue(const std::string& prefix)
    {
        // The token is peeked before any branch consumes it, so the d and f branches can report
        // its line and test its kind.
        const Token t = Peek();
        // "r:" and "b:" take an 8-bit operand, as register index and boolean byte; "i:" forces the
        // 32-bit integer type even for values that would be ints anyway.
        if (prefix == "r") {
            Put8(4);
            return Put8(static_cast<std::uint32_t>(Integer(0, 255)));
        }
        if (prefix == "b") {
            Put8(5);
            return Put8(static_cast<std::uint32_t>(Integer(0, 255)));
        }
        if (prefix == "i") {
            Put8(7);
            return Put32(static_cast<std::uint32_t>(Integer(INT32_MIN, UINT32_MAX)));
        }
        if (prefix == "d" || prefix == "f") {
            Next();
            if (t.kind != Tok::Number)
                throw PcodeError(t.line, "expected a number after " + prefix + ":");
            if (prefix == "d") {
                Put8(6);
                return PutDouble(ParseDouble(t.text, t.line));
            }
            Put8(1);
            return PutFloat(ParseFloat(t.text, t.line));
        }
        // "c:" picks the 8-bit constant form below 256 and the 16-bit form above, so c:300 becomes
        // type 9 with bytes 2C 01; "c8:" and "c16:" force a width.
        if (prefix == "c" || prefix == "c8" || prefix == "c16") {
            const std::int64_t index = Integer(0, prefix == "c8" ? 255 : 0xFFFF);
            if (prefix == "c8" || (prefix == "c" && index < 256)) {
                Put8(8);
                return Put8(static_cast<std::uint32_t>(index));
            }
            Put8(9);
            return Put16(static_cast<std::uint32_t>(index));
        }
        throw PcodeError(t.line, "unknown value prefix '" + prefix + ":'");
    }

    void ConstantPool()
    {
        const size_t at = BeginRecord(SwfAction::ConstantPool);
        // The count is written as zero first and patched once the strings have been counted.
        const size_t countAt = m_Out.size();
        Put16(0);
        std::uint32_t count = 0;
        // The strings are optional, so "constantPool" alone gives a count of 0.
        while (Peek().kind == Tok::String) {
            PutText(Next().text);
            ++count;
            if (!IsPunct(","))
                break;
            Next();
        }
        if (count > 0xFFFF)
            Fail("too many constants");
        Patch16(countAt, count);
        EndRecord(at);
    }

    void GoToFrame2()
    {
        // A bias of -1 marks it absent; the options are read before the record starts, so they may
        // come in any order.
        bool play = false;
        std::int64_t bias = -1;
        std::int64_t reserved = 0;
        while (!AtSeparator()) {
            if (IsWord("play")) {
                Next();
                play = true;
            } else if (IsWord("bias")) {
                bias = KeyInteger(0, 0xFFFF);
            } else if (IsWord("reserved")) {
                reserved = KeyInteger(0, 63);
            } else {
                Fail("gotoFrame2 takes play, bias=N and reserved=N");
            }
        }
        const size_t at = BeginRecord(SwfAction::GotoFrame2);
        // Reserved goes in bits 2 to 7, bit 1 says a bias follows and bit 0 is play, so
        // "gotoFrame2 play bias=3" writes 03 then 03 00.
        Put8(static_cast<std::uint32_t>((reserved << 2) | (bias >= 0 ? 2 : 0) | (play ? 1 : 0)));
        if (bias >= 0)
            Put16(static_cast<std::uint32_t>(bias));
        EndRecord(at);
    }

    void GetURL2()
    {
        // get and post set bits 0 and 1, loadTarget 0x40 and loadVariables 0x80; flags=N replaces
        // the bits set so far, and words after it add to it.
        std::uint32_t flags = 0;
        while (!AtSeparator()) {
            if (IsWord("get")) {
                Next();
                flags |= 1;
            } else if (IsWord("post")) {
                Next();
                flags |= 2;
            } else if (IsWord("loadTarget")) {
                Next();
                flags |= 0x40;
            } else if (IsWord("loadVariables")) {
                Next();
                flags |= 0x80;
            } else if (IsWord("flags")) {
                flags = static_cast<std::uint32_t>(KeyInteger(0, 255));
            } else {
                Fail("getURL2 takes get, post, loadTarget, loadVariables or flags=N");
            }
        }
        Simple(SwfAction::GetURL2, [&] { Put8(flags); });
    }

    void Branch(std::uint8_t code)
    {
        // The offset field is written as zero and the record closed first, since offsets are
        // measured from its end.
        const size_t at = BeginRecord(code);
        const size_t field = m_Out.size();
        Put16(0);
        const size_t end = EndRecord(at);
        // A numeric operand is a raw signed offset; a label is resolved later as the distance from
        // the end of the record, so "if L" at offset 0 with L at 12 gives 12 - 5 = 7.
        if (Peek().kind == Tok::Number)
            Patch16(field, Integer(-32768, 32767));
        else
            AddFixup(field, true, "", end, Label());
    }

    void With()
    {
        const size_t at = BeginRecord(SwfAction::With);
        const size_t field = m_Out.size();
        Put16(0);
        const size_t end = EndRecord(at);
        // A bare identifier other than "size" is taken as the end label at once, with no "->";
        // braces, "->" and size=N go through BodyEnd.
        if (Peek().kind == Tok::Ident && !IsWord("size"))
            AddFixup(field, false, "", end, Label());
        else
            BodyEnd(field, end);
    }

    void DefineFunction()
    {
        const size_t at = BeginRecord(SwfAction::DefineFunction);
        // An opening '(' right away means an anonymous function, written as an empty name.
        PutText(IsPunct("(") ? std::string() : Name());
        Expect("(");
        const size_t countAt = m_Out.size();
        Put16(0);
        std::uint32_t count = 0;
        while (!IsPunct(")")) {
            if (Peek().kind != Tok::Ident && Peek().kind != Tok::String)
                Fail("expected a parameter name");
            PutText(Next().text);
            ++count;
            if (!IsPunct(","))
                break;
            Next();
        }
        Expect(")");
        // The parameter count is patched after the names, and the code size field then follows
        // them, to be set by BodyEnd.
        Patch16(countAt, count);
        const size_t sizeAt = m_Out.size();
        Put16(0);
        BodyEnd(sizeAt, EndRecord(at));
    }

    void DefineFunction2()
    {
        const size_t at = BeginRecord(SwfAction::DefineFunction2);
        PutText(IsPunct("(") ? std::string() : Name());
        Expect("(");
        std::vector<std::pair<std::uint8_t, std::string>> params;
        while (!IsPunct(")")) {
            std::uint8_t reg = 0;
            const Token& t = Peek();
            // "r3:name" puts the parameter in register 3; without the prefix the register byte is
            // 0.
            if (t.kind == Tok::Ident && IsPunct(":", 1) && t.text.size() > 1 && (t.text[0] == 'r' || t.text[0] == 'R')) {
                std::int64_t v = 0;
                if (!ParseInteger(t.text.substr(1), v) || v < 0 || v > 255)
                    Fail("bad register '" + t.text + "'");
                reg = static_cast<std::uint8_t>(v);
                Next();
                Next();
            }
            if (Peek().kind != Tok::Ident && Peek().kind != Tok::String)
                Fail("expected a parameter name");
            params.emplace_back(reg, Next().text);
            if (!IsPunct(","))
                break;
            Next();
        }
        Expect(")");
        // Each word sets one bit of the 16-bit flags, whose high byte is written first, so
        // "preloadThis preloadGlobal" gives 0x0101 and the bytes 01 01.
        static const std::pair<const char*, std::uint32_t> flagWords[] = {
            {"preloadParent", 0x8000}, {"preloadRoot", 0x4000}, {"suppressSuper", 0x2000},
            {"preloadSuper", 0x1000}, {"suppressArguments", 0x0800}, {"preloadArguments", 0x0400},
            {"suppressThis", 0x0200}, {"preloadThis", 0x0100}, {"preloadGlobal", 0x0001}};
        std::uint32_t flags = 0;
        std::int64_t registers = 0;
        // Words may come in any order and be repeated; the loop ends at the first token that is
        // none of them.
        for (;;) {
            if (IsWord("regs")) {
                registers = KeyInteger(0, 255);
                continue;
            }
            if (IsWord("reserved")) {
                // The reserved value lands in bits 1 to 7 of the low flag byte, between
                // preloadGlobal and preloadThis.
                flags |= static_cast<std::uint32_t>(KeyInteger(0, 127)) << 1;
                continue;
            }
            bool matched = false;
            for (const auto& [word, bit] : flagWords)
                if (IsWord(word)) {
                    Next();
                    flags |= bit;
                    matched = true;
                }
            if (!matched)
                break;
        }
        Put16(static_cast<std::uint32_t>(params.size()));
        Put8(static_cast<std::uint32_t>(registers));
        Put8(flags >> 8);
        Put8(flags & 0xFF);
        for (const auto& [reg, name] : params) {
            Put8(reg);
            PutText(name);
        }
        const size_t sizeAt = m_Out.size();
        Put16(0);
        BodyEnd(sizeAt, EndRecord(at));
    }

    void Try()
    {
        // What the exception is caught into.
        bool inRegister = false;
        std::uint32_t reg = 0;
        std::string name;
        // The catch target is a quoted name, r:N for a register, or a bare identifier that is not
        // a key, so in "try try=L1" the second try is read as the raw try size.
        if (Peek().kind == Tok::String) {
            name = Next().text;
        } else if (IsWord("r") && IsPunct(":", 1)) {
            Next();
            Next();
            inRegister = true;
            reg = static_cast<std::uint32_t>(Integer(0, 255));
        } else if (Peek().kind == Tok::Ident && !IsPunct("=", 1)) {
            name = Next().text;
        }
        // The record holds a flags byte, the try, catch and finally sizes, then either a register
        // byte or a zero-terminated name.
        const size_t at = BeginRecord(SwfAction::Try);
        const size_t flagsAt = m_Out.size();
        Put8(0);
        const size_t sizesAt = m_Out.size();
        Put16(0);
        Put16(0);
        Put16(0);
        if (inRegister)
            Put8(reg);
        else
            PutText(name);
        const size_t end = EndRecord(at);
        bool hasCatch = false;
        bool hasFinally = false;
        int rawFlags = -1;
        if (IsPunct("{")) {
            const std::string tryEnd = Block();
            // The try size runs from the record's end to the end of the try block, the catch size
            // from there to the end of the catch block, and the finally size from the last block
            // before it.
            AddFixup(sizesAt, false, "", end, tryEnd);
            std::string last = tryEnd;
            if (WordAfterNewlines("catch")) {
                Next();
                const std::string catchEnd = Block();
                AddFixup(sizesAt + 2, false, last, 0, catchEnd);
                last = catchEnd;
                hasCatch = true;
            }
            if (WordAfterNewlines("finally")) {
                Next();
                AddFixup(sizesAt + 4, false, last, 0, Block());
                hasFinally = true;
            }
        } else {
            // Each block starts where the one before it ends: at a label, or after
            // the raw sizes given so far.
            std::string last;
            // While only numeric sizes have appeared, base moves past each of them, so in "try=5
            // catch=L" the catch size is measured from five bytes after the record to L.
            size_t base = end;
            for (const char* key : {"try", "catch", "finally"}) {
                if (!IsWord(key))
                    continue;
                Next();
                Expect("=");
                // The keys are checked in the order try, catch, finally, so a key out of that
                // order is left unread and then fails as an unexpected token.
                const size_t field = sizesAt + (key[0] == 't' ? 0 : key[0] == 'c' ? 2 : 4);
                hasCatch = hasCatch || key[0] == 'c';
                hasFinally = hasFinally || key[0] == 'f';
                if (Peek().kind == Tok::Number) {
                    const std::int64_t size = Integer(0, 0xFFFF);
                    Patch16(field, size);
                    if (last.empty())
                        base += static_cast<size_t>(size);
                    continue;
                }
                const std::string label = Label();
                AddFixup(field, false, last, base, label);
                last = label;
            }
            if (IsWord("flags"))
                rawFlags = static_cast<int>(KeyInteger(0, 255));
        }
        // flags=N wins outright; otherwise bit 2 marks a register target, bit 1 a finally block
        // and bit 0 a catch block.
        m_Out[flagsAt] = static_cast<std::uint8_t>(
            rawFlags >= 0 ? rawFlags : (inRegister ? 4 : 0) | (hasFinally ? 2 : 0) | (hasCatch ? 1 : 0));
    }

    // Hex pairs (with or without 0x) and quoted strings, up to the end of the statement.
    void BytesUntilSeparator()
    {
        // Both "0A0B" (a number token) and "FF" (an identifier) are read as hex pairs; strings are
        // copied without a terminating zero, unlike PutText.
        while (!AtSeparator()) {
            const Token t = Next();
            if (t.kind == Tok::String) {
                m_Out.insert(m_Out.end(), t.text.begin(), t.text.end());
                continue;
            }
            std::string hex = t.text;
            if (IsHexText(hex))
                hex = hex.substr(2);
            // Odd-length digit runs are refused, so "ABC" fails rather than padding a nibble.
            if ((t.kind != Tok::Number && t.kind != Tok::Ident) || hex.empty() || hex.size() % 2 != 0)
                throw PcodeError(t.line, "expected hex bytes but found '" + t.text + "'");
            for (size_t k = 0; k < hex.size(); k += 2) {
                const int hi = HexDigit(hex[k]), lo = HexDigit(hex[k + 1]);
                if (hi < 0 || lo < 0)
                    throw PcodeError(t.line, "expected hex bytes but found '" + t.text + "'");
                Put8(static_cast<std::uint32_t>(hi * 16 + lo));
            }
        }
    }

    void RawAction()
    {
        // Any code from 0 to 255 is accepted, and the bytes that follow become the body; codes
        // below kFirstWithBody must have none.
        const auto code = static_cast<std::uint8_t>(Integer(0, 255));
        const size_t at = BeginRecord(code);
        const size_t before = m_Out.size();
        BytesUntilSeparator();
        if (code < SwfAction::kFirstWithBody && m_Out.size() != before)
            Fail("an action code below 0x80 has no body");
        if (code >= SwfAction::kFirstWithBody)
            EndRecord(at);
    }

    // The bytes are written with no record around them, so the later record walk reads them as
    // whatever records they happen to form.
    void RawBytes() { BytesUntilSeparator(); }

    size_t LabelOffset(const std::string& name, int line) const
    {
        // Undefined labels fail with the line where the fixup was made.
        const auto it = m_Labels.find(name);
        if (it == m_Labels.end())
            throw PcodeError(line, "label '" + name + "' is not defined");
        return it->second;
    }

    void ResolveDistances()
    {
        for (const auto& f : m_Fixups) {
            if (f.skipCount)
                continue;
            // Every distance fixup is measured from a label or from a fixed offset, and the result
            // must fit the field's signed or unsigned 16-bit range.
            const std::int64_t from = static_cast<std::int64_t>(f.fromLabel.empty() ? f.fromOffset : LabelOffset(f.fromLabel, f.line));
            const std::int64_t d = static_cast<std::int64_t>(LabelOffset(f.to, f.line)) - from;
            if (f.isSigned ? (d < -32768 || d > 32767) : (d < 0 || d > 0xFFFF))
                throw PcodeError(f.line, "distance " + std::to_string(d) + " to '" + f.to + "' does not fit its field");
            Patch16(f.at, d);
        }
    }

    // Where each record starts, with its index; the end of the bytes counts as a start.
    std::map<size_t, int> FrameRecords() const
    {
        // Walks the output by record: a code below 0x80 is one byte, any other code adds three
        // bytes plus its length field.
        std::map<size_t, int> starts;
        size_t pos = 0;
        int index = 0;
        while (pos < m_Out.size()) {
            starts[pos] = index++;
            size_t length = 1;
            if (m_Out[pos] >= 0x80) {
                // A truncated record header stops the walk, and the end of the bytes is then not
                // counted as a start.
                if (pos + 3 > m_Out.size())
                    return starts;
                length = 3 + (m_Out[pos + 1] | (m_Out[pos + 2] << 8));
            }
            pos += length;
        }
        // The end counts as a start only when the last record ends exactly there, so a label after
        // the final record still gets an index.
        if (pos == m_Out.size())
            starts[pos] = index;
        return starts;
    }

    void ResolveSkipCounts(const std::map<size_t, int>& starts)
    {
        for (const auto& f : m_Fixups) {
            if (!f.skipCount)
                continue;
            // The skip counts the records after the waiting record, up to the label.
            const auto from = starts.upper_bound(f.at);
            const auto to = starts.find(LabelOffset(f.to, f.line));
            // The label must sit at a record start no earlier than that record and at most 255
            // records past it.
            if (from == starts.end() || to == starts.end() || to->second < from->second
                || to->second - from->second > 255)
                throw PcodeError(f.line, "no skip count of actions reaches '" + f.to + "'");
            m_Out[f.at] = static_cast<std::uint8_t>(to->second - from->second);
        }
    }

    // Ends with the End token; m_Pos never passes it.
    std::vector<Token> m_Tokens;
    size_t m_Pos = 0;
    // Holds the bytes assembled so far; offsets in labels and fixups index into it.
    std::vector<std::uint8_t> m_Out;
    // Label name to byte offset, including the '#' labels of block ends.
    std::map<std::string, size_t> m_Labels;
    // Kept in the order the fields were written, and resolved only after all statements are read.
    std::vector<Fixup> m_Fixups;
    // Counter for the '#' labels, so each block end gets a name of its own.
    int m_AutoLabels = 0;
};

} // namespace

PcodeScript AssemblePcode(const std::string& text, bool appendEnd)
{
    // Every call builds a new Assembler, so no labels or fixups carry over between texts.
    Assembler assembler(Tokenize(text));
    return assembler.Run(appendEnd);
}

std::unique_ptr<CActionsItem> AssembleActions(const std::string& text, CSWFObject* document, bool appendEnd)
{
    const PcodeScript script = AssemblePcode(text, appendEnd);
    // The bytes are written into a stream that feeds the list's sink, the stream is rewound to
    // position 0, and the list then reads its actions back out of it.
    auto list = std::make_unique<CActionsItem>(document, kAnyStyle);
    CSWFStream s;
    s.m_Sink = list->GetSink();
    s.WriteBuf(script.bytes.data(), static_cast<unsigned long>(script.bytes.size()));
    s.SetPosition(0);
    list->ReadSWF(&s);
    return list;
}

std::vector<std::uint8_t> MakeScriptMovie(const std::string& text, std::uint8_t version)
{
    // The movie has one DoAction tag holding the assembled bytes, followed by ShowFrame with an
    // empty body.
    return MakeMovie(version, {{SwfTag::DoAction, AssemblePcode(text).bytes}, {SwfTag::ShowFrame, {}}});
}

} // namespace testing_support
