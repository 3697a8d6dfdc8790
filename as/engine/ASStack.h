#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace AS {

class Action;
class Context;
class Register;

// The simulated operand stack of a parse. An empty stack never stops parsing: top and
// pop warn "Stack underflow." and supply undefined. A bottom item that reads values
// kept in an array (SpilledValues) gives its next element instead, and stays.
class Stack {
public:
    explicit Stack(Context& context) : m_Context(context) {}

    void push(Action* node);
    // The top node; on an empty stack a new undefined constant is pushed first.
    Action* top();
    // The top node, removed; on an empty stack a new undefined constant.
    Action* pop();
    // Removes the top node when there is one, silently.
    void pop_back();
    bool empty() const { return m_Items.empty(); }
    std::size_t size() const { return m_Items.size(); }
    // Whether the stack holds values beyond its items: an earlier point kept them in
    // an array its bottom item reads from, however many the running script has.
    bool Unbounded() const;

    Context& m_Context;
    // Bottom first.
    std::vector<Action*> m_Items;

private:
    Action* Underflow();
};

// The register nodes bound to the SWF register numbers 0 to 255.
class RegisterPool {
public:
    std::array<Register*, 256> m_Registers{};
    // A function of the newer kind has registers 0 up to its count; the registers
    // from there on are those of the code around it, used without a declaration.
    std::size_t m_LocalCount = 256;
    // The last store into register 0 whose assignment folded into the read right
    // after it, while the register still holds that value.
    Action* m_FoldedStore = nullptr;
    // Folded stores whose register was read once more: they print as assignments
    // again (RestoreUnfoldedStores).
    std::vector<Action*> m_Unfolded;
};

} // namespace AS
