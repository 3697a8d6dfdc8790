#pragma once

#include "as/engine/ASAction.h"
#include "as/engine/ASParser.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace AS {

class ActionFactory;
class Block;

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
    void InitWith(const CAction* record, ActionFactory& factory) override;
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
    void OnWrite(StringStream& out) const override;
};

// Folds the runs of SetTarget statements of a parsed block into tellTarget blocks.
// A switch to the empty path ends every open block, unless a switch back to the
// current target follows it, which ends the innermost one: that is how a nested
// block ends. A block without an end runs to the end of the statements.
class TellTargetProcessor {
public:
    static void Detect(ActionFactory& factory, std::vector<Action*>& statements,
                       const std::vector<TargetRead>& reads = {});

private:
    TellTargetProcessor(ActionFactory& factory, std::vector<Action*>& statements,
                        const std::vector<TargetRead>& reads);
    void DetectImpl();
    void Open(Action* target);
    void CloseInnermost();
    void CloseAll();
    std::vector<Action*>& Current();
    static bool IsEndAll(const Action* target);
    static bool IsEndCurrent(const Action* target);
    // The targets open when the value was read, outermost first; null when the value
    // is no read of _target of this list or was not read yet.
    const std::vector<Action*>* ReadIn(const Action* value) const;
    // Closes and opens blocks until those open are the targets of `chain`.
    void Retarget(const std::vector<Action*>& chain);
    // The targets open now, outermost first.
    std::vector<Action*> OpenTargets() const;
    // The reads of _target that `statement` uses, placed where the targets now open
    // are those of OpenTargets: one read in a block and used on the script's own
    // timeline becomes the property of that block's target; any other read used
    // elsewhere than where it was made is warned.
    void PlaceReadsUsedBy(const Action* statement);

    struct OpenBlock {
        TellTarget* node;
        std::vector<Action*> statements;
    };

    ActionFactory& m_Factory;
    std::vector<Action*>& m_Statements;
    const std::vector<TargetRead>& m_Reads;
    std::vector<Action*> m_Folded;
    std::vector<OpenBlock> m_Open;
    // For each read passed so far: the targets open at that point.
    std::unordered_map<const Action*, std::vector<Action*>> m_ReadTargets;
    // The reads passed so far that no statement has used yet.
    std::unordered_map<const Action*, Action*> m_Unused;
};

} // namespace AS
