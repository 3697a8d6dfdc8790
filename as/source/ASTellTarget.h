#pragma once

#include "ASAction.h"

#include <string>
#include <vector>

namespace AS {

class ActionFactory;

// A switch of the timeline later actions address (child 0: the target).
class SetTarget : public Action {
    AS_NODE_CLASS(SetTarget, Action)
public:
    SetTarget() { AddSlots(1); }
};

// SetTarget: the target path from the record.
class ActionSetTarget : public SetTarget {
    AS_NODE_CLASS(ActionSetTarget, SetTarget)
public:
    void InitWith(const CAction* record) override;
    void OnParse(Parser& parser) override;
    bool operator==(const Action& other) const override;

    // The movie's bytes.
    std::string m_TargetName;
};

// SetTarget2: the target from the stack.
class ActionSetTarget2 : public SetTarget {
    AS_NODE_CLASS(ActionSetTarget2, SetTarget)
public:
    void OnParse(Parser& parser) override;
};

// tellTarget (target) body: child 0 the target, child 1 the body Block.
class TellTarget : public Action {
    AS_NODE_CLASS(TellTarget, Action)
public:
    TellTarget() { AddSlots(2); }
    void OnParse(Parser&) override {}
};

// Folds the runs of SetTarget statements of a parsed block into tellTarget blocks.
class TellTargetProcessor {
public:
    static void Detect(ActionFactory& factory, std::vector<Action*>& statements);
};

} // namespace AS
