// Listings of the real-world scripts, translated into the test assembler's syntax,
// assemble back to the scripts' own bytes wherever the listing says everything, and
// to the same records wherever an action says everything in a script that does not.
#include "pi_code/listing/pi_code.h"

#include "LowCore/actions/OperandActions.h"
#include "LowCore/actions/PushValues.h"
#include "LowCore/inspect/MovieScripts.h"
#include "LowCoreBase/base/Str.h"
#include "testing/helpers/ItemBytes.h"
#include "testing/helpers/PcodeAssembler.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace {

// What a listing line leaves out, so that its action cannot be assembled back from it;
// empty when the line says everything. `pool` is the size of the constant pool met
// before the action, -1 before any.
std::string Unsaid(const CAction& a, int index, int version, const CActionsItem& list, int& pool)
{
    // This check comes first, so a record kept as read is reported whatever its class or operands
    // are.
    if (a.HasOriginalBody())
        return "record kept as read (its operands did not read cleanly)";
    // These actions are reported before their operands are examined.
    if (a.GetClassID() == ID_CUnKnownAction || a.m_ActionCode == 0xAA)
        return "action code the assembler has no name for";
    // The listing shows strings decoded to wide text, so bytes that are not valid UTF-8 cannot be
    // recovered from it.
    const auto notUtf8 = [](const C0TrmStringItem& s) { return !Str::IsValidUtf8(s.GetStr()); };
    switch (a.GetClassID()) {
    case ID_CPushAction: {
        const auto& values = *static_cast<const CPushAction&>(a).m_Data;
        // The first value that leaves something unsaid decides the reason; later values are not
        // looked at.
        for (int i = 0; i < values.GetSize(); ++i) {
            const CSWFItem& v = *values.GetItem(i);
            switch (v.GetClassID()) {
            case ID_CPODouble: {
                const double d = static_cast<const CPODouble&>(v).m_Value;
                if (version <= 4)
                    return "double in a movie of version 4 or older (numbers there read as floats)";
                // A whole double such as 3.0 prints as "3", which reads back as an integer; 3.5
                // keeps its fraction and is not reported. The 1e16 limit marks where printed whole
                // doubles stop looking like plain integers.
                if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e16)
                    return "whole double (shows like an integer)";
                break;
            }
            case ID_CPOFloat:
                if (version >= 5)
                    return "float in a movie of version 5 or later (shows like a double)";
                if (!std::isfinite(static_cast<const CPOFloat&>(v).m_Value))
                    return "float NaN or Infinity";
                break;
            case ID_CPOU32:
                if (version <= 4)
                    return "integer in a movie of version 4 or older";
                break;
            case ID_CPODictionaryU8:
                // pool starts at -1, so before any constantPool every pool index counts as
                // missing, index 0 included.
                if (static_cast<const CPODictionaryU8&>(v).m_Index >= pool)
                    return "pool index without its string (shows nothing)";
                break;
            case ID_CPODictionaryU16:
                if (static_cast<const CPODictionaryU16&>(v).m_Index >= pool)
                    return "pool index without its string (shows nothing)";
                // A two-byte index of 5 prints just like a one-byte 5, so the width cannot be read
                // back from the listing.
                if (static_cast<const CPODictionaryU16&>(v).m_Index < 256)
                    return "two-byte pool index below 256 (width not shown)";
                break;
            case ID_CPOBoolean:
                if (static_cast<const CPOBoolean&>(v).m_Value > 1)
                    return "boolean byte other than 0 and 1";
                break;
            case ID_CPOString:
                if (notUtf8(static_cast<const CPOString&>(v)))
                    return "string not in UTF-8 (shows decoded)";
                break;
            default:
                break;
            }
        }
        break;
    }
    case ID_CConstantPoolAction: {
        const auto& c = static_cast<const CConstantPoolAction&>(a);
        // The pool size is recorded before any early return, so later pushes are judged against
        // this pool even when the pool itself is reported.
        pool = c.m_ConstantPool->GetSize();
        if (!c.m_DumpProtect->IsEmpty())
            return "bytes after the constant pool's strings";
        for (int i = 0; i < c.m_ConstantPool->GetSize(); ++i)
            if (notUtf8(*static_cast<const C0TrmStringItem*>(c.m_ConstantPool->GetItem(i))))
                return "string not in UTF-8 (shows decoded)";
        break;
    }
    case ID_CGetURLAction: {
        const auto& g = static_cast<const CGetURLAction&>(a);
        if (notUtf8(*g.m_URL) || notUtf8(*g.m_Target))
            return "string not in UTF-8 (shows decoded)";
        break;
    }
    case ID_CSetTargetAction:
        if (notUtf8(*static_cast<const CSetTargetAction&>(a).m_TargetName))
            return "string not in UTF-8 (shows decoded)";
        break;
    case ID_CGoToLabelAction:
        if (notUtf8(*static_cast<const CGoToLabelAction&>(a).m_LabelName))
            return "string not in UTF-8 (shows decoded)";
        break;
    case ID_CDefineFunctionAction: {
        const auto& f = static_cast<const CDefineFunctionAction&>(a);
        if (notUtf8(*f.m_Name))
            return "string not in UTF-8 (shows decoded)";
        for (int i = 0; i < f.m_Params->GetSize(); ++i)
            if (notUtf8(*static_cast<const C0TrmStringItem*>(f.m_Params->GetItem(i))))
                return "string not in UTF-8 (shows decoded)";
        break;
    }
    case ID_CDefineFunction2Action: {
        const auto& f = static_cast<const CDefineFunction2Action&>(a);
        if (f.m_PreloadParentFlag || f.m_PreloadRootFlag || f.m_SuppressSuperFlag || f.m_PreloadSuperFlag
            || f.m_SuppressArgumentsFlag || f.m_PreloadArgumentsFlag || f.m_SuppressThisFlag || f.m_PreloadThisFlag
            || f.m_PreloadGlobalFlag || f.m_Reserved)
            return "defineFunction2 flags (not shown)";
        // Any parameter that names a register, not just the first, is reported.
        for (int i = 0; i < f.m_Params->GetSize(); ++i)
            if (static_cast<const CRegisterParam*>(f.m_Params->GetItem(i))->m_Register != 0)
                return "defineFunction2 parameter in a register (shows without its name)";
        break;
    }
    case ID_CTryAction:
        // Every try is reported, because the listing never shows the catch variable.
        return "try (its catch variable is not shown)";
    case ID_CGoToFrame2Action:
        if (static_cast<const CGoToFrame2Action&>(a).m_Reserved)
            return "gotoFrame2 reserved bits";
        break;
    case ID_CWaitForFrameAction:
    case ID_CWaitForFrame2Action: {
        const int skip = a.GetClassID() == ID_CWaitForFrameAction ? static_cast<const CWaitForFrameAction&>(a).m_SkipCount
                                                                  : static_cast<const CWaitForFrame2Action&>(a).m_SkipCount;
        // A skip that reaches past the list is reported. At index 3 with a skip of 5 in a list of
        // 6 actions, 6 < 3 + 1 + 5 = 9, so this action is reported.
        if (list.GetSize() < index + 1 + skip)
            return "waitForFrame skipping past the end of the script";
        break;
    }
    default:
        break;
    }
    // An empty string means the line says everything about its action.
    return {};
}

// One operand of a listing line: a quoted string (with its escapes) or a word.
std::string Operand(const std::string& text, size_t& at, const char* stops = " ")
{
    // A quoted operand is first read to its closing quote, stepping over each escaped character so
    // that \" does not end it. Reading then goes on to the next stop character, which takes in a
    // suffix written right after the quote, such as "(3)".
    const size_t start = at;
    if (at < text.size() && text[at] == '"') {
        for (++at; at < text.size() && text[at] != '"'; ++at)
            if (text[at] == '\\')
                ++at;
        ++at;
    }
    while (at < text.size() && std::strchr(stops, text[at]) == nullptr)
        ++at;
    return text.substr(start, at - start);
}

// rfind starting at 0 can match only at the start, so this is a prefix test.
bool Starts(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// Everything after the first '#' is kept, so the argument has to end with the label's number:
// "ends at #12" gives "L12".
std::string Label(const std::string& address) { return "L" + address.substr(address.find('#') + 1); }

// Whether the last position of a line is a distance in bytes ("+12 bytes") rather than
// a label, and that distance as a signed number text.
bool InBytes(const std::string& operands) { return operands.size() > 6 && operands.compare(operands.size() - 6, 6, " bytes") == 0; }
// For "ends at +12 bytes", end marks the space before "bytes", and the word before it, "+12", is
// returned with its sign.
std::string Distance(const std::string& operands)
{
    const size_t end = operands.size() - 6;
    return operands.substr(operands.rfind(' ', end - 1) + 1, end - operands.rfind(' ', end - 1) - 1);
}
// Reads the signed number at the first '+' or '-' found at or after `at`; with `at` pointing at
// "catch at -9 bytes", the result is -9.
long Bytes(const std::string& operands, size_t at)
{
    return std::strtol(operands.c_str() + operands.find_first_of("+-", at), nullptr, 10);
}

// A bare name of the listing as an assembler string.
std::string Name(const std::string& name)
{
    // Only double quotes gain a backslash; other escapes already written by the listing pass
    // through unchanged.
    std::string out = "\"";
    for (char c : name)
        out += c == '"' ? std::string("\\\"") : std::string(1, c);
    return out + "\"";
}

std::string PushValue(const std::string& v, int version)
{
    // Exceptions thrown here are caught by the test, which keeps the message as the script's text.
    if (v.empty())
        throw std::runtime_error("push value without text");
    // A quoted value followed by a suffix is a pool reference: for "abc"(3), close is 4 and the
    // digits between "(" and ")" give "c:3". A quoted value with no suffix is passed on as it is.
    if (v[0] == '"') {
        const size_t close = v.rfind('"');
        if (close + 1 < v.size())
            return "c:" + v.substr(close + 2, v.size() - close - 3);
        return v;
    }
    // "@reg3" becomes "r:3".
    if (Starts(v, "@reg"))
        return "r:" + v.substr(4);
    if (v == "null" || v == "undefined" || v == "true" || v == "false")
        return v;
    // In movies of version 4 or older every number is pushed as a float, so each one is marked
    // "f:".
    if (version <= 4)
        return "f:" + v;
    // A whole number beyond 32 bits can only be a double.
    if (v.find_first_not_of("-0123456789") == std::string::npos && v != "-") {
        // The text is only digits and minus signs, and a lone "-" is excluded. "4294967296" is
        // beyond 32 bits and becomes "d:4294967296", while "42" is passed on unchanged.
        const double d = std::strtod(v.c_str(), nullptr);
        if (d > 2147483647.0 || d < -2147483648.0)
            return "d:" + v;
    }
    return v;
}

// The listing line of one action in the assembler's syntax.
std::string Statement(const std::string& mnemonic, const std::string& operands, int version)
{
    // These listing mnemonics are replaced by the assembler's names and returned without operands.
    static const std::map<std::string, std::string> renamed = {
        {"substact", "subtract"}, {"cast", "castOp"}, {"implements", "implementsOp"}};
    if (const auto r = renamed.find(mnemonic); r != renamed.end())
        return r->second;
    size_t at = 0;
    // Each Operand call reads up to the next space, and ++at steps over that one separator before
    // the next value is read.
    if (mnemonic == "push") {
        std::string out = "push ";
        for (bool first = true; at < operands.size(); first = false) {
            out += (first ? "" : ", ") + PushValue(Operand(operands, at), version);
            ++at;
        }
        return out;
    }
    // Each pool entry carries a prefix ending in ':'; finding that colon skips the prefix before
    // the entry's text is read.
    if (mnemonic == "constantPool") {
        std::string out = "constantPool ";
        for (bool first = true; at < operands.size(); first = false) {
            at = operands.find(':', at) + 1;
            out += (first ? "" : ", ") + Operand(operands, at);
            ++at;
        }
        return out;
    }
    // The URL is read first, then the 8 characters of " target:" are skipped before the target is
    // read.
    if (mnemonic == "getUrl") {
        const std::string url = Operand(operands, at);
        at += std::string(" target:").size();
        return "getURL " + url + ", " + Operand(operands, at);
    }
    if (mnemonic == "storeReg")
        return "storeRegister " + operands.substr(4);
    if (mnemonic == "setTarget" || mnemonic == "gotoLabel")
        return mnemonic + " " + operands.substr(1);
    if (mnemonic == "waitForFrame") {
        const std::string frame = Operand(operands, at);
        return "waitForFrame " + frame + ", " + Label(operands);
    }
    if (mnemonic == "waitForFrame2")
        return "waitForFrame2 " + Label(operands);
    // A jump or if whose target is a byte distance keeps it as signed text, so "+12 bytes" gives
    // "jump +12".
    if (InBytes(operands) && (mnemonic == "jump" || mnemonic == "if"))
        return mnemonic + " " + Distance(operands);
    // A with block given in bytes takes the distance as its size, with the sign's character
    // dropped: "+20 bytes" gives "with size=20".
    if (InBytes(operands) && mnemonic == "with")
        return "with size=" + Distance(operands).substr(1);
    if (mnemonic == "jump" || mnemonic == "if" || mnemonic == "with")
        return mnemonic + " " + Label(operands);
    if (mnemonic == "getUrl2") {
        std::string out = "getURL2";
        if (operands.find("method:GET") != std::string::npos)
            out += " get";
        if (operands.find("method:POST") != std::string::npos)
            out += " post";
        if (operands.find("method:3") != std::string::npos)
            throw std::runtime_error("method 3 in an expressible script");
        if (operands.find("target:sprite") != std::string::npos)
            out += " loadTarget";
        if (operands.find("loadVars:true") != std::string::npos)
            out += " loadVariables";
        return out;
    }
    if (mnemonic == "gotoFrame2") {
        std::string out = "gotoFrame2";
        if (operands.find("play:true") != std::string::npos)
            out += " play";
        if (const size_t bias = operands.find("sceneBias:"); bias != std::string::npos)
            out += " bias=" + operands.substr(bias + 10);
        return out;
    }
    // For " f(a, b) ends at #9" this gives defineFunction "f"("a", "b") -> L9. The name is the
    // text before '(' minus its leading space. Each parameter is read up to ',' or ')', and at +=
    // 2 steps over ", ". An empty name, when '(' comes first, is passed on empty.
    if (mnemonic == "defineFunction" || mnemonic == "defineFunction2") {
        // " name(a, b) " [" registers:N"] " ends at #E"
        const size_t open = operands.find('(');
        std::string name = operands.substr(0, open);
        name = name.empty() ? name : Name(name.substr(1));
        std::string params;
        at = open + 1;
        while (at < operands.size() && operands[at] != ')') {
            const std::string p = Operand(operands, at, ",)");
            params += (params.empty() ? "" : ", ") + Name(p);
            if (operands[at] == ',')
                at += 2;
        }
        std::string out = mnemonic + " " + name + "(" + params + ")";
        // " registers:4" gives " regs=4"; the count is read up to the next space.
        if (const size_t regs = operands.find(" registers:"); regs != std::string::npos)
            out += " regs=" + operands.substr(regs + 11, operands.find(' ', regs + 11) - regs - 11);
        if (InBytes(operands))
            return out + " size=" + Distance(operands).substr(1);
        // The last '#' in the operands is the end of the function's body.
        return out + " -> " + Label(operands.substr(operands.rfind('#')));
    }
    if (mnemonic == "try") {
        // " catch at #T  finally at #C  ends at #F", each block but the last optional;
        // the catch variable is not in the listing, so an empty name stands for it.
        if (InBytes(operands)) {
            // Positions in bytes from the end of the record: the blocks' sizes.
            if (operands.find('#') != std::string::npos)
                throw std::runtime_error("try with ends both as labels and in bytes");
            const size_t catchAt = operands.find("catch at "), finallyAt = operands.find("finally at ");
            const long tryEnd = catchAt != std::string::npos ? Bytes(operands, catchAt)
                                : finallyAt != std::string::npos ? Bytes(operands, finallyAt) : Bytes(operands, operands.find("ends at "));
            const long catchEnd = finallyAt != std::string::npos ? Bytes(operands, finallyAt) : Bytes(operands, operands.find("ends at "));
            const long end = Bytes(operands, operands.find("ends at "));
            std::string out = "try \"\" try=" + std::to_string(tryEnd);
            if (catchAt != std::string::npos)
                out += " catch=" + std::to_string(catchEnd - tryEnd);
            if (finallyAt != std::string::npos)
                out += " finally=" + std::to_string(end - catchEnd);
            return out;
        }
        // For " catch at #5  finally at #8  ends at #12" the result is try=L5 catch=L8
        // finally=L12. The try block ends where the first following block starts, and the last
        // block ends at the final label.
        const size_t catchAt = operands.find("catch at #"), finallyAt = operands.find("finally at #");
        const std::string ends = Label(operands.substr(operands.rfind('#')));
        std::string out = "try \"\"";
        if (catchAt != std::string::npos) {
            out += " try=" + Label(operands.substr(catchAt, operands.find(' ', catchAt + 9) - catchAt));
            if (finallyAt != std::string::npos)
                out += " catch=" + Label(operands.substr(finallyAt, operands.find(' ', finallyAt + 11) - finallyAt))
                       + " finally=" + ends;
            else
                out += " catch=" + ends;
        } else if (finallyAt != std::string::npos) {
            out += " try=" + Label(operands.substr(finallyAt, operands.find(' ', finallyAt + 11) - finallyAt))
                   + " finally=" + ends;
        } else {
            out += " try=" + ends;
        }
        return out;
    }
    if (mnemonic == "gotoFrame")
        return "gotoFrame " + operands;
    // Any mnemonic not handled above must have no operands; otherwise the translation stops with
    // an exception.
    if (!operands.empty())
        throw std::runtime_error("operands of " + mnemonic + " not translated: " + operands);
    return mnemonic;
}

// The listing in the assembler's syntax: labels "#n:" become "Ln:", one statement a line.
std::string ToAssembler(const std::string& listing, int version)
{
    std::istringstream lines(listing);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        // The text starts after the 8-character label column, or after the label's colon when a
        // longer label overruns the column.
        size_t column = 8;
        if (Starts(line, "#")) {
            const size_t colon = line.find(':');
            // The label "#12:" becomes "L12:" on a line of its own, ahead of its statement.
            out += "L" + line.substr(1, colon - 1) + ":\n";
            column = std::max(column, colon + 1);
        }
        std::string rest = line.size() > column ? line.substr(column) : std::string();
        // Strips the block indentation so that the mnemonic starts the text.
        rest.erase(0, rest.find_first_not_of(' ') == std::string::npos ? rest.size() : rest.find_first_not_of(' '));
        if (rest.empty())
            continue;
        const size_t space = rest.find(' ');
        out += Statement(rest.substr(0, space), rest.substr(space + 1), version) + "\n";
    }
    return out;
}

// The action records of a script's bytes, each with its code, length and body; the
// closing End record is the last.
std::vector<std::vector<std::uint8_t>> Records(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::vector<std::uint8_t>> records;
    // Codes of 0x80 and above carry a two-byte little-endian length after the code. For the bytes
    // 96 05 00, the record is 3 + 5 = 8 bytes long; every other code is a single byte.
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t size = 1;
        if (bytes[at] >= 0x80 && at + 3 <= bytes.size())
            size = 3 + (bytes[at + 1] | (bytes[at + 2] << 8));
        // A length that runs past the end of the bytes is cut to what remains, so the loop always
        // ends.
        size = std::min(size, bytes.size() - at);
        records.emplace_back(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
        at += size;
    }
    return records;
}

// Actions whose operands are distances or sizes in bytes: they change with the size of
// any action they span.
bool Spans(std::uint8_t code)
{
    switch (code) {
    case 0x8A: case 0x8D: case 0x8E: case 0x8F: case 0x94: case 0x99: case 0x9B: case 0x9D:
        return true;
    default:
        return false;
    }
}

// In a script whose listing leaves something unsaid, the actions that say everything
// still assemble back: every record that differs is one whose action leaves something
// unsaid, or one that spans such an action. An empty answer when so.
std::string ActionsThatDiffer(const std::vector<std::uint8_t>& expected, const std::vector<std::uint8_t>& assembled,
                              const std::vector<std::string>& reasons)
{
    const auto want = Records(expected), got = Records(assembled);
    // When the record counts differ, records cannot be paired by index, so only the two counts are
    // reported.
    if (want.size() != got.size())
        return std::to_string(got.size()) + " records for " + std::to_string(want.size());
    std::string differ;
    for (std::size_t i = 0; i < want.size(); ++i) {
        // Records that match, and records whose own action leaves something unsaid, are not
        // counted. The reasons are indexed by action, so they line up with the records only while
        // the counts agree.
        if (want[i] == got[i] || (i < reasons.size() && !reasons[i].empty()))
            continue;
        // A record with the same code whose operands are byte distances may differ only because an
        // unsaid action inside its span assembled to a different size.
        if (want[i][0] == got[i][0] && Spans(want[i][0]))
            continue;
        differ += " #" + std::to_string(i);
    }
    return differ.empty() ? differ : "records" + differ + " differ";
}

TEST(PiCodeCorpus, ListingsAssembleBackWhereverTheySayEverything)
{
    // exact counts scripts whose bytes come back identical; partly counts scripts that differ only
    // where differences are allowed.
    int scripts = 0, exact = 0, partly = 0;
    std::map<std::string, int> unsaid, unsaidElsewhere;
    std::vector<std::string> failures;
    for (const auto& path : testing_support::CorpusMovies()) {
        testing_support::ReadMovie movie(testing_support::ReadBytes(path));
        if (!movie.ok)
            continue;
        const int version = movie.swf->m_Header->m_Version;
        for (const MovieScript& script : CollectMovieScripts(*movie.swf)) {
            // get_pi_code takes a non-const list, while the scripts are collected as const.
            auto& list = const_cast<CActionsItem&>(*script.actions);
            ++scripts;
            std::string why;
            std::vector<std::string> reasons;
            // The pool size starts at -1 for each script, because a constant pool holds only
            // within its own action list.
            int pool = -1;
            for (int i = 0; i < list.GetSize(); ++i) {
                reasons.push_back(Unsaid(*list.GetAction(i), i, version, list, pool));
                // A script is filed under the first reason met in it, even when later actions
                // leave other things unsaid.
                if (why.empty())
                    why = reasons.back();
            }
            const std::string listing = Str::ConvertUnicodeToUtf8(
                pi_code::get_pi_code(list, pi_code::listing | pi_code::indent_blocks | pi_code::pool_indexes));
            const auto expected = testing_support::ItemBytes(list);
            std::string text, differ = "it does not assemble";
            try {
                text = ToAssembler(listing, version);
                const auto assembled = testing_support::AssemblePcode(text).bytes;
                if (assembled == expected) {
                    ++exact;
                    continue;
                }
                // An empty result means every differing record is allowed.
                differ = ActionsThatDiffer(expected, assembled, reasons);
            } catch (const std::exception& e) {
                // On a failed translation or assembly, text holds the message and differ keeps its
                // "it does not assemble" value.
                text = e.what();
            }
            // A script that leaves something unsaid is only counted, unless a record that says
            // everything still differs.
            if (!why.empty()) {
                ++unsaid[why];
                if (differ.empty())
                    ++partly;
                else
                    ++unsaidElsewhere[why + ": " + (Starts(differ, "it does not") ? differ : "record count differs")];
                // A record that says everything and still differs is a fault, whatever
                // else the script leaves unsaid.
                if (Starts(differ, "records "))
                    failures.push_back(path.string() + " " + script.place + ": " + differ + "\n" + listing.substr(0, 1500)
                                       + "\n->\n" + text.substr(0, 1500));
                continue;
            }
            // Reaching this line means the script says everything, yet its bytes did not come back
            // exactly.
            failures.push_back(path.string() + " " + script.place + ":\n" + listing.substr(0, 1500) + "\n->\n"
                               + text.substr(0, 1500));
        }
    }
    std::printf("%d of %d corpus scripts assemble back from their listings; the others hold:\n", exact, scripts);
    for (const auto& [why, count] : unsaid)
        std::printf("  %4d  %s\n", count, why.c_str());
    std::printf("of those, %d differ only in the actions that leave something unsaid and the actions spanning "
                "them; the others cannot be assembled from their listings:\n", partly);
    for (const auto& [why, count] : unsaidElsewhere)
        std::printf("  %4d  %s\n", count, why.c_str());
    // Guards against the corpus going missing, which would otherwise let the test pass with
    // nothing checked.
    EXPECT_GE(scripts, 900);
    EXPECT_TRUE(failures.empty()) << failures.size() << " listings do not assemble back where their actions say everything:\n"
                                  << (failures.empty() ? "" : failures[0]);
}

} // namespace
