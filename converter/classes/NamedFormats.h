#pragma once

#include <map>
#include <string>

namespace converter {

// The converter's string-table keys whose texts are formats, each with the format a
// translation must match and that stands in when the table has no usable text.
const std::map<std::string, std::string>& NamedFormats();

} // namespace converter
