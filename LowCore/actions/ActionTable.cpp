/*
 * Maps each action code to its format name, the class an action list reads it into, and its
 * listing word. The rows are kept in strictly ascending code order so that FindActionInfo can
 * search them by halves. A compile-time check enforces that order, so a new code must be inserted
 * at its numerical place rather than appended. GetActionTable hands out the whole table for
 * callers that walk every known code.
 */
#include "LowCore/actions/ActionTable.h"

#include "LowCore/core/ClassIds.h"

#include <algorithm>
#include <iterator>

namespace {

using namespace SwfAction;

// QuickTime has no class: action lists keep it as an unknown action. The listing words
// are those the p-code listings have always printed, "substact" among them.
constexpr ActionInfo kActions[] = {
    {End, "End", ID_CEndAction, "end"},
    {NextFrame, "NextFrame", ID_CNextFrameAction, "nextFrame"},
    {PrevFrame, "PrevFrame", ID_CPreviousFrameAction, "prevFrame"},
    {Play, "Play", ID_CPlayAction, "play"},
    {Stop, "Stop", ID_CStopAction, "stop"},
    {ToggleQuality, "ToggleQuality", ID_CToggleQualityAction, "toggleQuality"},
    {StopSounds, "StopSounds", ID_CStopSoundsAction, "stopSounds"},
    {Add, "Add", ID_CAddAction, "add"},
    {Subtract, "Subtract", ID_CSubtractAction, "substact"},
    {Multiply, "Multiply", ID_CMultiplyAction, "multiply"},
    {Divide, "Divide", ID_CDivideAction, "divide"},
    {Equals, "Equals", ID_CEqualsAction, "equals"},
    {Less, "Less", ID_CLessAction, "less"},
    {And, "And", ID_CAndAction, "and"},
    {Or, "Or", ID_COrAction, "or"},
    {Not, "Not", ID_CNotAction, "not"},
    {StringEquals, "StringEquals", ID_CStringEqualsAction, "stringEquals"},
    {StringLength, "StringLength", ID_CStringLengthAction, "stringLength"},
    {StringExtract, "StringExtract", ID_CStringExtractAction, "stringExtract"},
    {Pop, "Pop", ID_CPopAction, "pop"},
    {ToInteger, "ToInteger", ID_CToIntegerAction, "toInteger"},
    {GetVariable, "GetVariable", ID_CGetVariableAction, "getVariable"},
    {SetVariable, "SetVariable", ID_CSetVariableAction, "setVariable"},
    {SetTarget2, "SetTarget2", ID_CSetTarget2Action, "setTarget2"},
    {StringAdd, "StringAdd", ID_CStringAddAction, "stringAdd"},
    {GetProperty, "GetProperty", ID_CGetPropertyAction, "getProperty"},
    {SetProperty, "SetProperty", ID_CSetPropertyAction, "setProperty"},
    {CloneSprite, "CloneSprite", ID_CCloneSpriteAction, "cloneSprite"},
    {RemoveSprite, "RemoveSprite", ID_CReMoveSpriteAction, "removeSprite"},
    {Trace, "Trace", ID_CTraceAction, "trace"},
    {StartDrag, "StartDrag", ID_CStartDragAction, "startDrag"},
    {EndDrag, "EndDrag", ID_CEndDragAction, "endDrag"},
    {StringLess, "StringLess", ID_CStringLessAction, "stringLess"},
    {Throw, "Throw", ID_CThrowAction, "throw"},
    {CastOp, "CastOp", ID_CCastOpAction, "cast"},
    {ImplementsOp, "ImplementsOp", ID_CImplementsOpAction, "implements"},
    {RandomNumber, "RandomNumber", ID_CRandomNumberAction, "random"},
    {MBStringLength, "MBStringLength", ID_CMBStringLengthAction, "mbStringLength"},
    {CharToAscii, "CharToAscii", ID_CCharToASCIIAction, "charToAscii"},
    {AsciiToChar, "AsciiToChar", ID_CASCIIToCharAction, "asciiToChar"},
    {GetTime, "GetTime", ID_CGetTimeAction, "getTime"},
    {MBStringExtract, "MBStringExtract", ID_CMBStringExtractAction, "mbStringExtract"},
    {MBCharToAscii, "MBCharToAscii", ID_CMBCharToASCIIAction, "mbCharToAscii"},
    {MBAsciiToChar, "MBAsciiToChar", ID_CMBASCIIToCharAction, "mbAsciiToChar"},
    {Delete, "Delete", ID_CDeleteAction, "delete"},
    {Delete2, "Delete2", ID_CDelete2Action, "delete2"},
    {DefineLocal, "DefineLocal", ID_CDefineLocalAction, "defineLocal"},
    {CallFunction, "CallFunction", ID_CCallFunctionAction, "callFunction"},
    {Return, "Return", ID_CReturnAction, "return"},
    {Modulo, "Modulo", ID_CModuloAction, "modulo"},
    {NewObject, "NewObject", ID_CNewObjectAction, "newObject"},
    {DefineLocal2, "DefineLocal2", ID_CDefineLocal2Action, "defineLocal2"},
    {InitArray, "InitArray", ID_CInitArrayAction, "initArray"},
    {InitObject, "InitObject", ID_CInitObjectAction, "initObject"},
    {TypeOf, "TypeOf", ID_CTypeOfAction, "typeOf"},
    {TargetPath, "TargetPath", ID_CTargetPathAction, "targetPath"},
    {Enumerate, "Enumerate", ID_CEnumerateAction, "enumerate"},
    {Add2, "Add2", ID_CAdd2Action, "add2"},
    {Less2, "Less2", ID_CLess2Action, "less2"},
    {Equals2, "Equals2", ID_CEquals2Action, "equals2"},
    {ToNumber, "ToNumber", ID_CToNumberAction, "toNumber"},
    {ToString, "ToString", ID_CToStringAction, "toString"},
    {PushDuplicate, "PushDuplicate", ID_CPushDuplicateAction, "pushDuplicate"},
    {StackSwap, "StackSwap", ID_CStackSwapAction, "stackSwap"},
    {GetMember, "GetMember", ID_CGetMemberAction, "getMember"},
    {SetMember, "SetMember", ID_CSetMemberAction, "setMember"},
    {Increment, "Increment", ID_CIncrementAction, "increment"},
    {Decrement, "Decrement", ID_CDecrementAction, "decrement"},
    {CallMethod, "CallMethod", ID_CCallMethodAction, "callMethod"},
    {NewMethod, "NewMethod", ID_CNewMethodAction, "newMethod"},
    {InstanceOf, "InstanceOf", ID_CInstanceOfAction, "instanceOf"},
    {Enumerate2, "Enumerate2", ID_CEnumerate2Action, "enumerate2"},
    {BitAnd, "BitAnd", ID_CBitAndAction, "bitAnd"},
    {BitOr, "BitOr", ID_CBitOrAction, "bitOr"},
    {BitXor, "BitXor", ID_CBitXorAction, "bitXor"},
    {BitLShift, "BitLShift", ID_CBitLShiftAction, "bitLShift"},
    {BitRShift, "BitRShift", ID_CBitRShiftAction, "bitRShift"},
    {BitURShift, "BitURShift", ID_CBitURShiftAction, "bitURShift"},
    {StrictEquals, "StrictEquals", ID_CStrictEqualsAction, "strictEquals"},
    {Greater, "Greater", ID_CGreaterAction, "greater"},
    {StringGreater, "StringGreater", ID_CStringGreaterAction, "stringGreater"},
    {Extends, "Extends", ID_CExtendsAction, "extends"},
    {GotoFrame, "GotoFrame", ID_CGoToFrameAction, "gotoFrame"},
    {GetURL, "GetURL", ID_CGetURLAction, "getUrl"},
    {StoreRegister, "StoreRegister", ID_CStoreRegister2Action, "storeReg"},
    {ConstantPool, "ConstantPool", ID_CConstantPoolAction, "constantPool"},
    {WaitForFrame, "WaitForFrame", ID_CWaitForFrameAction, "waitForFrame"},
    {SetTarget, "SetTarget", ID_CSetTargetAction, "setTarget"},
    {GoToLabel, "GoToLabel", ID_CGoToLabelAction, "gotoLabel"},
    {WaitForFrame2, "WaitForFrame2", ID_CWaitForFrame2Action, "waitForFrame2"},
    {DefineFunction2, "DefineFunction2", ID_CDefineFunction2Action, "defineFunction2"},
    {Try, "Try", ID_CTryAction, "try"},
    {With, "With", ID_CWithAction, "with"},
    {Push, "Push", ID_CPushAction, "push"},
    {Jump, "Jump", ID_CJumpAction, "jump"},
    {GetURL2, "GetURL2", ID_CGetURL2Action, "getUrl2"},
    {DefineFunction, "DefineFunction", ID_CDefineFunctionAction, "defineFunction"},
    {If, "If", ID_CIfAction, "if"},
    {Call, "Call", ID_CCallAction, "call"},
    {GotoFrame2, "GotoFrame2", ID_CGoToFrame2Action, "gotoFrame2"},
    {QuickTime, "QuickTime", ID_CUnKnownAction, "quickTime"},
};

// Requires each code to be strictly greater than the one before it. The `>=` test also rejects a
// duplicate code, since with two rows for one code the search would only ever find the first.
// Because the function is constexpr and used in a static_assert, it runs at compile time and costs
// nothing at run time.
constexpr bool Ascending()
{
    // Starts at the second row and compares each row with its predecessor, so a table of a single
    // row passes.
    for (std::size_t i = 1; i < std::size(kActions); ++i)
        if (kActions[i - 1].code >= kActions[i].code)
            return false;
    return true;
}
// A row placed out of order stops the build here instead of letting FindActionInfo silently return
// null for codes that are present.
static_assert(Ascending(), "the action table is searched by halves");

} // namespace

// The span views the static array, so it stays valid for the whole run and lists the codes in
// ascending order.
std::span<const ActionInfo> GetActionTable()
{
    return kActions;
}

// lower_bound returns the first row whose code is not less than `code`. For example, 0x16 lies
// between StringExtract (0x15) and Pop (0x17), so the search lands on Pop, the equality test
// fails, and null is returned. A code above QuickTime (0xAA) yields the end iterator and also
// gives null.
const ActionInfo* FindActionInfo(std::uint8_t code)
{
    // The comparator takes a row on the left and the raw byte on the right, which is the argument
    // order lower_bound uses, so no ActionInfo has to be built for the search.
    const auto* found = std::lower_bound(std::begin(kActions), std::end(kActions), code,
                                         [](const ActionInfo& info, std::uint8_t c) { return info.code < c; });
    // Both tests are needed: the end check guards the dereference, and the equality check turns
    // "the nearest greater code" into "not known".
    return found != std::end(kActions) && found->code == code ? found : nullptr;
}
