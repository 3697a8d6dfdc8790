#pragma once

class CSWF;

namespace Librarizer {

class Librarizer {
public:
    // Gives every character of the movie one definition. A definition of an id that
    // an earlier tag defined already takes a fresh id, and when that id was freed it
    // is the definition in force from then on (else the first one stays); placements,
    // removals, exports, the tags that add to a character and the references inside
    // later definitions (bitmap fills, button records and sounds, fonts of texts,
    // placements inside sprites) follow the definition in force when they come;
    // imported ids are never handed out; a freed character that
    // is used again gets a copy of its last definition under a fresh id, inserted
    // right before the use; the FreeCharacter tags go. A movie that neither frees nor
    // redefines an id is left as it is. False, and the movie unchanged, when the
    // fresh ids would pass 65,535.
    static bool CorrectSwf(CSWF* swf);
};

} // namespace Librarizer
