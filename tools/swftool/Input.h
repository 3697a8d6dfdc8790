#pragma once

#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/movie/SWF.h"

// Loads the movie a command was given into `swf`, reporting to `sink`. On failure it
// says why on stderr (after the reports of a movie that did not read, when
// `showReports` is set) and answers false.
bool LoadInputMovie(const char* path, CSWF& swf, CCollectingSink& sink, bool showReports);

// The reports, one per line on stderr.
void PrintReports(const CCollectingSink& sink);
