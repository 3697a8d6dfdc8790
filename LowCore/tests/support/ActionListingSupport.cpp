/*
 * Turns action lists into text lines and sets them against lines printed by a python3-yaswfp
 * script. ListActions gives each action a raw line (its code and body in hex) and field lines from
 * FieldLines and ValueLine, and ConditionLine gives a button condition its own line.
 * RunYaswfpListing feeds movie paths to the script on standard input. ParseListing splits the
 * script's output by FILE and UNIT or SKIP headers. Compare then walks one unit's lines against
 * the entries, accepting either form for each action.
 */
#include "LowCore/tests/support/ActionListingSupport.h"

#include "LowCore/actions/OperandActions.h"
#include "LowCore/actions/PushValues.h"
#include "LowCore/core/SWFStream.h"
#include "LowCoreBase/base/Str.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace action_listing {

namespace {

// Gives two lowercase hex digits per byte: bytes 0x0a 0xff give "0aff".
std::string Hex(const std::uint8_t* p, size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += Str::Format("%02x", p[i]);
    return s;
}

std::string Hex(const std::string& bytes)
{
    return Hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Strings are listed as hex of their bytes, so both sides compare bytes whatever their encoding.
std::string Text(const C0TrmStringItem& s) { return Hex(s.GetStr()); }

// Gives hex of the value's bytes in memory order; on a little-endian host, 1.0f gives "0000803f".
template <class T>
std::string BitsHex(T value)
{
    std::uint8_t b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    return Hex(b, sizeof(T));
}

std::string ValueLine(const CSWFItem& value)
{
    const int id = value.GetClassID();
    const int type = CPushArrayItems::GetValueType(id);
    std::string shown;
    // A value with a property index is shown as that index converted to float, so index 2 gives
    // the bits of 2.0f.
    const int property = GetPropertyIndex(id);
    if (property >= 0) {
        shown = BitsHex(static_cast<float>(property));
    } else {
        switch (id) {
        case ID_CPOString: shown = Text(static_cast<const CPOString&>(value)); break;
        case ID_CPOFloat: shown = BitsHex(static_cast<const CPOFloat&>(value).m_Value); break;
        case ID_CPODouble: shown = BitsHex(static_cast<const CPODouble&>(value).m_Value); break;
        case ID_CPOU32: shown = std::to_string(static_cast<std::uint32_t>(static_cast<const CPOU32&>(value).m_Value)); break;
        case ID_CPOBoolean: shown = std::to_string(static_cast<const CPOBoolean&>(value).m_Value); break;
        case ID_CPOStoreRegister: shown = std::to_string(static_cast<const CPOStoreRegister&>(value).m_Register); break;
        case ID_CPODictionaryU8: shown = std::to_string(static_cast<const CPODictionaryU8&>(value).m_Index); break;
        case ID_CPODictionaryU16: shown = std::to_string(static_cast<const CPODictionaryU16&>(value).m_Index); break;
        default: shown = "-"; break;
        }
    }
    // Each push value takes a line of the form "96 <type> <shown>", and classes not listed above
    // show "-".
    return "96 " + std::to_string(type) + " " + shown;
}

std::vector<std::string> FieldLines(CAction& a)
{
    // Every action but a push starts its line with its code as two uppercase hex digits.
    const std::string head = Str::Format("%02X", a.m_ActionCode);
    switch (a.GetClassID()) {
    // A push action gives one line per value and no line of its own.
    case ID_CPushAction: {
        std::vector<std::string> lines;
        const auto& values = *static_cast<CPushAction&>(a).m_Data;
        for (int i = 0; i < values.GetSize(); ++i)
            lines.push_back(ValueLine(*values.GetItem(i)));
        return lines;
    }
    case ID_CConstantPoolAction: {
        const auto& pool = *static_cast<CConstantPoolAction&>(a).m_ConstantPool;
        std::string line = head + " " + std::to_string(pool.GetSize());
        for (int i = 0; i < pool.GetSize(); ++i)
            line += " " + Text(*static_cast<const C0TrmStringItem*>(pool.GetItem(i)));
        return {line};
    }
    case ID_CGetURLAction: {
        auto& g = static_cast<CGetURLAction&>(a);
        return {head + " " + Text(*g.m_URL) + " " + Text(*g.m_Target)};
    }
    case ID_CIfAction:
        return {head + " " + std::to_string(static_cast<CIfAction&>(a).m_BranchOffset)};
    case ID_CDefineFunctionAction: {
        auto& f = static_cast<CDefineFunctionAction&>(a);
        std::string line = head + " " + Text(*f.m_Name) + " " + std::to_string(f.m_Params->GetSize());
        for (int i = 0; i < f.m_Params->GetSize(); ++i)
            line += " " + Text(*static_cast<const C0TrmStringItem*>(f.m_Params->GetItem(i)));
        return {line + " " + std::to_string(f.m_CodeSize)};
    }
    case ID_CDefineFunction2Action: {
        auto& f = static_cast<CDefineFunction2Action&>(a);
        std::string flags;
        // Nine flags as 0s and 1s in this fixed order, then the reserved bits, then register:name
        // for each parameter, and last the code size.
        for (bool b : {f.m_PreloadParentFlag, f.m_PreloadRootFlag, f.m_SuppressSuperFlag, f.m_PreloadSuperFlag,
                       f.m_SuppressArgumentsFlag, f.m_PreloadArgumentsFlag, f.m_SuppressThisFlag,
                       f.m_PreloadThisFlag, f.m_PreloadGlobalFlag})
            flags += b ? '1' : '0';
        std::string line = head + " " + Text(*f.m_Name) + " " + std::to_string(f.m_NumParams) + " "
            + std::to_string(f.m_RegisterCount) + " " + flags + " " + std::to_string(f.m_Reserved);
        for (int i = 0; i < f.m_Params->GetSize(); ++i) {
            const auto* p = static_cast<const CRegisterParam*>(f.m_Params->GetItem(i));
            line += " " + std::to_string(p->m_Register) + ":" + Text(*p->m_TrmString);
        }
        return {line + " " + std::to_string(f.m_CodeSize)};
    }
    default:
        return {head};
    }
}

} // namespace

std::vector<Entry> ListActions(const CActionsItem& list)
{
    std::vector<Entry> entries;
    for (int i = 0; i < list.GetSize(); ++i) {
        CAction& a = *list.GetAction(i);
        Entry e;
        std::string body;
        // A kept original body is listed as read; only an action without one is written fresh into
        // a stream.
        if (const std::string* kept = a.GetOriginalBody()) {
            body = *kept;
        } else {
            CSWFStream s;
            a.WriteSWF(&s);
            body.assign(reinterpret_cast<const char*>(s.GetData()), s.GetSize());
        }
        // The raw line is the code as two uppercase hex digits, then " raw ", then the body in
        // lowercase hex.
        e.raw = Str::Format("%02X raw ", a.m_ActionCode) + Hex(body);
        e.fields = FieldLines(a);
        entries.push_back(std::move(e));
    }
    return entries;
}

std::string ConditionLine(const CButtonCondActionItem& c)
{
    std::string flags;
    // Nine condition flags in this order, then the key-press code.
    for (bool b : {c.m_CondIdleToOverDown, c.m_CondOutDownToIdle, c.m_CondOutDownToOverDown, c.m_CondOverDownToOutDown,
                   c.m_CondOverDownToOverUp, c.m_CondOverUpToOverDown, c.m_CondOverUpToIdle, c.m_CondIdleToOverUp,
                   c.m_CondOverDownToIdle})
        flags += b ? '1' : '0';
    return "cond " + flags + " " + std::to_string(c.m_CondKeyPress);
}

std::map<std::string, std::map<std::string, Unit>> ParseListing(const std::string& text)
{
    std::map<std::string, std::map<std::string, Unit>> movies;
    std::map<std::string, Unit>* units = nullptr;
    Unit* unit = nullptr;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // FILE opens a movie's map. UNIT and SKIP both open a unit keyed by path, and any line
        // before such a header is dropped. A repeated path reuses its unit, appending lines and
        // replacing the tag.
        if (line.rfind("FILE ", 0) == 0) {
            units = &movies[line.substr(5)];
            unit = nullptr;
        } else if (units && (line.rfind("UNIT ", 0) == 0 || line.rfind("SKIP ", 0) == 0)) {
            std::istringstream head(line.substr(5));
            std::string path, tag;
            head >> path >> tag;
            unit = &(*units)[path];
            // Only a UNIT line records the tag; a SKIP unit keeps an empty tag.
            unit->tag = line[0] == 'U' ? tag : "";
        } else if (unit) {
            unit->lines.push_back(line);
        }
    }
    return movies;
}

std::string RunYaswfpListing(const std::vector<std::string>& movies)
{
    const std::string python = testing_support::SystemPython();
    if (!testing_support::RequireTool(python, "python3"))
        return {};
    // The import is probed first so an absent package gives its own failure rather than a script
    // error.
    const auto probe = testing_support::RunCommand({python, "-c", "import yaswfp.swfparser"});
    if (probe.status != 0) {
        ADD_FAILURE() << "the judge python3-yaswfp is missing: install the Debian package python3-yaswfp";
        return {};
    }
    std::string input;
    for (const auto& m : movies)
        input += m + "\n";
    const auto script = (testing_support::SourceDir() / "LowCore/tests/data/yaswfp_scripts.py").string();
    // Movie paths go to the script one per line on standard input. Its output is returned even
    // when the script failed.
    const auto result = testing_support::RunCommand({python, script}, input);
    if (result.status != 0)
        ADD_FAILURE() << "the listing script failed: " << result.err;
    return result.out;
}

std::string Compare(const std::vector<Entry>& entries, const std::vector<std::string>& lines)
{
    size_t j = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // A script line with " raw " at offset 2 stands for the whole action and is set against
        // the raw line. Otherwise the action's field lines are consumed one by one.
        if (j < lines.size() && lines[j].size() > 6 && lines[j].compare(2, 5, " raw ") == 0) {
            if (lines[j] != e.raw)
                return "action " + std::to_string(i) + ": model " + e.raw + ", yaswfp " + lines[j];
            ++j;
            continue;
        }
        for (const std::string& field : e.fields) {
            if (j >= lines.size())
                return "action " + std::to_string(i) + ": model " + field + ", yaswfp has no more actions";
            if (lines[j] != field)
                return "action " + std::to_string(i) + ": model " + field + ", yaswfp " + lines[j];
            ++j;
        }
    }
    // Returns the first disagreement, or an empty string when every line is used and matched.
    if (j != lines.size())
        return "yaswfp has " + std::to_string(lines.size() - j) + " more lines, from: " + lines[j];
    return {};
}

} // namespace action_listing
