/*
 * Reads, writes, copies and describes the operands of actions that carry data after their code:
 * URL, target and label strings, the constant pool, function definitions with and without register
 * parameters, Try, With, branches and GoToFrame2. Helpers in the unnamed namespace read and write
 * single-bit flags and write reserved bit fields back only when they fit. They also peek a 16-bit
 * count without consuming it, so a list can be checked against the remaining data before it is
 * read. Reads made with the Get* calls have no status, so success is judged afterwards with
 * NoShortfall, while writes chain the stream's boolean results. The end-index and valid fields are
 * not part of the stream here; they are only copied and described.
 */
#include "LowCore/actions/OperandActions.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFStream.h"

namespace {

// The Get* reads return no status, so success is judged afterwards from the stream's deficit.
bool NoShortfall(const CSWFStream* s) { return s->GetDeficit() >= 0; }

// Reads one bit. The flag is set from the bit even when the read fails, and the caller decides
// whether to check.
bool ReadFlag(CSWFStream* s, bool& flag)
{
    unsigned long bit = 0;
    const bool ok = s->ReadBits(&bit, 1);
    // Only a bit value of exactly 1 counts as set.
    flag = bit == 1;
    return ok;
}

bool WriteFlag(CSWFStream* s, bool flag) { return s->WriteBits(flag ? 1 : 0, 1); }

// Reserved bits are written back as read; a value wider than its field is refused.
bool WriteReserved(const CSWFObject& owner, CSWFStream* s, std::uint32_t value, unsigned char bits)
{
    // Example: a 5-bit field with value 32 leaves a non-zero value >> 5, so it is reported and
    // nothing is written.
    if (value >> bits) {
        owner.Report(kItemWriteFailed, static_cast<int>(value), 4, "%s", "reserved value wider than its field");
        return false;
    }
    return s->WriteBits(value, bits);
}

// The 16-bit count at the position, without consuming it; -1 when it is not there.
long PeekCount(const CSWFStream* s)
{
    // Returns -1 unless at least 2 bytes remain and GetBit() is 8.
    const long rest = s->GetDataRest();
    if (rest < 2 || s->GetBit() != 8)
        return -1;
    const std::uint8_t* p = s->GetData() + s->GetPosition();
    // Little-endian: bytes 0x03 0x01 give 0x103 = 259. The position does not move, so the list
    // read that follows reads the count again.
    return p[0] | (p[1] << 8);
}

// Every string operand is a fresh null-terminated string item with the given parent and any style.
std::unique_ptr<C0TrmStringItem> NewString(CSWFObject* parent)
{
    return std::make_unique<C0TrmStringItem>(parent, kAnyStyle);
}

void DescribeString(CObjectDescriber& d, const char* name, const C0TrmStringItem& s)
{
    d.Text(name, s.GetStr());
}

} // namespace

// GoToFrame

// GetURL

CGetURLAction::CGetURLAction(CSWFObject* parent, unsigned char style)
    : TFieldAction(parent, style), m_URL(NewString(parent)), m_Target(NewString(parent))
{
}

// The setters install the given item into the member with this action's parent and style.
void CGetURLAction::SetURL(const C0TrmStringItem* url) { Model::InstallCopy(m_URL, url, m_Parent, m_ItemStyle); }
void CGetURLAction::SetTarget(const C0TrmStringItem* target) { Model::InstallCopy(m_Target, target, m_Parent, m_ItemStyle); }

// StoreRegister

// ConstantPool

CConstantPoolAction::CConstantPoolAction(CSWFObject* parent, unsigned char style)
    : CAction(parent, style),
      m_ConstantPool(std::make_unique<C0TrmStringsItem>(parent, kAnyStyle)),
      m_DumpProtect(std::make_unique<CDumpItem>(parent, kAnyStyle))
{
}

// Reads the constant pool, then keeps any bytes after the strings in m_DumpProtect so they are
// written back unchanged.
bool CConstantPoolAction::ReadSWF(CSWFStream* s)
{
    // Every string takes at least its terminator.
    const long count = PeekCount(s);
    // The +2 covers the 2 count bytes, which PeekCount did not consume. With one byte per unit, a
    // count of 5 needs at least 7 bytes.
    if (count < 0 || !Model::CountFits(s, static_cast<std::uint64_t>(count) + 2, 1))
        return false;
    const bool ok = m_ConstantPool->ReadSWF(s);
    // Cleared first so bytes from an earlier read are not written again when nothing follows the
    // strings.
    m_DumpProtect->SetEmpty();
    const long rest = s->GetDataRest();
    // Whatever remains in the stream after the strings is taken, however many bytes that is.
    if (rest > 0) {
        m_DumpProtect->SetReadingSize(static_cast<unsigned long>(rest));
        m_DumpProtect->ReadSWF(s);
    }
    // The pool result and a shortfall decide the result; the trailing-bytes read does not.
    return ok && NoShortfall(s);
}

bool CConstantPoolAction::WriteSWF(CSWFStream* s)
{
    if (!m_ConstantPool->WriteSWF(s))
        return false;
    // The trailing bytes are written only when there are some, after the strings, as they were
    // read.
    return m_DumpProtect->IsEmpty() || m_DumpProtect->WriteSWF(s);
}

void CConstantPoolAction::SetConstantPool(const C0TrmStringsItem* pool) { Model::InstallCopy(m_ConstantPool, pool, m_Parent, m_ItemStyle); }
void CConstantPoolAction::SetDumpProtect(const CDumpItem* bytes) { Model::InstallCopy(m_DumpProtect, bytes, m_Parent, m_ItemStyle); }

void CConstantPoolAction::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CAction>(this, parent, style, out)) {
        c->SetConstantPool(m_ConstantPool.get());
        c->SetDumpProtect(m_DumpProtect.get());
    }
}

// Strings are named by index, e.g. "[0]", "[1]"; the cast requires every pool item to be a string
// item.
void CConstantPoolAction::Describe(CObjectDescriber& d) const
{
    CAction::Describe(d);
    d.Field("count", static_cast<std::int64_t>(m_ConstantPool->GetSize()));
    // GetSize() is read on each pass, so the loop follows the current pool size.
    for (int i = 0; i < m_ConstantPool->GetSize(); ++i)
        DescribeString(d, ("[" + std::to_string(i) + "]").c_str(),
                       *static_cast<const C0TrmStringItem*>(m_ConstantPool->GetItem(i)));
    if (!m_DumpProtect->IsEmpty())
        d.Bytes("after the strings", m_DumpProtect->m_Data->GetData(), m_DumpProtect->m_Data->GetSize());
}

// WaitForFrame

// SetTarget

CSetTargetAction::CSetTargetAction(CSWFObject* parent, unsigned char style)
    : TFieldAction(parent, style), m_TargetName(NewString(parent))
{
}

// Installs the name with this action's parent and style.
void CSetTargetAction::SetTargetName(const C0TrmStringItem* name) { Model::InstallCopy(m_TargetName, name, m_Parent, m_ItemStyle); }

// GoToLabel

CGoToLabelAction::CGoToLabelAction(CSWFObject* parent, unsigned char style)
    : TFieldAction(parent, style), m_LabelName(NewString(parent))
{
}

void CGoToLabelAction::SetLabelName(const C0TrmStringItem* name) { Model::InstallCopy(m_LabelName, name, m_Parent, m_ItemStyle); }

// WaitForFrame2

// Register parameters

CRegisterParam::CRegisterParam(CSWFObject* parent, unsigned char style)
    : TFieldRecord(parent, style), m_TrmString(NewString(parent))
{
}

void CRegisterParam::SetTrmString(const C0TrmStringItem* name) { Model::InstallCopy(m_TrmString, name, m_Parent, m_ItemStyle); }

// List items default to the register-parameter class.
CRegisterParamS::CRegisterParamS(CSWFObject* parent, unsigned char style) : CSWFItemsDefineCountable(parent, style)
{
    m_DefaultClassID = ID_CRegisterParam;
}

// DefineFunction2

CDefineFunction2Action::CDefineFunction2Action(CSWFObject* parent, unsigned char style)
    : CAction(parent, style), m_Name(NewString(parent)), m_Params(std::make_unique<CRegisterParamS>(parent, kAnyStyle))
{
}

// Operand layout: name, parameter count, register count, eight flags, reserved bits, the
// preload-global flag, the parameters and the code size.
bool CDefineFunction2Action::ReadSWF(CSWFStream* s)
{
    // The name's result is not checked on its own; the shortfall check after the fixed fields
    // covers it.
    m_Name->ReadSWF(s);
    m_NumParams = s->GetU16();
    m_RegisterCount = s->GetU8();
    // The order here fixes the bit layout and must match WriteSWF.
    for (bool* flag : {&m_PreloadParentFlag, &m_PreloadRootFlag, &m_SuppressSuperFlag, &m_PreloadSuperFlag,
                       &m_SuppressArgumentsFlag, &m_PreloadArgumentsFlag, &m_SuppressThisFlag, &m_PreloadThisFlag})
        ReadFlag(s, *flag);
    unsigned long reserved = 0;
    // The 7 bits between the eight flags and the preload-global flag are kept in m_Reserved, which
    // WriteSWF puts back.
    CheckReserved(this, s, 7, &reserved, 0);
    m_Reserved = static_cast<std::uint32_t>(reserved);
    ReadFlag(s, m_PreloadGlobalFlag);
    // The list is told how many items to read, because the count is read here rather than by the
    // list.
    m_Params->SetCount(m_NumParams);
    // A parameter takes at least its register byte and the name's terminator.
    bool params = NoShortfall(s) && Model::CountFits(s, m_NumParams, 2);
    // The parameter list is not read when the fixed fields ran short or the count cannot fit the
    // remaining data.
    if (params)
        params = m_Params->ReadSWF(s);
    // The code size is still read after a parameter failure, but the result is already false.
    m_CodeSize = s->GetU16();
    // A true result needs both the parameters and no shortfall.
    return params && NoShortfall(s);
}

// The written count comes from the list as it is now, not from the stored m_NumParams.
bool CDefineFunction2Action::WriteSWF(CSWFStream* s)
{
    const unsigned long count = m_Params->GetCount();
    // The count field is 16 bits, so a list of 65536 or more items cannot be written.
    if (count > 0xFFFF) {
        Report(kItemWriteFailed, static_cast<int>(count), 4, "%s", "too many parameters for their count");
        return false;
    }
    // Keeps m_NumParams in step with the list that is about to be written.
    m_NumParams = static_cast<std::uint16_t>(count);
    bool ok = m_Name->WriteSWF(s) && s->WriteU16(m_NumParams) && s->WriteU8(m_RegisterCount);
    // Each flag is written before ok is tested, so all bit positions are filled even after an
    // earlier failure.
    for (bool flag : {m_PreloadParentFlag, m_PreloadRootFlag, m_SuppressSuperFlag, m_PreloadSuperFlag,
                      m_SuppressArgumentsFlag, m_PreloadArgumentsFlag, m_SuppressThisFlag, m_PreloadThisFlag})
        ok = WriteFlag(s, flag) && ok;
    // Seven reserved bits complete the 16-bit flag field with the eight flags and the
    // preload-global flag.
    ok = WriteReserved(*this, s, m_Reserved, 7) && ok;
    ok = WriteFlag(s, m_PreloadGlobalFlag) && ok;
    // Parameters and code size are written only when everything before them succeeded.
    return ok && m_Params->WriteSWF(s) && s->WriteU16(m_CodeSize);
}

void CDefineFunction2Action::SetName(const C0TrmStringItem* name) { Model::InstallCopy(m_Name, name, m_Parent, m_ItemStyle); }
void CDefineFunction2Action::SetParams(const CRegisterParamS* params) { Model::InstallCopy(m_Params, params, m_Parent, m_ItemStyle); }

// Copies every field, including the body end index and validity, which are not part of the stream.
void CDefineFunction2Action::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CAction>(this, parent, style, out)) {
        c->SetName(m_Name.get());
        c->m_NumParams = m_NumParams;
        c->m_RegisterCount = m_RegisterCount;
        c->m_PreloadParentFlag = m_PreloadParentFlag;
        c->m_PreloadRootFlag = m_PreloadRootFlag;
        c->m_SuppressSuperFlag = m_SuppressSuperFlag;
        c->m_PreloadSuperFlag = m_PreloadSuperFlag;
        c->m_SuppressArgumentsFlag = m_SuppressArgumentsFlag;
        c->m_PreloadArgumentsFlag = m_PreloadArgumentsFlag;
        c->m_SuppressThisFlag = m_SuppressThisFlag;
        c->m_PreloadThisFlag = m_PreloadThisFlag;
        c->m_Reserved = m_Reserved;
        c->m_PreloadGlobalFlag = m_PreloadGlobalFlag;
        c->SetParams(m_Params.get());
        c->m_CodeSize = m_CodeSize;
        // These two fields are copied as they stand, not recomputed.
        c->m_BodyEndIndex = m_BodyEndIndex;
        c->m_BodyEndValid = m_BodyEndValid;
    }
}

// Flags are listed only when set; reserved bits only when non-zero.
void CDefineFunction2Action::Describe(CObjectDescriber& d) const
{
    CAction::Describe(d);
    DescribeString(d, "name", *m_Name);
    d.Field("register count", static_cast<std::int64_t>(m_RegisterCount));
    const std::pair<const char*, bool> flags[] = {
        {"preload parent", m_PreloadParentFlag}, {"preload root", m_PreloadRootFlag},
        {"suppress super", m_SuppressSuperFlag}, {"preload super", m_PreloadSuperFlag},
        {"suppress arguments", m_SuppressArgumentsFlag}, {"preload arguments", m_PreloadArgumentsFlag},
        {"suppress this", m_SuppressThisFlag}, {"preload this", m_PreloadThisFlag},
        {"preload global", m_PreloadGlobalFlag}};
    // Each flag is listed only when true, so an unset flag does not appear.
    for (const auto& [name, value] : flags)
        if (value)
            d.Field(name, true);
    if (m_Reserved)
        d.Field("reserved", static_cast<std::int64_t>(m_Reserved));
    d.Child("params", m_Params.get());
    d.Field("code size", static_cast<std::int64_t>(m_CodeSize));
    d.Field("body end index", static_cast<std::int64_t>(m_BodyEndIndex));
    d.Field("body end valid", m_BodyEndValid);
}

// Try

CTryAction::CTryAction(CSWFObject* parent, unsigned char style)
    : CAction(parent, style), m_CatchName(NewString(parent))
{
}

// Layout: 5 reserved bits and three flags in one byte, three 16-bit block sizes, then a catch
// register or a catch name.
bool CTryAction::ReadSWF(CSWFStream* s)
{
    unsigned long reserved = 0;
    // The 5 reserved bits are kept in m_Reserved so WriteSWF puts them back.
    CheckReserved(this, s, 5, &reserved, 0);
    m_Reserved = static_cast<std::uint32_t>(reserved);
    ReadFlag(s, m_CatchInRegisterFlag);
    ReadFlag(s, m_FinallyBlockFlag);
    ReadFlag(s, m_CatchBlockFlag);
    m_TrySize = s->GetU16();
    m_CatchSize = s->GetU16();
    m_FinallySize = s->GetU16();
    // The flag decides which one is read: a register byte when set, otherwise a null-terminated
    // name.
    if (m_CatchInRegisterFlag)
        m_CatchRegister = s->GetU8();
    else
        m_CatchName->ReadSWF(s);
    // Single reads are not checked; the shortfall decides the result.
    return NoShortfall(s);
}

// Mirrors ReadSWF. The reserved bits and flags are written even after a failure, and the sizes
// only after success.
bool CTryAction::WriteSWF(CSWFStream* s)
{
    bool ok = WriteReserved(*this, s, m_Reserved, 5);
    ok = WriteFlag(s, m_CatchInRegisterFlag) && ok;
    ok = WriteFlag(s, m_FinallyBlockFlag) && ok;
    ok = WriteFlag(s, m_CatchBlockFlag) && ok;
    ok = ok && s->WriteU16(m_TrySize) && s->WriteU16(m_CatchSize) && s->WriteU16(m_FinallySize);
    // Writes the same form that ReadSWF reads for this flag: a register byte or the name.
    return ok && (m_CatchInRegisterFlag ? s->WriteU8(m_CatchRegister) : m_CatchName->WriteSWF(s));
}

void CTryAction::SetCatchName(const C0TrmStringItem* name) { Model::InstallCopy(m_CatchName, name, m_Parent, m_ItemStyle); }

void CTryAction::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CAction>(this, parent, style, out)) {
        c->m_Reserved = m_Reserved;
        c->m_CatchInRegisterFlag = m_CatchInRegisterFlag;
        c->m_FinallyBlockFlag = m_FinallyBlockFlag;
        c->m_CatchBlockFlag = m_CatchBlockFlag;
        c->m_TrySize = m_TrySize;
        c->m_CatchSize = m_CatchSize;
        c->m_FinallySize = m_FinallySize;
        c->m_TryEndIndex = m_TryEndIndex;
        c->m_CatchEndIndex = m_CatchEndIndex;
        c->m_FinallyEndIndex = m_FinallyEndIndex;
        c->m_TryEndValid = m_TryEndValid;
        c->m_CatchEndValid = m_CatchEndValid;
        c->m_FinallyEndValid = m_FinallyEndValid;
        c->SetCatchName(m_CatchName.get());
        c->m_CatchRegister = m_CatchRegister;
    }
}

// Lists the catch register or the catch name, whichever the flag says is in the stream.
void CTryAction::Describe(CObjectDescriber& d) const
{
    CAction::Describe(d);
    if (m_Reserved)
        d.Field("reserved", static_cast<std::int64_t>(m_Reserved));
    d.Field("catch block", m_CatchBlockFlag);
    d.Field("finally block", m_FinallyBlockFlag);
    if (m_CatchInRegisterFlag)
        d.Field("catch register", static_cast<std::int64_t>(m_CatchRegister));
    else
        DescribeString(d, "catch name", *m_CatchName);
    d.Field("try size", static_cast<std::int64_t>(m_TrySize));
    d.Field("catch size", static_cast<std::int64_t>(m_CatchSize));
    d.Field("finally size", static_cast<std::int64_t>(m_FinallySize));
    d.Field("try end index", static_cast<std::int64_t>(m_TryEndIndex));
    d.Field("try end valid", m_TryEndValid);
    d.Field("catch end index", static_cast<std::int64_t>(m_CatchEndIndex));
    d.Field("catch end valid", m_CatchEndValid);
    d.Field("finally end index", static_cast<std::int64_t>(m_FinallyEndIndex));
    d.Field("finally end valid", m_FinallyEndValid);
}

// With

bool CWithAction::ReadSWF(CSWFStream* s)
{
    // The block size is the only operand.
    m_Size = s->GetU16();
    return NoShortfall(s);
}

// Writes the size as stored.
bool CWithAction::WriteSWF(CSWFStream* s)
{
    return s->WriteU16(m_Size);
}

// The block end index and validity are copied as they stand.
void CWithAction::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CAction>(this, parent, style, out)) {
        c->m_Size = m_Size;
        c->m_BlockEndIndex = m_BlockEndIndex;
        c->m_BlockEndValid = m_BlockEndValid;
    }
}

void CWithAction::Describe(CObjectDescriber& d) const
{
    CAction::Describe(d);
    d.Field("size", static_cast<std::int64_t>(m_Size));
    d.Field("block end index", static_cast<std::int64_t>(m_BlockEndIndex));
    d.Field("block end valid", m_BlockEndValid);
}

// If and Jump

bool CBranchAction::ReadSWF(CSWFStream* s)
{
    // A signed 16-bit offset; the target index and validity are not read here.
    m_BranchOffset = s->GetS16();
    return NoShortfall(s);
}

// The offset is held in a wider type, so it is range-checked before the 16-bit write.
bool CBranchAction::WriteSWF(CSWFStream* s)
{
    // Example: an offset of 40000 is reported and the write fails, while -32768 still fits.
    if (m_BranchOffset < -32768 || m_BranchOffset > 32767) {
        Report(kItemWriteFailed, m_BranchOffset, 4, "%s", "branch distance does not fit 16 bits");
        return false;
    }
    return s->WriteS16(static_cast<std::int16_t>(m_BranchOffset));
}

// The target index and validity are copied as they stand.
void CBranchAction::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CAction>(this, parent, style, out)) {
        c->m_BranchOffset = m_BranchOffset;
        c->m_TargetIndex = m_TargetIndex;
        c->m_TargetValid = m_TargetValid;
    }
}

void CBranchAction::Describe(CObjectDescriber& d) const
{
    CAction::Describe(d);
    d.Field("branch offset", static_cast<std::int64_t>(m_BranchOffset));
    d.Field("target index", static_cast<std::int64_t>(m_TargetIndex));
    d.Field("target valid", m_TargetValid);
}

// GetURL2

// DefineFunction

CDefineFunctionAction::CDefineFunctionAction(CSWFObject* parent, unsigned char style)
    : CAction(parent, style), m_Name(NewString(parent)), m_Params(std::make_unique<C0TrmStringsItem>(parent, kAnyStyle))
{
}

// Layout: name, a counted list of parameter names, then the code size. Any failed step ends the
// read.
bool CDefineFunctionAction::ReadSWF(CSWFStream* s)
{
    // Unlike DefineFunction2, a bad name stops the read here.
    if (!m_Name->ReadSWF(s))
        return false;
    // The +2 covers the unconsumed count bytes, with at least one terminator per parameter name.
    const long count = PeekCount(s);
    if (count < 0 || !Model::CountFits(s, static_cast<std::uint64_t>(count) + 2, 1))
        return false;
    // The parameter list reads its own count.
    if (!m_Params->ReadSWF(s))
        return false;
    // The code size is checked only through the shortfall.
    m_CodeSize = s->GetU16();
    return NoShortfall(s);
}

// Same order as ReadSWF; the count is written by the parameter list.
bool CDefineFunctionAction::WriteSWF(CSWFStream* s)
{
    return m_Name->WriteSWF(s) && m_Params->WriteSWF(s) && s->WriteU16(m_CodeSize);
}

void CDefineFunctionAction::SetName(const C0TrmStringItem* name) { Model::InstallCopy(m_Name, name, m_Parent, m_ItemStyle); }
void CDefineFunctionAction::SetParams(const C0TrmStringsItem* params) { Model::InstallCopy(m_Params, params, m_Parent, m_ItemStyle); }

void CDefineFunctionAction::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CAction>(this, parent, style, out)) {
        c->SetName(m_Name.get());
        c->SetParams(m_Params.get());
        c->m_CodeSize = m_CodeSize;
        c->m_BodyEndIndex = m_BodyEndIndex;
        c->m_BodyEndValid = m_BodyEndValid;
    }
}

// Parameters are listed as "param 0", "param 1" and so on; the cast requires every list item to be
// a string item.
void CDefineFunctionAction::Describe(CObjectDescriber& d) const
{
    CAction::Describe(d);
    DescribeString(d, "name", *m_Name);
    // Follows the current size of the list.
    for (int i = 0; i < m_Params->GetSize(); ++i)
        DescribeString(d, ("param " + std::to_string(i)).c_str(),
                       *static_cast<const C0TrmStringItem*>(m_Params->GetItem(i)));
    d.Field("code size", static_cast<std::int64_t>(m_CodeSize));
    d.Field("body end index", static_cast<std::int64_t>(m_BodyEndIndex));
    d.Field("body end valid", m_BodyEndValid);
}

// GoToFrame2

bool CGoToFrame2Action::ReadSWF(CSWFStream* s)
{
    // Layout: 6 reserved bits, the scene-bias and play flags in one byte, then a 16-bit scene bias
    // only when its flag is set.
    unsigned long reserved = 0;
    CheckReserved(this, s, 6, &reserved, 0);
    m_Reserved = static_cast<std::uint32_t>(reserved);
    ReadFlag(s, m_SceneBiasFlag);
    ReadFlag(s, m_PlayFlag);
    // With the flag clear, m_SceneBias keeps its earlier value and is not read.
    if (m_SceneBiasFlag)
        m_SceneBias = s->GetU16();
    return NoShortfall(s);
}

// Mirrors ReadSWF: the reserved bits and flags are written even after a failure.
bool CGoToFrame2Action::WriteSWF(CSWFStream* s)
{
    bool ok = WriteReserved(*this, s, m_Reserved, 6);
    ok = WriteFlag(s, m_SceneBiasFlag) && ok;
    ok = WriteFlag(s, m_PlayFlag) && ok;
    // The scene bias is written only when its flag is set, matching ReadSWF.
    return ok && (!m_SceneBiasFlag || s->WriteU16(m_SceneBias));
}

// m_SceneBias is copied even when its flag is clear.
void CGoToFrame2Action::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CAction>(this, parent, style, out)) {
        c->m_Reserved = m_Reserved;
        c->m_SceneBiasFlag = m_SceneBiasFlag;
        c->m_PlayFlag = m_PlayFlag;
        c->m_SceneBias = m_SceneBias;
    }
}

// Reserved bits are listed only when non-zero.
void CGoToFrame2Action::Describe(CObjectDescriber& d) const
{
    CAction::Describe(d);
    if (m_Reserved)
        d.Field("reserved", static_cast<std::int64_t>(m_Reserved));
    d.Field("play", m_PlayFlag);
    // The scene bias is listed only when its flag is set, because only then is it in the stream.
    if (m_SceneBiasFlag)
        d.Field("scene bias", static_cast<std::int64_t>(m_SceneBias));
}
