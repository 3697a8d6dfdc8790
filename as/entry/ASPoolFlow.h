#pragma once

namespace AS {

class Context;
class SourceList;

// Gives the pool indexes the list's pushes hold the texts they have where the player
// runs them: each in the pool of the ConstantPool last run on the way there. The ways
// follow the branches and blocks of a list whose targets are placed (offsets from
// each node); an exception may leave a try or catch block at any of its nodes, and
// the pool in force there goes with it to the catch or finally block that takes it,
// or out to the blocks of the try statement around; a function's body starts with the
// pool in force where the function is defined, and the pools it sets stay in it.
// Where ways that bring different pools meet at a push, warns and reads it in the
// pool that comes after the others on some way, of those the latest in the list. A
// list that sets no pool but first, as compilers write it, is left as it is: the
// parse reads it alike.
void ResolvePoolIndexes(Context& context, const SourceList& list);

} // namespace AS
