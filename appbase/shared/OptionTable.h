#pragma once

#include "platform/foundation/PropertyList.h"

#include <string>
#include <vector>

namespace app {

// The conversion options: each key with the kind its value is stored as and its
// default. A colour is held as data: its red, green, blue and alpha bytes.
enum class OptionKind { Boolean, Integer, Real, Text, Colour };

struct OptionKey {
    const char* key;
    OptionKind kind;
    // The default, except for the palette path, which comes from the resource folder.
    platform::plist::Value value;
};

// The main program's keys, in the order defaults are filled and the record is written.
const std::vector<OptionKey>& ConvertOptionKeys();
const OptionKey* FindOptionKey(const std::string& key);

// The one key of that table that is no conversion option: whether the program opens
// the new document.
inline constexpr const char* kOpenFlaKey = "openFLA";

// The option that names the palette image.
inline constexpr const char* kPalettePathKey = "palletePath";

} // namespace app
