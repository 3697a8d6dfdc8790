/*
 * Turns the movie-control records (frame and label gotos, and getURL in its fixed and stack-driven
 * forms) into calls of named built-ins. InitWith copies a record's fields once. OnParse builds the
 * call's arguments from constants or popped stack values, and the shared ParseGoto or ParseUrl
 * helper emits the call. A goto may take in a play or stop that directly follows it in the source,
 * which picks gotoAndPlay or gotoAndStop. The operator== overrides compare the record fields so
 * that two actions with the same fields match.
 */
#include "as/statements/ASMovieControl.h"

#include "as/expressions/ASArithmetic.h"

#include "as/expressions/ASConstant.h"
#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/engine/ASRecord.h"
#include "as/engine/ASSourceList.h"
#include "LowCore/actions/OperandActions.h"

namespace AS {
namespace {

// A record may lack the string item; an absent one reads as the empty text instead of failing.
std::string Text(const C0TrmStringItem* item)
{
    return item != nullptr ? item->GetStr() : std::string();
}

} // namespace

void GotoFrame::ParseGoto(Parser& parser, const std::vector<Action*>& arguments) const
{
    // A goto without a name of its own defaults to gotoAndStop; a following play or stop may still
    // change the name below.
    std::string name = m_Name.empty() ? "gotoAndStop" : m_Name;
    const std::size_t next = parser.m_Next;
    if (next < parser.m_Source->Size()) {
        // A play or stop that a branch lands on must stay a statement of its own.
        const Action* following = parser.m_Source->At(next);
        if (following->Is(ActionStop::instanceOfRegistrator)) {
            name = "gotoAndStop";
            // Advancing m_Next consumes the stop, so it is not parsed again as a separate stop()
            // statement.
            ++parser.m_Next;
        } else if (following->Is(ActionPlay::instanceOfRegistrator)) {
            name = "gotoAndPlay";
            ++parser.m_Next;
        }
    }
    MakeProcedure(parser, name, arguments);
}

void ActionGotoFrame::InitWith(const CAction* record, ActionFactory&)
{
    m_Frame = RecordAs<CGoToFrameAction>(record, ID_CGoToFrameAction)->m_Frame;
}

void ActionGotoFrame::OnParse(Parser& parser)
{
    // Widening to long before adding 1 keeps the largest index, 65535, from wrapping: it prints as
    // 65536, and frame 0 prints as gotoAndStop(1).
    ParseGoto(parser, {Constant::FromInt(parser.Factory(), static_cast<long>(m_Frame) + 1)});
}

bool ActionGotoFrame::operator==(const Action& other) const
{
    // The type test runs before the static_cast, so the cast is only done on another
    // ActionGotoFrame, whose frame must then match; the other overrides below follow the same
    // order.
    return MovieControlAction::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const ActionGotoFrame&>(other).m_Frame == m_Frame;
}

void ActionGotoLabel::InitWith(const CAction* record, ActionFactory&)
{
    // The label is kept as the movie's raw bytes, so comparisons work on the bytes; it is decoded
    // only when parsed.
    m_Label = Text(RecordAs<CGoToLabelAction>(record, ID_CGoToLabelAction)->m_LabelName.get());
}

void ActionGotoLabel::OnParse(Parser& parser)
{
    ParseGoto(parser, {Constant::FromString(parser.Factory(), parser.m_Context.DecodeText(m_Label))});
}

bool ActionGotoLabel::operator==(const Action& other) const
{
    return MovieControlAction::operator==(other) && other.Is(instanceOfRegistrator) &&
           static_cast<const ActionGotoLabel&>(other).m_Label == m_Label;
}

void ActionGotoFrame2::InitWith(const CAction* record, ActionFactory&)
{
    const auto* go = RecordAs<CGoToFrame2Action>(record, ID_CGoToFrame2Action);
    m_PlayFlag = go->m_PlayFlag;
    // Without the bias flag, the record's offset field is ignored and counted as 0, which OnParse
    // treats as no offset.
    m_SceneBias = go->m_SceneBiasFlag ? go->m_SceneBias : 0;
    // ParseGoto may still replace this name if a play or stop follows the goto.
    m_Name = m_PlayFlag ? "gotoAndPlay" : "gotoAndStop";
}

// The scene offset counts from the frame the stack gives. A literal number takes it
// in; any other expression gets it added as a number, which the player also adds to
// the frame of a label but no text can; a literal text names a label, to which no
// offset can be written. Warnings say what the text cannot.
void ActionGotoFrame2::OnParse(Parser& parser)
{
    Action* frame = parser.GetStack().pop();
    if (m_SceneBias != 0) {
        const auto* number = frame->Is(Constant::instanceOfRegistrator) ? static_cast<const Constant*>(frame) : nullptr;
        if (number == nullptr) {
            auto* sum = parser.Factory().Make<ActionAdd>();
            // From SWF 5 on the add is printed in its numeric form, otherwise in the plain one; in
            // both, the frame expression and the offset are its two operands.
            sum->m_Form = parser.m_Context.m_SwfVersion >= 5 ? OperatorForm::Number : OperatorForm::Plain;
            sum->SetChild(0, frame);
            sum->SetChild(1, Constant::FromInt(parser.Factory(), m_SceneBias));
            frame = sum;
            parser.m_Context.Warn("A goto's scene offset is added to a frame computed when it runs: the text adds "
                                  "it to a frame number, but a frame label given there reads as no number.");
        } else if (number->Kind() == KIND_INTEGER) {
            // An integer literal is folded: frame 3 with offset 2 prints as 5.
            frame = Constant::FromInt(parser.Factory(), static_cast<long>(number->Value().m_Integer) + m_SceneBias);
        } else if (number->IsNumber()) {
            ConstantValue value;
            value.m_Kind = KIND_DOUBLE;
            // Float and double literals fold to a double: 2.5 with offset 1 gives 3.5.
            value.m_Double = (number->Kind() == KIND_FLOAT ? number->Value().m_Float : number->Value().m_Double) +
                             m_SceneBias;
            frame = Constant::FromValue(parser.Factory(), value);
        } else {
            // Any other constant, such as a label text, keeps the frame as it is and loses the
            // offset.
            parser.m_Context.Warn("A goto's scene offset cannot be written with a frame label; it is left out.");
        }
    }
    ParseGoto(parser, {frame});
}

bool ActionGotoFrame2::operator==(const Action& other) const
{
    if (!MovieControlAction::operator==(other) || !other.Is(instanceOfRegistrator))
        return false;
    const auto& go = static_cast<const ActionGotoFrame2&>(other);
    return go.m_PlayFlag == m_PlayFlag && go.m_SceneBias == m_SceneBias;
}

void GetUrl::ParseUrl(Parser& parser, const std::string& name, const std::vector<Action*>& arguments) const
{
    PushCall(parser, name, arguments);
    // The call is built on the stack first, and MakeStatement then turns it into a statement.
    MakeStatement(parser, true);
}

void ActionGetUrl::InitWith(const CAction* record, ActionFactory&)
{
    const auto* url = RecordAs<CGetURLAction>(record, ID_CGetURLAction);
    m_Url = Text(url->m_URL.get());
    m_Target = Text(url->m_Target.get());
}

void ActionGetUrl::OnParse(Parser& parser)
{
    ActionFactory& factory = parser.Factory();
    const Context& context = parser.m_Context;
    // m_Name is getURL from the GetUrl constructor; the URL and target are decoded from the
    // movie's bytes only here.
    ParseUrl(parser, m_Name,
             {Constant::FromString(factory, context.DecodeText(m_Url)),
              Constant::FromString(factory, context.DecodeText(m_Target))});
}

bool ActionGetUrl::operator==(const Action& other) const
{
    if (!Action::operator==(other) || !other.Is(instanceOfRegistrator))
        return false;
    const auto& url = static_cast<const ActionGetUrl&>(other);
    return url.m_Url == m_Url && url.m_Target == m_Target;
}

void ActionGetUrl2::InitWith(const CAction* record, ActionFactory&)
{
    const std::uint8_t flags = RecordAs<CGetURL2Action>(record, ID_CGetURL2Action)->m_Flags;
    // Bits 0 and 1 give the sending method, bit 6 loads into a target, and bit 7 loads variables;
    // the other bits are not read.
    m_Method = flags & 0x03;
    m_LoadTarget = (flags & 0x40) != 0;
    m_LoadVariables = (flags & 0x80) != 0;
}

void ActionGetUrl2::OnParse(Parser& parser)
{
    // loadVariables wins when both load bits are set: flags 0xC0 give loadVariables.
    const char* name = m_LoadVariables ? "loadVariables" : m_LoadTarget ? "loadMovie" : "getURL";
    Stack& stack = parser.GetStack();
    std::vector<Action*> arguments(2);
    // The target is on top of the stack, so it is popped first into the second argument, and the
    // URL after it into the first.
    arguments[1] = stack.pop();
    arguments[0] = stack.pop();
    if (m_Method != 0)
        arguments.push_back(Constant::FromString(parser.Factory(), m_Method == 1 ? "GET" : "POST"));
    ParseUrl(parser, name, arguments);
}

bool ActionGetUrl2::operator==(const Action& other) const
{
    if (!Action::operator==(other) || !other.Is(instanceOfRegistrator))
        return false;
    const auto& url = static_cast<const ActionGetUrl2&>(other);
    return url.m_Method == m_Method && url.m_LoadVariables == m_LoadVariables && url.m_LoadTarget == m_LoadTarget;
}

} // namespace AS
