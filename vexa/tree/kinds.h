#pragma once

#include <cstddef>

namespace vexa::tree {

// The eleven export groups; the numbers index the extraction's format codes and
// the group folders.
enum class resource_kind : int {
    images = 0,
    shapes = 1,
    morphs = 2,
    fonts = 3,
    texts = 4,
    sounds = 5,
    video = 6,
    buttons = 7,
    sprites = 8,
    frames = 9,
    scripts = 10,
};

constexpr std::size_t resource_kind_count = 11;

constexpr std::size_t index_of(resource_kind kind) { return static_cast<std::size_t>(kind); }

} // namespace vexa::tree
