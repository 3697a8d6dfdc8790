#pragma once

#include "foundation/PropertyList.h"

#include <string>
#include <vector>

namespace app {

// The Convert options: each key with the kind its value is stored as and its default.
enum class OptionKind { Boolean, Integer, Real, Text };

struct OptionKey {
    const char* key;
    OptionKind kind;
    // The default, except for the palette path, which comes from the resource folder.
    platform::plist::Value value;
};

// Every key in the order defaults are filled and the record is written.
const std::vector<OptionKey>& ConvertOptionKeys();
const OptionKey* FindOptionKey(const std::string& key);

// The option that names the palette image.
inline constexpr const char* kPalettePathKey = "palletePath";

} // namespace app
