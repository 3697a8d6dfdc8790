#pragma once

// Prints every script of the movie at `path`, each under a line naming where it sits,
// as the decompiler writes it with its default options. Warnings go to the error
// stream. 0 on success, 1 when the movie cannot be read.
int DecompileMovie(const char* path);
