#pragma once

#include "as/engine/ASSourceList.h"
#include "as2/classes/AS2Classes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace AS {
class Action;
class Block;
class Context;
class FunctionDefinition;
class RegisterPool;
} // namespace AS

namespace AS2 {

// The names of a name or member chain from the outside in, innermost first, a
// leading _global left out: _global.com.foo.Bar gives com, foo, Bar. Nothing for
// any other expression.
std::optional<std::vector<std::string>> MemberAccessToPath(const AS::Action* node);

// Rebuilds a class or interface from the body the Reader found: the constructor
// assigned to the class path and kept in a register, the parent instance assigned to
// the prototype, the register that keeps the prototype, the interfaces, and the
// members assigned to the constructor (static) or to the prototype. The definition is
// stored under the id only once it was read whole.
class Parser {
public:
    static const char* const STR_GLOBAL;
    static const char* const STR_PROTOTYPE;
    static const char* const STR_GET;
    static const char* const STR_SET;

    Parser(AS::Context& context, OopInfo& info, unsigned long id);
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    ~Parser();

    bool Parse(AS::SourceList& body, const std::vector<std::string>& path);
    // After a failed Parse, what was not read; empty when a warning said it already.
    const std::string& Why() const { return m_Why; }
    // The dotted name of the class as far as it is known.
    std::string Name() const;

private:
    enum Shape : int { kNone = 0, kClass = 1, kInterface = 2 };

    Shape ParseConstructor(AS::FunctionDefinition*& constructor);
    bool ReadParent(std::vector<std::string>& parentPath);
    bool IsParentAssignment(const AS::Action* statement, std::vector<std::string>& parentPath) const;
    bool ReadImplements(std::vector<std::vector<std::string>>& interfaces);
    bool ParseClass(AS::FunctionDefinition* constructor);
    bool ParseInterface(const AS::FunctionDefinition* function);
    bool ParseClassBody(const AS::Block* block);
    bool ReadStaticAndName(const AS::Action* target, bool& isStatic, std::string& name) const;
    bool AddMethod(const AS::Action* target, AS::FunctionDefinition* function);
    bool AddMethod(const std::string& name, AS::FunctionDefinition* function, bool isStatic);
    bool AddVariable(const AS::Action* target, AS::Action* value);
    void DetectVariables(const AS::FunctionDefinition* function);
    void RestoreAccessors(AS::Block* body);
    void AddUnknownFields();

    // Parses nodes m_Position up to `last` and the node at `extra` with a stack of
    // their own and `pool`; moves the position past what it parsed.
    AS::Block* ParsePart(std::size_t last, std::size_t extra, AS::RegisterPool& pool);
    // A pool in which the constructor's register reads as the class path, for code
    // that reaches the class through that register.
    std::unique_ptr<AS::RegisterPool> MakeConstructorPool();
    // Whether the names can stand in source and in file names; warns when not.
    bool CheckNames(const std::vector<std::vector<std::string>>& paths) const;

    AS::Context& m_Context;
    OopInfo& m_Info;
    unsigned long m_Id;
    AS::SourceList m_Body;
    std::vector<std::string> m_Path;
    std::size_t m_Position = 0;
    std::size_t m_Size = 0;
    std::uint8_t m_ConstructorRegister = 0;
    std::uint8_t m_PrototypeRegister = 0;
    bool m_HasConstructorRegister = false;
    std::unique_ptr<Class> m_Class;
    std::set<std::string> m_Members;
    std::set<std::string> m_Fields;
    std::string m_Why;
};

} // namespace AS2
