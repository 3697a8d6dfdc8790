/*
 * Turns a list of actions into text, one line per action for the listing, a hex line for the dump,
 * or both. The constructor collects every index that some action jumps to, skips to or ends a
 * block at, so labels can be printed even before the action that refers to them. print walks
 * m_index through the list: it first closes blocks ending there, then writes the lines, then
 * deepens indentation if the action opened a block. The stack of block ends, the open-block flag,
 * m_out.level and m_pool persist across actions. m_pool is set by a constant-pool action and read
 * by later push values, in listing order.
 */
#include "pi_code/listing/details/printer.h"

#include "pi_code/listing/pi_code.h"

#include "LowCore/actions/Actions.h"
#include "LowCore/actions/OperandActions.h"
#include "LowCore/actions/PushValues.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"

namespace pi_code::details {

namespace {

// Callers reach this only after the matching valid flag has been checked.
std::uint32_t index_of(std::int32_t index) { return static_cast<std::uint32_t>(index); }

// Where execution goes on when the frame is not loaded.
std::uint32_t skip_target(std::uint32_t index, std::uint8_t skip) { return index + 1 + skip; }

// Indexed by the low two bits of the GetURL2 flags; entry 0 is never printed because method 0 is
// omitted.
const std::wstring kMethods[] = {L"", L"GET", L"POST"};

// An end or target the object model could place on an action; none for one that falls
// inside a record or outside the list.
std::optional<std::uint32_t> resolved(bool valid, std::int32_t index)
{
    return valid ? std::optional<std::uint32_t>(index_of(index)) : std::nullopt;
}

// Both function-definition actions have m_BodyEndValid and m_BodyEndIndex, so one template serves
// each of them after the cast.
template <class Function>
std::optional<std::uint32_t> body_end(const CAction& action)
{
    const auto& f = static_cast<const Function&>(action);
    return resolved(f.m_BodyEndValid, f.m_BodyEndIndex);
}

// The bytes of an action after its code and length: those it was read from when it
// is kept as it came, else what its writer gives.
std::string payload(CAction& action)
{
    // Prefers the bytes the action was read from, so the dump shows them as they came. Otherwise
    // the action is serialised into a temporary stream.
    if (const std::string* kept = action.GetOriginalBody())
        return *kept;
    CSWFStream s;
    action.WriteSWF(&s);
    return std::string(reinterpret_cast<const char*>(s.GetData()), s.GetSize());
}

} // namespace

// For the wait-for-frame actions, the block is the run of actions skipped when the frame is
// missing; a wait at index 10 skipping 3 ends at 14. A try block ends after its finally part.
// Function and with blocks end at their resolved body end, and other actions open no block.
std::optional<std::uint32_t> block_end(const CAction& action, std::uint32_t index)
{
    switch (action.GetClassID()) {
    case ID_CWaitForFrameAction:
        return skip_target(index, static_cast<const CWaitForFrameAction&>(action).m_SkipCount);
    case ID_CWaitForFrame2Action:
        return skip_target(index, static_cast<const CWaitForFrame2Action&>(action).m_SkipCount);
    case ID_CDefineFunctionAction:
        return body_end<CDefineFunctionAction>(action);
    case ID_CDefineFunction2Action:
        return body_end<CDefineFunction2Action>(action);
    case ID_CTryAction: {
        const auto& t = static_cast<const CTryAction&>(action);
        return resolved(t.m_FinallyEndValid, t.m_FinallyEndIndex);
    }
    case ID_CWithAction: {
        const auto& w = static_cast<const CWithAction&>(action);
        return resolved(w.m_BlockEndValid, w.m_BlockEndIndex);
    }
    default:
        return std::nullopt;
    }
}

// Collects the indices that need a label: block ends, the end of a try's try part, the end of its
// catch part when there is a catch, and resolved jump and if targets. An index equal to the list
// size marks the point just past the last action.
std::set<std::uint32_t> make_labels(CActionsItem* actions)
{
    std::set<std::uint32_t> labels;
    for (int i = 0; i < actions->GetSize(); ++i) {
        const CAction* action = actions->GetAction(i);
        if (action == nullptr)
            continue;
        const auto index = static_cast<std::uint32_t>(i);
        if (const auto end = block_end(*action, index))
            labels.insert(*end);
        switch (action->GetClassID()) {
        case ID_CTryAction: {
            const auto& t = static_cast<const CTryAction&>(*action);
            if (t.m_TryEndValid)
                labels.insert(index_of(t.m_TryEndIndex));
            if (t.m_CatchBlockFlag && t.m_CatchEndValid)
                labels.insert(index_of(t.m_CatchEndIndex));
            break;
        }
        case ID_CJumpAction:
        case ID_CIfAction: {
            const auto& b = static_cast<const CBranchAction&>(*action);
            if (b.m_TargetValid)
                labels.insert(index_of(b.m_TargetIndex));
            break;
        }
        default:
            break;
        }
    }
    return labels;
}

printer::printer(CActionsItem& actions, int flags)
    : m_actions(&actions), m_labels(make_labels(&actions)), m_flags(flags), m_swf_version(Model::SWFVersionOf(&actions))
{
}

std::wstring printer::print()
{
    const auto size = static_cast<std::uint32_t>(m_actions->GetSize());
    // m_index is a member so the helpers below see which action is current.
    for (m_index = 0; m_index < size; ++m_index) {
        // Closing first means the line of the first action after a block is printed at the outer
        // level.
        close_blocks();
        if (m_flags & listing)
            print_pi_code();
        if (m_flags & hex_dump)
            print_dump();
        // The extra level is applied only after this action's listing and dump lines, so the
        // opening action itself stays at the outer level.
        if (m_open_block) {
            ++m_out.level;
            m_open_block = false;
        }
    }
    // In a list of 5 actions, a jump to index 5 gets its label printed alone here, after the last
    // action.
    if ((m_flags & listing) && m_labels.count(size))
        m_out << manip::label(size) << L'\n';
    return m_out.str();
}

// The loop never pops the bottom entry of m_block_ends. With ends 12 then 20 pushed, nothing
// closes at index 12 because the top is 20. At index 20 both pop, since 12 is also at or before
// 20.
void printer::close_blocks()
{
    // Every block ending here closes, and so does one whose end was passed inside a
    // block that ended later (blocks of a malformed script need not nest).
    while (m_block_ends.size() > 1 && m_block_ends.back() <= m_index)
        remove_indent();
}

void printer::remove_indent()
{
    m_block_ends.pop_back();
    // The level never drops below zero, even when more blocks close than were opened.
    if (m_out.level > 0)
        --m_out.level;
}

void printer::print_pi_code()
{
    // Unlabelled lines get an empty label so the mnemonics stay in one column.
    m_out << (m_labels.count(m_index) ? manip::label(m_index) : manip::empty_label());
    m_out.indent();
    const CAction* action = m_actions->GetAction(static_cast<int>(m_index));
    // A null action is listed with the mnemonic for 0xFF and no operands.
    m_out << mnemonic(action ? action->m_ActionCode : 0xFF) << L' ';
    if (action)
        print_action();
    m_out << L'\n';
}

void printer::print_dump()
{
    // With the listing on, the dump line is padded like a listing line so it sits under that line.
    if (m_flags & listing) {
        m_out << manip::empty_label();
        m_out.indent();
    }
    CAction* action = m_actions->GetAction(static_cast<int>(m_index));
    if (action == nullptr) {
        m_out << L'\n';
        return;
    }
    m_out << manip::hex(action->m_ActionCode);
    // Codes from 0x80 up carry a length. It is shown as two bytes, low first, followed by every
    // body byte; a 3-byte body gives "03 00".
    if (action->m_ActionCode >= 0x80) {
        const std::string body = payload(*action);
        m_out << L' ' << manip::hex(static_cast<std::uint8_t>(body.size() & 0xFF)) << L' '
              << manip::hex(static_cast<std::uint8_t>((body.size() >> 8) & 0xFF));
        for (unsigned char byte : body)
            m_out << L' ' << manip::hex(byte);
    }
    m_out << L'\n';
}

void printer::print_address(std::uint32_t n) { m_out << L" #" << n; }

void printer::print_address(const wchar_t* text, std::uint32_t n)
{
    m_out << L' ' << text;
    print_address(n);
}

// A resolved position prints as " ends at #7". Otherwise the byte distance is printed, as in "
// ends at +12 bytes".
void printer::print_position(const wchar_t* text, bool valid, std::int32_t index, long bytes)
{
    if (valid) {
        print_address(text, index_of(index));
        return;
    }
    m_out << L' ' << text << L' ';
    print_distance(bytes);
}

void printer::print_distance(long bytes)
{
    // Negative values carry their own minus sign, so "+" is added only for zero and up. Only 1 and
    // -1 take the singular "byte".
    m_out << (bytes >= 0 ? L"+" : L"") << bytes << (bytes == 1 || bytes == -1 ? L" byte" : L" bytes");
}

std::wstring printer::text(const std::string& bytes) const { return manip::utf8(bytes, m_swf_version); }

// Nothing is printed when no constant pool has been listed yet or the index is past its end.
void printer::print_pool_item(unsigned long index)
{
    if (m_pool == nullptr || index >= static_cast<unsigned long>(m_pool->GetSize()))
        return;
    m_out << manip::quoted(text(static_cast<const C0TrmStringItem*>(m_pool->GetItem(static_cast<int>(index)))->GetStr()));
    if (m_flags & pool_indexes)
        m_out << L'(' << index << L')';
}

// Actions with no case here print only their mnemonic. With indent_blocks, an action that has a
// block end pushes it and raises m_open_block, which print consumes after this line.
void printer::print_action()
{
    CAction& a = *m_actions->GetAction(static_cast<int>(m_index));
    switch (a.GetClassID()) {
    case ID_CGoToFrameAction: on_gotoFrame(static_cast<CGoToFrameAction&>(a)); break;
    case ID_CGetURLAction: on_getUrl(static_cast<CGetURLAction&>(a)); break;
    case ID_CStoreRegister2Action: on_storeReg(static_cast<CStoreRegister2Action&>(a)); break;
    case ID_CConstantPoolAction: on_constantPool(static_cast<CConstantPoolAction&>(a)); break;
    case ID_CWaitForFrameAction: on_waitForFrame(static_cast<CWaitForFrameAction&>(a)); break;
    case ID_CSetTargetAction: on_setTarget(static_cast<CSetTargetAction&>(a)); break;
    case ID_CGoToLabelAction: on_gotoLabel(static_cast<CGoToLabelAction&>(a)); break;
    case ID_CWaitForFrame2Action: on_waitForFrame2(static_cast<CWaitForFrame2Action&>(a)); break;
    case ID_CDefineFunction2Action: on_defineFunction2(static_cast<CDefineFunction2Action&>(a)); break;
    case ID_CTryAction: on_try(static_cast<CTryAction&>(a)); break;
    case ID_CWithAction: on_with(static_cast<CWithAction&>(a)); break;
    case ID_CPushAction: on_push(static_cast<CPushAction&>(a)); break;
    case ID_CJumpAction: on_jump(static_cast<CBranchAction&>(a)); break;
    case ID_CGetURL2Action: on_getUrl2(static_cast<CGetURL2Action&>(a)); break;
    case ID_CDefineFunctionAction: on_defineFunction(static_cast<CDefineFunctionAction&>(a)); break;
    case ID_CIfAction: on_if(static_cast<CBranchAction&>(a)); break;
    case ID_CGoToFrame2Action: on_gotoFrame2(static_cast<CGoToFrame2Action&>(a)); break;
    default: break;
    }
    if (!(m_flags & indent_blocks))
        return;
    // Wait-for-frame skips count as blocks too, so the actions they skip are indented.
    if (const auto end = block_end(a, m_index)) {
        m_block_ends.push_back(*end);
        m_open_block = true;
    }
}

void printer::on_gotoFrame(const CGoToFrameAction& a) { m_out << a.m_Frame; }

void printer::on_getUrl(const CGetURLAction& a)
{
    m_out << manip::quoted(text(a.m_URL->GetStr())) << L" target:" << manip::quoted(text(a.m_Target->GetStr()));
}

void printer::on_storeReg(const CStoreRegister2Action& a) { m_out << L"@reg" << unsigned(a.m_Register); }

// Besides listing the entries as "0:..." pairs, this replaces m_pool, so later dictionary pushes
// resolve against this pool.
void printer::on_constantPool(const CConstantPoolAction& a)
{
    m_pool = a.m_ConstantPool.get();
    for (int k = 0; k < m_pool->GetSize(); ++k) {
        if (k > 0)
            m_out << L' ';
        m_out << k << L':' << manip::quoted(text(static_cast<const C0TrmStringItem*>(m_pool->GetItem(k))->GetStr()));
    }
}

void printer::on_waitForFrame(const CWaitForFrameAction& a)
{
    m_out << a.m_Frame << L' ';
    print_address(L"else goto", skip_target(m_index, a.m_SkipCount));
}

void printer::on_setTarget(const CSetTargetAction& a)
{
    m_out << L' ' << manip::quoted(text(a.m_TargetName->GetStr()));
}

void printer::on_gotoLabel(const CGoToLabelAction& a)
{
    m_out << L' ' << manip::quoted(text(a.m_LabelName->GetStr()));
}

void printer::on_waitForFrame2(const CWaitForFrame2Action& a)
{
    print_address(L"else goto", skip_target(m_index, a.m_SkipCount));
}

void printer::print_function_name(const std::string& name)
{
    if (!name.empty())
        m_out << L' ' << manip::escaped(text(name));
    m_out << L'(';
}

// A parameter with a nonzero register is shown as that register, and one with register 0 by its
// name. The end falls back to m_CodeSize bytes when it could not be placed.
void printer::on_defineFunction2(const CDefineFunction2Action& a)
{
    print_function_name(a.m_Name->GetStr());
    for (int i = 0; i < a.m_Params->GetSize(); ++i) {
        const auto* p = static_cast<const CRegisterParam*>(a.m_Params->GetItem(i));
        if (i > 0)
            m_out << L", ";
        if (p->m_Register != 0)
            m_out << L"@reg" << unsigned(p->m_Register);
        else
            m_out << manip::escaped(text(p->m_TrmString->GetStr()));
    }
    m_out << L") " << L" registers:" << unsigned(a.m_RegisterCount);
    print_position(L"ends at", a.m_BodyEndValid, a.m_BodyEndIndex, a.m_CodeSize);
}

// Distances add up from the try action: with try, catch and finally sizes of 10, 5 and 3, the
// catch starts at +10, finally at +15 and the end at +18.
void printer::on_try(const CTryAction& a)
{
    const long catch_at = a.m_TrySize, finally_at = catch_at + a.m_CatchSize, end = finally_at + a.m_FinallySize;
    if (a.m_CatchBlockFlag) {
        print_position(L"catch at", a.m_TryEndValid, a.m_TryEndIndex, catch_at);
        m_out << L' ';
    }
    if (a.m_FinallyBlockFlag) {
        print_position(L"finally at", a.m_CatchEndValid, a.m_CatchEndIndex, finally_at);
        m_out << L' ';
    }
    print_position(L"ends at", a.m_FinallyEndValid, a.m_FinallyEndIndex, end);
}

void printer::on_with(const CWithAction& a) { print_position(L"ends at", a.m_BlockEndValid, a.m_BlockEndIndex, a.m_Size); }

// Values are space-separated. A property index is checked first, dictionary values print their
// pool string, and unknown kinds print nothing.
void printer::on_push(const CPushAction& a)
{
    const CPushArrayItems& values = *a.m_Data;
    for (int i = 0; i < values.GetSize(); ++i) {
        if (i > 0)
            m_out << L' ';
        const CSWFItem& v = *values.GetItem(i);
        const int id = v.GetClassID();
        if (const int property = GetPropertyIndex(id); property >= 0) {
            // A property index pushed by an old movie: the number it stands for.
            m_out << property;
            continue;
        }
        switch (id) {
        case ID_CPONull: m_out << L"null"; break;
        case ID_CPONone: m_out << L"undefined"; break;
        case ID_CPOString: m_out << manip::quoted(text(static_cast<const CPOString&>(v).GetStr())); break;
        case ID_CPOStoreRegister: m_out << L"@reg" << unsigned(static_cast<const CPOStoreRegister&>(v).m_Register); break;
        case ID_CPOBoolean: m_out << manip::boolean(static_cast<const CPOBoolean&>(v).m_Value != 0); break;
        case ID_CPODouble: m_out << manip::real(static_cast<const CPODouble&>(v).m_Value); break;
        case ID_CPOU32: m_out << static_cast<long>(static_cast<const CPOU32&>(v).m_Value); break;
        case ID_CPODictionaryU8: print_pool_item(static_cast<const CPODictionaryU8&>(v).m_Index); break;
        case ID_CPODictionaryU16: print_pool_item(static_cast<const CPODictionaryU16&>(v).m_Index); break;
        case ID_CPOFloat: m_out << manip::real(static_cast<const CPOFloat&>(v).m_Value); break;
        default: break;
        }
    }
}

// Prints "#n" when the target was placed on an action, else the raw branch offset in bytes.
void printer::on_jump(const CBranchAction& a)
{
    if (a.m_TargetValid)
        m_out << L'#' << index_of(a.m_TargetIndex);
    else
        print_distance(a.m_BranchOffset);
}

// In the flags, the low two bits give the method, bit 0x40 chooses a sprite target over a window,
// and bit 0x80 asks to load variables.
void printer::on_getUrl2(const CGetURL2Action& a)
{
    // Method 3 is reserved and has no name: it shows as its number.
    const unsigned method = a.m_Flags & 3u;
    if (method == 3)
        m_out << L" method:" << method;
    else if (method != 0)
        m_out << L" method:" << kMethods[method];
    m_out << L" target:" << ((a.m_Flags & 0x40) ? L"sprite" : L"window");
    m_out << L" loadVars:" << manip::boolean((a.m_Flags & 0x80) != 0);
}

void printer::on_defineFunction(const CDefineFunctionAction& a)
{
    print_function_name(a.m_Name->GetStr());
    for (int i = 0; i < a.m_Params->GetSize(); ++i) {
        if (i > 0)
            m_out << L", ";
        // Parameters of this older function kind are names only, with no registers.
        m_out << manip::escaped(text(static_cast<const C0TrmStringItem*>(a.m_Params->GetItem(i))->GetStr()));
    }
    m_out << L") ";
    print_position(L"ends at", a.m_BodyEndValid, a.m_BodyEndIndex, a.m_CodeSize);
}

void printer::on_if(const CBranchAction& a)
{
    m_out << L"true goto";
    if (a.m_TargetValid)
        print_address(index_of(a.m_TargetIndex));
    else {
        m_out << L' ';
        print_distance(a.m_BranchOffset);
    }
}

// The scene bias is printed only when its flag is set.
void printer::on_gotoFrame2(const CGoToFrame2Action& a)
{
    m_out << L" play:" << manip::boolean(a.m_PlayFlag);
    if (a.m_SceneBiasFlag)
        m_out << L" sceneBias:" << a.m_SceneBias;
}

} // namespace pi_code::details
