#pragma once

#include <string>
#include <vector>

class CActionsView;

// The names a script may reach things by, read from its actions: what a movie of one
// resource carries beside what it shows follows them.
namespace vexa::tree::as {

// The strings one action list holds.
struct held_strings {
    // Those of its constant pools and its pushes, function bodies included.
    std::vector<std::string> strings;
    // Whether it joins strings (adds them, or holds "concat" or "join"): then a name
    // it reaches may be made as it runs, and begins with one of its strings.
    bool joins = false;
};

// Adds the strings of `actions` to `into`.
void read_strings(const CActionsView& actions, held_strings& into);

// What an init-clip script leaves defined for the scripts that run after it.
struct defined_names {
    // A script that holds one of these may find what it defined: the last member of
    // each path it sets outside what it defines itself (a class, not the class's
    // prototype members; not the packages it only makes), the variables and functions
    // it declares, and the strings it hands to calls (a symbol a class is registered
    // for). When the walk cannot follow the script, every string outside its function
    // bodies.
    std::vector<std::string> leaves;
    // The same paths whole, dotted, without a leading "_global" ("com.game.Hero").
    std::vector<std::string> paths;
    // The first path it sets to a function, dotted: the class it defines, for messages;
    // empty when it sets none.
    std::string class_name;
};

// Walks the actions outside function bodies once, following the stack along the
// branches forward, to tell which names they set.
defined_names read_defined_names(const CActionsView& actions);

} // namespace vexa::tree::as
