#pragma once

namespace platform {

// Process-wide allocator settings for the programs: large blocks stay with the
// process instead of being handed back to the system and faulted in again at every
// movie (which costs more than the copy itself on some machines); and every thread
// allocates from one heap.
void TuneAllocator();

} // namespace platform
