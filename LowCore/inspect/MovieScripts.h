#pragma once

#include "LowCore/actions/ActionTags.h"

#include <functional>
#include <string>
#include <vector>

class CActionsItem;
class CSWF;
class CSWFObject;

// One action list of a movie and where it sits, for example "frame 3 of sprite 12",
// "init-clip of sprite 12", "button 5, condition 2" or "clip event 1 of the object at
// depth 3 in frame 2".
struct MovieScript {
    // The list; for a frame script handed to a visit, read from its tag's kept bytes
    // only when first asked for.
    const CActionsItem* List() const { return actions != nullptr ? actions : held.get(); }

    std::string place;
    // Null for a frame script handed to a visit: List() reads it when asked for.
    const CActionsItem* actions = nullptr;
    // What holds the script: its DoAction, DoInitAction or DefineButton tag, its button
    // condition record or its clip-actions record.
    const CSWFObject* owner = nullptr;
    // A frame script's list as its tag holds it, maybe as bytes; once read, it holds
    // the list that `actions` points into.
    CActionsView held;
};

// Every script of the movie in tag order: frame scripts of the main timeline and of
// sprites, init-clip scripts, button scripts and button conditions, and the clip
// events of placed objects. Sprites nested deeper than the nesting cap are not
// entered.
std::vector<MovieScript> CollectMovieScripts(const CSWF& movie);
// The same scripts handed to `visit` one at a time: a frame script kept as bytes is
// read only if the visit asks for its list, and lives only as long as its visit, so
// that a walk over every script of a long movie holds one such list at a time.
void VisitMovieScripts(const CSWF& movie, const std::function<void(const MovieScript&)>& visit);

