#pragma once

#include <vector>

// Prints every script of the movies at `paths`, each under a line naming where it
// sits, as the decompiler writes it with its default options; with several movies
// each one comes under a line "//// PATH". Warnings go to the error stream, after the
// movie's path when there are several. With `classesDir`, the ActionScript 2 classes
// and interfaces rebuilt from init-clip scripts are also written there, one .as file
// per definition in one folder per package component, and each is named on the error
// stream. 0 when every movie was read and every class file written, else 1 (the
// movies after one that cannot be read are still printed).
int DecompileMovies(const std::vector<const char*>& paths, const char* classesDir = nullptr);
