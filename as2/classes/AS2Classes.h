#pragma once

#include "as/statements/ASFunction.h"
#include "as2/classes/AS2Definition.h"

#include <cstdint>
#include <string>
#include <vector>

namespace AS2 {

// A member of a class: its access word and whether it belongs to the class itself.
class Member {
public:
    virtual ~Member() = default;
    virtual void SetName(const std::string& name) = 0;
    virtual std::string GetName() const = 0;
    // The member's declaration as it stands in the class body.
    virtual std::string ToString() const = 0;
    // The access word ("", "private ", "public ") and "static " for a static member.
    std::string AttribToString() const;

    static const char* const accAttibutes[3];
    std::int32_t m_Access = 0;
    bool m_Static = false;
};

class MemberVariable : public Member {
public:
    void SetName(const std::string& name) override { m_Name = name; }
    std::string GetName() const override { return m_Name; }
    // var name[: type][ = value]
    std::string ToString() const override;

    std::string m_Name;
    std::string m_Type;   // empty when not known
    std::string m_Value;  // the initial value's text, empty when none
};

class MemberFunction : public Member {
public:
    void SetName(const std::string& name) override { m_Header.m_Name = name; }
    std::string GetName() const override { return m_Header.m_Name; }
    // function name(parameters) and the body text.
    std::string ToString() const override;

    AS::FunctionHeader m_Header;
    std::string m_Body;
};

// A rebuilt class: its name, parent, implemented interfaces and members.
class Class : public Definition {
public:
    Class(std::string name, std::string parent) : Definition(std::move(name), std::move(parent), kClass) {}

    // class Name [extends Parent] [implements A, B], the variables, an empty line,
    // the functions.
    void WriteImpl(AS::StringStream& out) const override;

    std::vector<MemberVariable> m_Variables;
    std::vector<MemberFunction> m_Functions;
    std::vector<std::string> m_Interfaces;   // dotted
};

// A rebuilt interface, written with an empty body: its methods leave no code.
class Interface : public Definition {
public:
    Interface(std::string name, std::string parent) : Definition(std::move(name), std::move(parent), kInterface) {}

    void WriteImpl(AS::StringStream& out) const override;
};

} // namespace AS2
