#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace AS {
class Action;
class Context;
struct ConstantValue;
class SourceList;
} // namespace AS

namespace AS2 {

// Recognises the compiled shape of an ActionScript 2 class or interface in the node
// list of an init-clip script: one block per package, each the compiled form of
// if (!_global.a.b) { _global.a.b = new Object(); }, then the block that defines the
// class, if (!_global.a.b.C) { ... }, whose body it hands on. The authoring tool ends
// each block with a Pop the test jumps to; other compilers test the bare name
// (if (!a.b.C)) and jump to the next block or to the end of the script.
class Reader {
public:
    static const char* const STR_GLOBAL;
    static const char* const STR_OBJECT;

    // False for an empty input list; otherwise Read of a Reader over the list. On
    // false, `why` says what was not read when the script registers a class all the
    // same (it makes a package or assigns a function to the name it tests), and is
    // empty for a script of another kind; `path` then holds the names read so far.
    static bool ReadClass(AS::Context& context, AS::SourceList& in, AS::SourceList& body,
                          std::vector<std::string>& path, std::string& why);

    Reader(AS::Context& context, AS::SourceList& in);
    // The class body (the nodes of the class block and the Pop it ends with) and the
    // package components; true when the whole list has that shape.
    bool Read(AS::SourceList& body, std::vector<std::string>& path);
    // After a failed Read, what was not read, when the script registers a class.
    const std::string& Why() const { return m_Why; }

private:
    enum class BlockKind { kNone, kClass, kNamespace };

    void ReadConstantPool();
    bool IsGlobalEvaluating();
    bool SkipPath(const std::vector<std::string>& path);
    bool ReadLastPathComponent(std::string& name);
    bool ReadGuardedName(const std::vector<std::string>& path, std::string& name);
    bool SkipNotNot();
    bool SkipIf(std::size_t& target);
    bool IsLabeledOnce(std::size_t target) const;
    bool IsCorrectLabeledPop(std::size_t target) const;
    BlockKind CheckIsNamespaceDecl(const std::string& name, const std::vector<std::string>& path);
    // Whether a block's body from the position begins as a class's does: names, then
    // the function assigned to the class.
    bool BeginsWithFunction() const;
    // The values of the Push records from the position on (stopping at a record a
    // branch lands on), at least `count` of them when the records hold that many; the
    // index after the last record taken.
    std::size_t PushedValues(std::size_t count, std::vector<AS::ConstantValue>& values) const;
    // Ends a Read that failed: `why` is kept when the script registers a class.
    bool Refuse(const std::string& why);
    // The string of a push value, pool strings resolved; false for other kinds.
    bool GetString(const AS::ConstantValue& value, std::string& out) const;
    // The one string a Push of exactly one string value pushes.
    bool GetString1(const AS::Action* node, std::string& out) const;

    AS::Context& m_Context;
    AS::SourceList& m_In;
    std::size_t m_Position = 0;
    std::size_t m_Size = 0;
    // The script makes a package or assigns a function to the name it tests.
    bool m_Registers = false;
    std::string m_Why;
    // The names up to the one the current block tests.
    std::vector<std::string> m_Name;
};

} // namespace AS2
