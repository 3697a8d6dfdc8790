#pragma once

#include "as/engine/ASSourceList.h"
#include "as/support/ASTuning.h"

#include <cstddef>
#include <string>
#include <vector>

class CActionsItem;
class CActionsView;
class CInterface;

namespace AS {

class Context;
class StringStream;

// The line a script that could not be decompiled gets in place of its text.
extern const char* const kErrorComment;
// The warning that ends what the decompiler says of a script it wrote as the error
// comment; the reason, when a bound refused the script, comes just before it.
extern const char* const kNotDecodedWarning;
// Every bound that refuses a script says why in a sentence that opens with these words.
extern const char* const kRefusalOpening;

// Of the warnings the decompiler gives, one at a time, keeps those that say why a script
// was written as the error comment: for each such script the bound that refused it, when
// one did, and that it was not decoded. The decompiler's own warnings come as their
// text, with nothing to format: the others are passed over unread.
class NotDecodedLines {
public:
    void Heard(const char* warning);
    const std::vector<std::string>& Lines() const { return m_Lines; }

private:
    std::string m_Refused;
    std::vector<std::string> m_Lines;
};

// Turns an action list into its node list: one node per action, branch targets
// wrapped in Labels, branch and block ends turned into offsets between nodes. A node
// that cannot be made gives an empty list (use MakeActionsAndParse to have the
// failure reported).
SourceList MakeActions(Context& context, const CActionsItem* actions);
// Parses the list and writes the script into `out`: true when it was written; false
// when it failed, after the error comment on a line of its own (the text written
// before the failure is dropped) and the warning "ActionScript was not decoded.".
// A cancellation always reaches the caller. The list is left empty once parsed.
bool Parse(SourceList& list, StringStream& out);
// MakeActions and Parse on a context of their own; a failure while the nodes are
// made is reported like a failure while parsing.
bool MakeActionsAndParse(const CActionsItem* actions, StringStream& out, const Tuning& tuning, CInterface* interface,
                         int swfVersion);
// The same for a list a tag may keep as bytes: a script whose branches all land on its
// records is made into nodes a record at a time, without the list read whole.
bool MakeActionsAndParse(const CActionsView& actions, StringStream& out, const Tuning& tuning, CInterface* interface,
                         int swfVersion);
// The pool string at `index`, or the empty string beyond the pool.
const std::string& GetConstantPoolItem(const std::vector<std::string>& pool, std::size_t index);

} // namespace AS
