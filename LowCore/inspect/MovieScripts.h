#pragma once

#include <string>
#include <vector>

class CActionsItem;
class CSWF;
class CSWFObject;


// One action list of a movie and where it sits, for example "frame 3 of sprite 12",
// "init-clip of sprite 12", "button 5, condition 2" or "clip event 1 of the object at
// depth 3 in frame 2".
struct MovieScript {
    std::string place;
    const CActionsItem* actions = nullptr;
    // What holds the script: its DoAction, DoInitAction or DefineButton tag, its button
    // condition record or its clip-actions record.
    const CSWFObject* owner = nullptr;
};

// Every script of the movie in tag order: frame scripts of the main timeline and of
// sprites, init-clip scripts, button scripts and button conditions, and the clip
// events of placed objects. Sprites nested deeper than the nesting cap are not
// entered.
std::vector<MovieScript> CollectMovieScripts(const CSWF& movie);

