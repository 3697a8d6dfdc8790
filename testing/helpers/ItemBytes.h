#pragma once

#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/movie/SWF.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace testing_support {

// A document of `version` reporting to `sink`, for items whose form depends on the
// movie's version (clip event words, push values of old movies).
std::unique_ptr<CSWF> MakeDocument(std::uint8_t version, CSWFMessageSink* sink = nullptr);

// The outcome of reading one item from bytes.
struct ItemRead {
    bool ok = false;
    long left = 0;   // bytes the read left over (negative: it ran short)
};
ItemRead ReadItemFrom(CSWFItem& item, const std::vector<std::uint8_t>& bytes);

// The bytes an item writes; `ok` tells whether the write succeeded.
std::vector<std::uint8_t> ItemBytes(CSWFItem& item, bool* ok = nullptr);

} // namespace testing_support
