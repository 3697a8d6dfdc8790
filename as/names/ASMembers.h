#pragma once

#include "as/engine/ASOperatorBases.h"

namespace AS {

class ActionFactory;
class Context;

// object.member (child 0, child 1), or object[member] when the member is no plain
// name.
class MemberAccess : public BinaryOperator {
    AS_NODE_CLASS(MemberAccess, BinaryOperator)
public:
    MemberAccess() { SetPriority(24); }
    static MemberAccess* Make(ActionFactory& factory, Action* object, Action* member);
    // The member is a string constant holding a plain identifier.
    bool UseDot() const;
    void OnWrite(StringStream& out) const override;
};

// GetMember: the evaluation of object.member.
class ActionGetMember : public Action {
    AS_NODE_CLASS(ActionGetMember, Action)
public:
    ActionGetMember()
    {
        SetPriority(24);
        SetExpression(true);
    }
    void OnParse(Parser& parser) override;
};

// SetMember: object.member = value as a statement.
class ActionSetMember : public Action {
    AS_NODE_CLASS(ActionSetMember, Action)
public:
    void OnParse(Parser& parser) override;
};

class Delete : public UnaryOperator {
    AS_NODE_CLASS(Delete, UnaryOperator)
public:
    void OnWrite(StringStream& out) const override;
};

// Delete: delete object.member.
class ActionDelete : public Delete {
    AS_NODE_CLASS(ActionDelete, Delete)
public:
    void OnParse(Parser& parser) override;
};

// Delete2: delete name.
class ActionDelete2 : public Delete {
    AS_NODE_CLASS(ActionDelete2, Delete)
public:
    void OnParse(Parser& parser) override;
};

// SWF 4 property reads and writes: member syntax on the target clip, or the
// getProperty/setProperty calls.
class PropertyAccess : public Action {
    AS_NODE_CLASS(PropertyAccess, Action)
public:
    // A literal index of a known property (0 to 21) becomes the property's name, a
    // new unquoted string constant; anything else comes back as it is, a computed
    // index after the warning "Calculable properties are not allowed.".
    static Action* DecodeProperty(Context& context, Action* property);
    // The target clip as an object: a built-in name stays, a path is evaluated.
    static Action* MakeObject(ActionFactory& factory, Action* target);
    // The property of the target, or the property alone for the current clip.
    static Action* MakePropertyAccess(ActionFactory& factory, Action* target, Action* property);
};

class ActionGetProperty : public PropertyAccess {
    AS_NODE_CLASS(ActionGetProperty, PropertyAccess)
public:
    void OnParse(Parser& parser) override;
};

class ActionSetProperty : public PropertyAccess {
    AS_NODE_CLASS(ActionSetProperty, PropertyAccess)
public:
    void OnParse(Parser& parser) override;
};

} // namespace AS
