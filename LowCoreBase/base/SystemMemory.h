#pragma once

// Hands what the heap holds free back to the system. The heap keeps memory given back to
// it within its span, and the programs tell it to keep large blocks too, so that a movie
// after a movie is not faulted in again; once a long stretch of work is done, what it
// took would otherwise stay with the process to its end.
void GiveMemoryBackToTheSystem();
