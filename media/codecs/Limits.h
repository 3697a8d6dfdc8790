#pragma once

#include "LowCoreBase/base/Stream.h"

#include <cstddef>

namespace Media {

// Decoded PCM is kept in one memory stream, so a sound never decodes to more than
// such a stream holds; a crafted movie cannot make a decoder grow past it.
constexpr std::size_t kMaxPcmBytes = static_cast<std::size_t>(CMemoryStream::kMaxSize);

} // namespace Media
