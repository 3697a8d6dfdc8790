#pragma once

// swftool convert IN OUT.fla [--version 6|7|8|9]: converts a movie into a document,
// with its project and class files beside it. Log lines go to standard error; with a
// version given, raising it is refused. Answers the exit status.
int ConvertMovie(int argc, char** argv);
