#pragma once

#include <vector>

// Prints every script of the movies at `paths`, each under a line naming where it
// sits, as the decompiler writes it with its default options; with several movies
// each one comes under a line "//// PATH". Warnings go to the error stream, after the
// movie's path when there are several. 0 when every movie was read, else 1 (the
// movies after one that cannot be read are still printed).
int DecompileMovies(const std::vector<const char*>& paths);
