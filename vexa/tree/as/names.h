#pragma once

#include <string>
#include <vector>

class CActionsView;

// The names a script may reach things by, read from its actions: what a movie of one
// resource carries beside what it shows follows them.
namespace vexa::tree::as {

// The strings one action list holds.
struct held_strings {
    // Those of its constant pools and its pushes, function bodies included; a number
    // pushed as the text the player makes of it.
    std::vector<std::string> strings;
    // Those a name made by joining strings (with +, concat or join) may begin with:
    // each string but those whose every use the walk of the list follows to one that
    // starts no name (a trace, a comparison, the name of a variable, a frame...). A
    // string kept where other scripts may read it, or handed where the walk does not
    // follow it, may start one. The walk follows the ways the player takes: what the
    // player never runs starts none, and a pool index reads the pools the player may
    // have in force there. Every string of a list the walk cannot follow, or where it
    // cannot place a way.
    std::vector<std::string> starts;
    // Those that may start a name only as frames handed to the player's gotoAndStop or
    // gotoAndPlay, which start one where a script of the movie defines a function or
    // method of that name.
    std::vector<std::string> frame_starts;
    // Whether a list may define such a function: it defines a function of that name,
    // keeps a function or what the walk does not know under it, adds a property of
    // that name, or is a list the walk cannot follow that holds the name.
    bool defines_goto = false;
};

// Adds the strings of `actions`, a script of a movie of `version`, to `into`.
void read_strings(const CActionsView& actions, held_strings& into, int version);

// What an init-clip script leaves defined for the scripts that run after it.
struct defined_names {
    // A script that holds one of these may find what it defined: the last member of
    // each path it sets outside what it defines itself (a class, not the class's
    // prototype members; not the packages it only makes), the variables and functions
    // it declares, the symbols it registers a class for and the properties it adds (the
    // strings it hands to any call of a function it cannot name). When the walk cannot
    // follow the script, every string outside its function bodies.
    std::vector<std::string> leaves;
    // The same paths whole, dotted, without a leading "_global" ("com.game.Hero").
    std::vector<std::string> paths;
    // The first path it sets to a function, dotted: the class it defines, for messages;
    // empty when it sets none.
    std::string class_name;
    // The symbols it registers a class for by their exported names (the first argument
    // of Object.registerClass, which is also what an ActionScript 2 class's linkage
    // compiles to); when the walk cannot follow a script that registers, every string
    // outside its function bodies.
    std::vector<std::string> registered;
};

// Walks the actions outside function bodies once, following the stack along the
// branches forward, to tell which names they set.
defined_names read_defined_names(const CActionsView& actions);

} // namespace vexa::tree::as
