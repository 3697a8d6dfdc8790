#pragma once

// swftool actions IN: the scripts of the DoAction and DoInitAction tags of a movie in
// the syntax of the test assembler. Answers the exit status.
int ListMovieActions(const char* path);
