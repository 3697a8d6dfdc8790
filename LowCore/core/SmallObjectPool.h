#pragma once

#include <cstddef>

// The process-wide pool under the many small objects of the SWF model and the
// decompiler. Blocks up to 256 bytes are pooled; larger ones go to the heap.
namespace SmallObject {
void* Allocate(std::size_t size);
void Deallocate(void* p, std::size_t size) noexcept;
} // namespace SmallObject
