#pragma once

#include "testing/helpers/TagBuilder.h"

#include <memory>

namespace vexa::tree {
class swf;
}

namespace movie_builder {

// The resource tree of a movie made from the records; null when it did not read.
std::unique_ptr<vexa::tree::swf> tree_of(const Bytes& bytes);

} // namespace movie_builder
