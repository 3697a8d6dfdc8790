/*
 * Declares the action records that carry operands and the two parameter containers used by the
 * function definitions. The simple actions derive from TFieldAction and name their members once,
 * in a static Fields template that a visitor V walks, so adding an operand means one member and
 * one Field or String call. The others (constant pool, both function definitions, Try, With, the
 * branches and GoToFrame2) override ReadSWF, WriteSWF, MakeCopy and Describe themselves. Owned
 * strings and lists sit in unique_ptr members and are replaced through Set methods that take a
 * const pointer to another item. Every action with a block or branch keeps the 16-bit size or
 * distance of the record beside a 32-bit index and a validity flag.
 */
#pragma once

#include "LowCore/actions/Actions.h"
#include "LowCore/movie/StringItems.h"

#include <cstdint>

// The actions whose records carry operands. Each reads its record body into public
// members and writes it back field by field. Distances of blocks and branches are
// turned into target indexes by the action list; the indexes are 32-bit so that
// scripts of any length keep their targets.

class CGoToFrameAction : public TFieldAction<CGoToFrameAction> {
public:
    using TFieldAction::TFieldAction;
    int GetClassID() const override { return ID_CGoToFrameAction; }

    // V visits the fields in the order of these calls; each call gives it a display name and a
    // member pointer.
    template <class V>
    static void Fields(V& v)
    {
        v.Field("frame", &CGoToFrameAction::m_Frame);
    }

    // Unsigned 16 bits, so frame numbers above 65535 cannot be held.
    std::uint16_t m_Frame = 0;
};

class CGetURLAction : public TFieldAction<CGetURLAction> {
public:
    CGetURLAction(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CGetURLAction; }
    void SetURL(const C0TrmStringItem* url);
    void SetTarget(const C0TrmStringItem* target);

    template <class V>
    static void Fields(V& v)
    {
        // Both strings take kAnyStyle; the URL comes before the target.
        v.String("url", &CGetURLAction::m_URL, kAnyStyle);
        v.String("target", &CGetURLAction::m_Target, kAnyStyle);
    }

    // Owned by the action; SetURL and SetTarget replace these from another item.
    std::unique_ptr<C0TrmStringItem> m_URL;
    std::unique_ptr<C0TrmStringItem> m_Target;
};

class CStoreRegister2Action : public TFieldAction<CStoreRegister2Action> {
public:
    using TFieldAction::TFieldAction;
    int GetClassID() const override { return ID_CStoreRegister2Action; }

    template <class V>
    static void Fields(V& v)
    {
        v.Field("register", &CStoreRegister2Action::m_Register);
    }

    // One byte, so only registers 0 to 255 can be named.
    std::uint8_t m_Register = 0;
};

class CConstantPoolAction : public CAction {
public:
    CConstantPoolAction(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CConstantPoolAction; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetConstantPool(const C0TrmStringsItem* pool);
    void SetDumpProtect(const CDumpItem* bytes);

    // The pool that the one- and two-byte dictionary values of a Push index into.
    std::unique_ptr<C0TrmStringsItem> m_ConstantPool;
    // Whatever follows the strings inside the record, kept so that it is written back.
    std::unique_ptr<CDumpItem> m_DumpProtect;
};

class CWaitForFrameAction : public TFieldAction<CWaitForFrameAction> {
public:
    using TFieldAction::TFieldAction;
    int GetClassID() const override { return ID_CWaitForFrameAction; }

    template <class V>
    static void Fields(V& v)
    {
        v.Field("frame", &CWaitForFrameAction::m_Frame);
        // The skip count comes after the frame number in the visiting order.
        v.Field("skip count", &CWaitForFrameAction::m_SkipCount);
    }

    std::uint16_t m_Frame = 0;
    // Counts actions, not bytes.
    std::uint8_t m_SkipCount = 0;
};

class CSetTargetAction : public TFieldAction<CSetTargetAction> {
public:
    CSetTargetAction(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CSetTargetAction; }
    void SetTargetName(const C0TrmStringItem* name);

    template <class V>
    static void Fields(V& v)
    {
        // The only operand; one string with kAnyStyle.
        v.String("target", &CSetTargetAction::m_TargetName, kAnyStyle);
    }

    std::unique_ptr<C0TrmStringItem> m_TargetName;
};

class CGoToLabelAction : public TFieldAction<CGoToLabelAction> {
public:
    CGoToLabelAction(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CGoToLabelAction; }
    void SetLabelName(const C0TrmStringItem* name);

    template <class V>
    static void Fields(V& v)
    {
        // The only operand; the label is one string with kAnyStyle.
        v.String("label", &CGoToLabelAction::m_LabelName, kAnyStyle);
    }

    std::unique_ptr<C0TrmStringItem> m_LabelName;
};

class CWaitForFrame2Action : public TFieldAction<CWaitForFrame2Action> {
public:
    using TFieldAction::TFieldAction;
    int GetClassID() const override { return ID_CWaitForFrame2Action; }

    template <class V>
    static void Fields(V& v)
    {
        v.Field("skip count", &CWaitForFrame2Action::m_SkipCount);
    }

    // Counts actions, not bytes.
    std::uint8_t m_SkipCount = 0;
};

// A parameter of DefineFunction2: the register it lives in (0 for none) and its name.
class CRegisterParam : public TFieldRecord<CRegisterParam, CSWFItem> {
public:
    CRegisterParam(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CRegisterParam; }
    void SetTrmString(const C0TrmStringItem* name);

    template <class V>
    static void Fields(V& v)
    {
        // The register byte comes before the name in the visiting order.
        v.Field("register", &CRegisterParam::m_Register);
        v.String("name", &CRegisterParam::m_TrmString, kAnyStyle);
    }

    std::uint8_t m_Register = 0;
    std::unique_ptr<C0TrmStringItem> m_TrmString;
};

// The parameters of DefineFunction2; the action writes their count itself.
class CRegisterParamS : public CSWFItemsDefineCountable {
public:
    // Only the list of parameters; it carries no count of its own.
    CRegisterParamS(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CRegisterParamS; }
};

class CDefineFunction2Action : public CAction {
public:
    CDefineFunction2Action(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDefineFunction2Action; }
    bool ReadSWF(CSWFStream* s) override;
    // Writes the number of parameters held, whatever m_NumParams said.
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetName(const C0TrmStringItem* name);
    void SetParams(const CRegisterParamS* params);

    std::unique_ptr<C0TrmStringItem> m_Name;
    // The count as read; it is not kept in step with m_Params when the list is edited.
    std::uint16_t m_NumParams = 0;
    // The number of registers the function body is given.
    std::uint8_t m_RegisterCount = 0;
    // These eight flags follow the order of the first flag byte of the record; the seven reserved
    // bits and the global flag make up the second.
    bool m_PreloadParentFlag = false;
    bool m_PreloadRootFlag = false;
    bool m_SuppressSuperFlag = false;
    bool m_PreloadSuperFlag = false;
    bool m_SuppressArgumentsFlag = false;
    bool m_PreloadArgumentsFlag = false;
    bool m_SuppressThisFlag = false;
    bool m_PreloadThisFlag = false;
    // The 7 reserved bits, kept as read.
    std::uint32_t m_Reserved = 0;
    bool m_PreloadGlobalFlag = false;
    std::unique_ptr<CRegisterParamS> m_Params;
    // Size in bytes of the function body that follows the record.
    std::uint16_t m_CodeSize = 0;
    // Index into the action list where the body ends, held in 32 bits as the header comment
    // explains.
    std::int32_t m_BodyEndIndex = 0;
    bool m_BodyEndValid = true;
};

class CTryAction : public CAction {
public:
    CTryAction(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CTryAction; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetCatchName(const C0TrmStringItem* name);

    // The 5 reserved bits, kept as read.
    std::uint32_t m_Reserved = 0;
    bool m_CatchInRegisterFlag = false;
    bool m_FinallyBlockFlag = false;
    bool m_CatchBlockFlag = false;
    // Byte sizes of the try, catch and finally blocks, which follow the record in that order.
    std::uint16_t m_TrySize = 0;
    std::uint16_t m_CatchSize = 0;
    std::uint16_t m_FinallySize = 0;
    std::int32_t m_TryEndIndex = 0;
    std::int32_t m_CatchEndIndex = 0;
    std::int32_t m_FinallyEndIndex = 0;
    bool m_TryEndValid = true;
    bool m_CatchEndValid = true;
    bool m_FinallyEndValid = true;
    // The record holds either a catch name or a catch register, chosen by m_CatchInRegisterFlag;
    // both members exist so either form can be kept.
    std::unique_ptr<C0TrmStringItem> m_CatchName;
    std::uint8_t m_CatchRegister = 0;
};

class CWithAction : public CAction {
public:
    using CAction::CAction;
    int GetClassID() const override { return ID_CWithAction; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    // Size in bytes of the block the With applies to.
    std::uint16_t m_Size = 0;
    std::int32_t m_BlockEndIndex = 0;
    bool m_BlockEndValid = true;
};

// If and Jump: a signed 16-bit distance from the end of the record.
class CBranchAction : public CAction {
public:
    using CAction::CAction;
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    // Example: an If whose offset is 12 skips the two 6-byte Push records after it (opcode, length
    // 3, type 0, one character, terminator) and lands on the third action.
    std::int32_t m_BranchOffset = 0;
    // The action the distance leads to, as an index into the action list.
    std::int32_t m_TargetIndex = 0;
    bool m_TargetValid = true;
};

// Jump and If share the record layout and differ only in their class id.
class CJumpAction : public CBranchAction {
public:
    using CBranchAction::CBranchAction;
    int GetClassID() const override { return ID_CJumpAction; }
};

class CIfAction : public CBranchAction {
public:
    using CBranchAction::CBranchAction;
    int GetClassID() const override { return ID_CIfAction; }
};

class CGetURL2Action : public TFieldAction<CGetURL2Action> {
public:
    using TFieldAction::TFieldAction;
    int GetClassID() const override { return ID_CGetURL2Action; }

    template <class V>
    static void Fields(V& v)
    {
        // One byte kept whole rather than split into flag members, so unknown bits survive a round
        // trip.
        v.Field("flags", &CGetURL2Action::m_Flags);
    }

    // Kept whole: send method in bits 0-1 (0 none, 1 GET, 2 POST), load target in
    // bit 6, load variables in bit 7.
    std::uint8_t m_Flags = 0;
};

class CDefineFunctionAction : public CAction {
public:
    CDefineFunctionAction(CSWFObject* parent, unsigned char style);
    int GetClassID() const override { return ID_CDefineFunctionAction; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;
    void SetName(const C0TrmStringItem* name);
    void SetParams(const C0TrmStringsItem* params);

    std::unique_ptr<C0TrmStringItem> m_Name;
    std::unique_ptr<C0TrmStringsItem> m_Params;
    // Size in bytes of the function body that follows the record.
    std::uint16_t m_CodeSize = 0;
    std::int32_t m_BodyEndIndex = 0;
    bool m_BodyEndValid = true;
};

class CGoToFrame2Action : public CAction {
public:
    using CAction::CAction;
    int GetClassID() const override { return ID_CGoToFrame2Action; }
    bool ReadSWF(CSWFStream* s) override;
    bool WriteSWF(CSWFStream* s) override;
    void MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const override;
    void Describe(CObjectDescriber& d) const override;

    // The 6 reserved bits, kept as read.
    std::uint32_t m_Reserved = 0;
    bool m_SceneBiasFlag = false;
    bool m_PlayFlag = false;
    // In the record only when m_SceneBiasFlag is set.
    std::uint16_t m_SceneBias = 0;
};
