#pragma once

#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/movie/SWF.h"

// Loads the movie a command was given into `swf`, reporting to `sink`. A movie that
// reads with parts missing is warned of on stderr. On failure (a movie that does not
// read, or of which not one tag is there) it says why on stderr (after the reports,
// when `showReports` is set) and answers false.
bool LoadInputMovie(const char* path, CSWF& swf, CCollectingSink& sink, bool showReports);

// The reports, one per line on stderr.
void PrintReports(const CCollectingSink& sink);
