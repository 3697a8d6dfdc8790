#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace AS {
class StringStream;
}

namespace AS2 {

// The strings with `separator` between neighbours.
std::string ConcatStringArray(const std::vector<std::string>& strings, const std::string& separator);
std::string ConcatStringArray(const std::vector<std::string>& strings, char separator);

// A rebuilt ActionScript 2 class or interface.
class Definition {
public:
    enum Kind : std::int32_t { kInterface = 0, kClass = 1 };

    Definition(std::string name, std::string parent, Kind kind)
        : m_Name(std::move(name)), m_Parent(std::move(parent)), m_Kind(kind) {}
    virtual ~Definition() = default;

    // Prints the source of the definition.
    virtual void WriteImpl(AS::StringStream& out) const = 0;
    // The name, and " extends " and the parent when there is one.
    void WriteMeAndParent(AS::StringStream& out) const;

    std::string m_Name;     // dotted: com.foo.Bar
    std::string m_Parent;   // dotted, empty when none
    Kind m_Kind;
};

// The classes and interfaces rebuilt in one conversion, by an id the caller chooses.
// It owns them.
class OopInfo {
public:
    // Stores `definition` under `id`; a definition already there is freed.
    void Add(unsigned long id, std::unique_ptr<Definition> definition);
    // Null for an empty slot or an id past the end.
    const Definition* Get(unsigned long id) const;
    // The number of slots.
    std::size_t GetSize() const { return m_Definitions.size(); }
    bool IsEmpty() const;

private:
    std::vector<std::unique_ptr<Definition>> m_Definitions;
};

} // namespace AS2
