/*
 * Turns an action list into a text listing, one indented line per action with a mnemonic and
 * operands. Line formats each action and records in a shared set the indices that branches, with
 * blocks, function bodies and try blocks end at; PcodeListing then prints a label line before each
 * such index. An action kept as its original body, of unknown class, or holding a push value or
 * constant pool with no exact text, prints raw as its code and body bytes.
 */
#include "LowCore/inspect/PcodeListing.h"

#include "LowCore/actions/OperandActions.h"
#include "LowCore/actions/PushValues.h"
#include "LowCore/core/SWFStream.h"
#include "LowCoreBase/base/Str.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <set>

namespace {

std::string Quoted(const std::string& bytes)
{
    // Escapes quote, backslash and the common whitespace controls by name, and other control bytes
    // and DEL as \xNN, so byte 0x01 becomes \x01; bytes from 0x80 up pass through unchanged.
    std::string s = "\"";
    for (unsigned char c : bytes) {
        switch (c) {
        case '"': s += "\\\""; break;
        case '\\': s += "\\\\"; break;
        case '\n': s += "\\n"; break;
        case '\t': s += "\\t"; break;
        case '\r': s += "\\r"; break;
        default:
            if (c < 0x20 || c == 0x7F)
                s += Str::Format("\\x%02X", c);
            else
                s += static_cast<char>(c);
        }
    }
    return s + "\"";
}

std::string Quoted(const C0TrmStringItem& s) { return Quoted(s.GetStr()); }

std::string Hex(const std::uint8_t* p, size_t n)
{
    std::string s;
    // Each byte is written as a space and two upper-case hex digits, so the bytes 0x0A and 0xFF
    // give " 0A FF".
    for (size_t i = 0; i < n; ++i)
        s += Str::Format(" %02X", p[i]);
    return s;
}

// The record as raw bytes: "action 0xNN" and its body.
std::string Raw(CAction& a)
{
    std::string body;
    // Prefers the body bytes kept from reading; otherwise the action is written afresh into a
    // scratch stream.
    if (const std::string* kept = a.GetOriginalBody()) {
        body = *kept;
    } else {
        CSWFStream s;
        a.WriteSWF(&s);
        body.assign(reinterpret_cast<const char*>(s.GetData()), s.GetSize());
    }
    // Only codes from 0x80 up carry a body in the action record format, so codes below it print no
    // bytes.
    return Str::Format("action 0x%02X", a.m_ActionCode)
        + Hex(reinterpret_cast<const std::uint8_t*>(body.data()), a.m_ActionCode >= 0x80 ? body.size() : 0);
}

// The shortest text that reads back as the same number; empty when the assembler
// could not give back the same bits.
template <class T>
std::string Number(T value)
{
    if (std::isnan(value))
        return {};
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // to_chars without a format gives the shortest text that round-trips; a whole number such as 3
    // comes out as "3" and gets ".0" so it is not read as an integer value, which prints as bare
    // digits.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, r.ptr);
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

// One push value; empty when it has no exact text.
std::string Value(const CSWFItem& v)
{
    const int id = v.GetClassID();
    const int property = GetPropertyIndex(id);
    // Property push values print as f: and their index, checked before the class switch.
    if (property >= 0)
        return "f:" + std::to_string(property);
    switch (id) {
    case ID_CPOString: return Quoted(static_cast<const CPOString&>(v));
    case ID_CPONull: return "null";
    case ID_CPONone: return "undefined";
    case ID_CPOStoreRegister: return "r:" + std::to_string(static_cast<const CPOStoreRegister&>(v).m_Register);
    case ID_CPOU32: return std::to_string(static_cast<const CPOU32&>(v).m_Value);
    case ID_CPODictionaryU8: return "c8:" + std::to_string(static_cast<const CPODictionaryU8&>(v).m_Index);
    case ID_CPODictionaryU16: return "c16:" + std::to_string(static_cast<const CPODictionaryU16&>(v).m_Index);
    case ID_CPOBoolean: {
        const int b = static_cast<const CPOBoolean&>(v).m_Value;
        // Boolean bytes other than 0 and 1 keep their value as b:N.
        return b == 0 ? "false" : b == 1 ? "true" : "b:" + std::to_string(b);
    }
    case ID_CPOFloat: {
        const std::string n = Number(static_cast<const CPOFloat&>(v).m_Value);
        // Infinite floats have no accepted text here, so their push goes raw; finite floats get an
        // f suffix.
        return n.empty() || n.find('I') != std::string::npos ? std::string() : n + "f";
    }
    case ID_CPODouble: {
        const double d = static_cast<const CPODouble&>(v).m_Value;
        // Of all NaN bit patterns only this one prints as NaN; any other leaves the push raw so
        // its exact bits are shown.
        if (std::isnan(d)) {
            std::uint64_t bits;
            std::memcpy(&bits, &d, 8);
            return bits == 0x7FF8000000000000ull ? "NaN" : std::string();
        }
        return Number(d);
    }
    default: return {};
    }
}

std::string Mnemonic(const CAction& a)
{
    std::string name = a.GetClassName();
    // Strips the leading C and trailing Action from the class name and lowers the first letter, so
    // CGoToFrameAction becomes goToFrame. Names of seven characters or fewer only get their first
    // letter lowered.
    if (name.size() > 7 && name[0] == 'C' && name.compare(name.size() - 6, 6, "Action") == 0)
        name = name.substr(1, name.size() - 7);
    if (!name.empty())
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return name;
}

std::string Label(std::int32_t index) { return "L" + std::to_string(index); }

// Positive distances get an explicit +, so 5 prints as +5 and -3 as -3.
std::string Distance(long d) { return d > 0 ? "+" + std::to_string(d) : std::to_string(d); }

// Where a function body ends: a label when its size lands on an action.
std::string BodyEnd(const std::string& line, bool valid, std::int32_t index, std::uint16_t size,
                    std::set<std::int32_t>& labels)
{
    // Without a resolved end index the raw byte size is printed and no label is made.
    if (!valid)
        return line + " size=" + std::to_string(size);
    labels.insert(index);
    return line + " -> " + Label(index);
}

std::string Line(CAction& a, std::set<std::int32_t>& labels)
{
    // Actions holding their read bytes, and unknown actions, always print raw.
    if (a.HasOriginalBody() || a.GetClassID() == ID_CUnKnownAction)
        return Raw(a);
    const std::string name = Mnemonic(a);
    switch (a.GetClassID()) {
    case ID_CPushAction: {
        const auto& values = *static_cast<CPushAction&>(a).m_Data;
        std::string line = "push";
        for (int i = 0; i < values.GetSize(); ++i) {
            const std::string v = Value(*values.GetItem(i));
            // One value without exact text makes the whole push raw rather than a partial line.
            if (v.empty())
                return Raw(a);
            line += (i ? ", " : " ") + v;
        }
        return line;
    }
    case ID_CConstantPoolAction: {
        auto& c = static_cast<CConstantPoolAction&>(a);
        // A constant pool whose m_DumpProtect holds anything prints raw.
        if (!c.m_DumpProtect->IsEmpty())
            return Raw(a);
        std::string line = "constantPool";
        for (int i = 0; i < c.m_ConstantPool->GetSize(); ++i)
            line += (i ? ", " : " ") + Quoted(*static_cast<const C0TrmStringItem*>(c.m_ConstantPool->GetItem(i)));
        return line;
    }
    case ID_CGoToFrameAction: return "gotoFrame " + std::to_string(static_cast<CGoToFrameAction&>(a).m_Frame);
    case ID_CGetURLAction: {
        auto& g = static_cast<CGetURLAction&>(a);
        return "getURL " + Quoted(*g.m_URL) + ", " + Quoted(*g.m_Target);
    }
    case ID_CStoreRegister2Action: return "storeRegister " + std::to_string(static_cast<CStoreRegister2Action&>(a).m_Register);
    case ID_CWaitForFrameAction: {
        auto& w = static_cast<CWaitForFrameAction&>(a);
        return "waitForFrame " + std::to_string(w.m_Frame) + ", " + std::to_string(w.m_SkipCount);
    }
    case ID_CSetTargetAction: return "setTarget " + Quoted(*static_cast<CSetTargetAction&>(a).m_TargetName);
    case ID_CGoToLabelAction: return "gotoLabel " + Quoted(*static_cast<CGoToLabelAction&>(a).m_LabelName);
    case ID_CWaitForFrame2Action: return "waitForFrame2 " + std::to_string(static_cast<CWaitForFrame2Action&>(a).m_SkipCount);
    case ID_CGoToFrame2Action: {
        auto& g = static_cast<CGoToFrame2Action&>(a);
        std::string line = "gotoFrame2";
        if (g.m_PlayFlag)
            line += " play";
        if (g.m_SceneBiasFlag)
            line += " bias=" + std::to_string(g.m_SceneBias);
        if (g.m_Reserved)
            line += " reserved=" + std::to_string(g.m_Reserved);
        return line;
    }
    case ID_CGetURL2Action: return "getURL2 flags=" + std::to_string(static_cast<CGetURL2Action&>(a).m_Flags);
    case ID_CIfAction:
    case ID_CJumpAction: {
        auto& b = static_cast<CBranchAction&>(a);
        // An unresolved target prints as a signed byte distance; a resolved one names a label and
        // adds it to the set.
        if (!b.m_TargetValid)
            return name + " " + Distance(b.m_BranchOffset);
        labels.insert(b.m_TargetIndex);
        return name + " " + Label(b.m_TargetIndex);
    }
    case ID_CWithAction: {
        auto& w = static_cast<CWithAction&>(a);
        if (!w.m_BlockEndValid)
            return "with size=" + std::to_string(w.m_Size);
        labels.insert(w.m_BlockEndIndex);
        return "with " + Label(w.m_BlockEndIndex);
    }
    case ID_CDefineFunctionAction: {
        auto& f = static_cast<CDefineFunctionAction&>(a);
        std::string line = "defineFunction " + Quoted(*f.m_Name) + "(";
        for (int i = 0; i < f.m_Params->GetSize(); ++i)
            line += (i ? ", " : "") + Quoted(*static_cast<const C0TrmStringItem*>(f.m_Params->GetItem(i)));
        return BodyEnd(line + ")", f.m_BodyEndValid, f.m_BodyEndIndex, f.m_CodeSize, labels);
    }
    case ID_CDefineFunction2Action: {
        auto& f = static_cast<CDefineFunction2Action&>(a);
        std::string line = "defineFunction2 " + Quoted(*f.m_Name) + "(";
        for (int i = 0; i < f.m_Params->GetSize(); ++i) {
            const auto* p = static_cast<const CRegisterParam*>(f.m_Params->GetItem(i));
            // A parameter with a nonzero register prints as rN: before its name; register 0 gives
            // the name alone.
            line += (i ? ", " : "") + (p->m_Register ? "r" + std::to_string(p->m_Register) + ":" : std::string())
                + Quoted(*p->m_TrmString);
        }
        line += ") regs=" + std::to_string(f.m_RegisterCount);
        const std::pair<const char*, bool> flags[] = {
            {"preloadParent", f.m_PreloadParentFlag}, {"preloadRoot", f.m_PreloadRootFlag},
            {"suppressSuper", f.m_SuppressSuperFlag}, {"preloadSuper", f.m_PreloadSuperFlag},
            {"suppressArguments", f.m_SuppressArgumentsFlag}, {"preloadArguments", f.m_PreloadArgumentsFlag},
            {"suppressThis", f.m_SuppressThisFlag}, {"preloadThis", f.m_PreloadThisFlag},
            {"preloadGlobal", f.m_PreloadGlobalFlag}};
        for (const auto& [word, set] : flags)
            if (set)
                line += std::string(" ") + word;
        if (f.m_Reserved)
            line += " reserved=" + std::to_string(f.m_Reserved);
        return BodyEnd(line, f.m_BodyEndValid, f.m_BodyEndIndex, f.m_CodeSize, labels);
    }
    case ID_CTryAction: {
        auto& t = static_cast<CTryAction&>(a);
        std::string line = "try " + (t.m_CatchInRegisterFlag ? "r:" + std::to_string(t.m_CatchRegister) : Quoted(*t.m_CatchName));
        // Labels are used only when all three ends resolve; otherwise all three sizes print.
        if (t.m_TryEndValid && t.m_CatchEndValid && t.m_FinallyEndValid) {
            labels.insert({t.m_TryEndIndex, t.m_CatchEndIndex, t.m_FinallyEndIndex});
            line += " try=" + Label(t.m_TryEndIndex) + " catch=" + Label(t.m_CatchEndIndex) + " finally="
                + Label(t.m_FinallyEndIndex);
        } else {
            line += " try=" + std::to_string(t.m_TrySize) + " catch=" + std::to_string(t.m_CatchSize) + " finally="
                + std::to_string(t.m_FinallySize);
        }
        // Packs the flag bits back into one number: catch in register is 4, finally 2, catch 1,
        // with the reserved bits above; a catch in a register with a catch block gives 5.
        const unsigned flags = (t.m_Reserved << 3) | (t.m_CatchInRegisterFlag ? 4 : 0) | (t.m_FinallyBlockFlag ? 2 : 0)
            | (t.m_CatchBlockFlag ? 1 : 0);
        return line + " flags=" + std::to_string(flags);
    }
    default:
        return name;
    }
}

} // namespace

std::string PcodeListing(const CActionsItem& list)
{
    std::set<std::int32_t> labels;
    std::vector<std::string> lines;
    // All lines are built first, because a branch may name an index further down whose label must
    // come before that later action.
    for (int i = 0; i < list.GetSize(); ++i)
        lines.push_back(Line(*list.GetAction(i), labels));
    std::string text;
    // Runs one step past the last action so a label at the end of the list, such as index 3 of a
    // three-action list, still prints after the last line.
    for (int i = 0; i <= list.GetSize(); ++i) {
        if (labels.count(i))
            text += Label(i) + ":\n";
        if (i < list.GetSize())
            text += "    " + lines[static_cast<size_t>(i)] + "\n";
    }
    return text;
}
