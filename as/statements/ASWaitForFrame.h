#pragma once

#include "as/engine/ASAction.h"

#include <cstdint>

namespace AS {

// ifFrameLoaded (frame) body: child 0 the frame, child 1 the body Block made of the
// next m_SkipCount nodes.
class WaitForFrame : public Action {
    AS_NODE_CLASS(WaitForFrame, Action)
public:
    WaitForFrame() { AddSlots(2); }
    void SetFrame(Action* frame) { SetChild(0, frame); }
    // The body, parsed with the stack and registers of the code around it; one that
    // would reach past the list ends with it.
    void OnParse(Parser& parser) override;
    void OnWrite(StringStream& out) const override;
    bool operator==(const Action& other) const override;

    int m_SkipCount = 0;
};

// WaitForFrame: the frame (0-based) from the record, written 1-based as in source.
class ActionWaitForFrame : public WaitForFrame {
    AS_NODE_CLASS(ActionWaitForFrame, WaitForFrame)
public:
    void InitWith(const CAction* record, ActionFactory& factory) override;
    void OnParse(Parser& parser) override;
    bool operator==(const Action& other) const override;

    std::uint16_t m_Frame = 0;
};

// WaitForFrame2: the frame from the stack.
class ActionWaitForFrame2 : public WaitForFrame {
    AS_NODE_CLASS(ActionWaitForFrame2, WaitForFrame)
public:
    void InitWith(const CAction* record, ActionFactory& factory) override;
    void OnParse(Parser& parser) override;
};

} // namespace AS
