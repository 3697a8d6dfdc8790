#pragma once

#include "ASAction.h"

#include <cstdint>

namespace AS {

// ifFrameLoaded (frame) body: child 0 the frame, child 1 the body Block made of the
// next m_SkipCount nodes.
class WaitForFrame : public Action {
    AS_NODE_CLASS(WaitForFrame, Action)
public:
    WaitForFrame() { AddSlots(2); }
    void OnParse(Parser& parser) override;
    bool operator==(const Action& other) const override;

    int m_SkipCount = 0;
};

class ActionWaitForFrame : public WaitForFrame {
    AS_NODE_CLASS(ActionWaitForFrame, WaitForFrame)
public:
    void InitWith(const CAction* record) override;
    bool operator==(const Action& other) const override;

    std::uint16_t m_Frame = 0;
};

class ActionWaitForFrame2 : public WaitForFrame {
    AS_NODE_CLASS(ActionWaitForFrame2, WaitForFrame)
public:
    void InitWith(const CAction* record) override;
};

} // namespace AS
