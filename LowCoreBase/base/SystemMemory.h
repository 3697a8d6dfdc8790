#pragma once

#include <cstdint>

// Hands what the heap holds free back to the system. The heap keeps memory given back to
// it within its span, and the programs tell it to keep large blocks too, so that a movie
// after a movie is not faulted in again; once a long stretch of work is done, what it
// took would otherwise stay with the process to its end. Whatever comes next pays for
// it: each page it takes up again is faulted in anew.
void GiveMemoryBackToTheSystem();

// How many times this process has handed its free memory back: the one sign, unlike
// times and page faults, by which a run of jobs can be seen to do so or not.
std::int64_t TimesMemoryWentBack();
