#pragma once

#include "as/engine/ASFactory.h"
#include "as/support/ASLimits.h"
#include "as/support/ASTuning.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CInterface;

namespace AS {

// The state of one decompilation: the factory that owns every node made for it, the
// constant pool in force, the options, the local-variable counter, the interface
// that receives warnings and the movie's version.
class Context {
public:
    // A null interface is replaced by one that talks to nobody.
    Context(const Tuning& tuning, CInterface* interface, int swfVersion);
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Replaces the constant pool; each string is decoded as movie text (UTF-8 stays,
    // other bytes follow the movie's version), so names keep their characters.
    void SetConstantPool(const std::vector<std::string>& strings);
    // Movie bytes as UTF-8 text.
    std::string DecodeText(const std::string& bytes) const;
    // Sends a warning; `text` is a fixed message, never a format with arguments.
    void Warn(const char* text) const;
    // The name the text gives the variable a read or write of `name` reaches, when that
    // is a parameter or local of the functions being parsed that the text renamed;
    // "" otherwise.
    std::string RenamedVariable(const std::string& name) const;
    // Makes reads and writes of `name` reach `renamed` up to the end of the function.
    void RenameVariable(const std::string& name, const std::string& renamed);

    ActionFactory m_Factory;
    std::vector<std::string> m_ConstantPool;
    Tuning m_Tuning;
    std::int32_t m_LocalCounter = 0;
    CInterface* m_Interface;
    std::int32_t m_SwfVersion;
    // Parsers running inside one another.
    std::size_t m_ParserDepth = 0;
    // Where the stack stood when the outermost parser started.
    std::uintptr_t m_ParserStackBase = 0;
    // Function bodies being parsed inside one another: 0 on the timeline.
    std::size_t m_FunctionDepth = 0;
    // What RenameVariable recorded, by the name as the player compares it (without
    // case in movies of version 6 and older). A function nested in another reaches
    // the outer one's variables by name too, so it starts from the outer one's.
    std::map<std::string, std::string> m_RenamedVariables;
    // The class rebuilding reads what the class actions declare: what their plain text
    // cannot say is no concern there.
    bool m_ReadingClasses = false;
    // Whether the warning that a register of the timeline stands as a variable was given.
    bool m_WarnedTimelineRegister = false;
    // Nodes that the operands of || and && tried on their own may still copy (see
    // TryShortCircuitOperand); each script's nodes add to it.
    std::size_t m_TrialNodesLeft = 0;
    // Nodes of code that both branches of an if run that may still be copied into the
    // second branch: a script's nodes add to what any script may copy.
    std::size_t m_CopiesLeft = Limits::kCopiesAtLeast;
};

} // namespace AS
