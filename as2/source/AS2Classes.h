#pragma once

#include "AS2Definition.h"

#include <string>
#include <vector>

namespace AS2 {

// A rebuilt class: its name, parent and implemented interfaces.
class Class : public Definition {
public:
    Class(std::string name, std::string parent) : Definition(std::move(name), std::move(parent), kClass) {}

    // "class", the name, its parent and interfaces, and the body.
    void WriteImpl(AS::StringStream& out) const override;

    std::vector<std::string> m_Interfaces;   // dotted
};

// A rebuilt interface, written with an empty body.
class Interface : public Definition {
public:
    Interface(std::string name, std::string parent) : Definition(std::move(name), std::move(parent), kInterface) {}

    void WriteImpl(AS::StringStream& out) const override;
};

} // namespace AS2
