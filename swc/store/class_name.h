#pragma once

#include <string>

namespace swc {

// Whether `name` may name a component class in the store: dotted identifiers
// ("mx.controls.Button"), each part a letter, "_" or "$" followed by letters, digits,
// "_" or "$", and short enough for its store file name. Anything else ("..", "/",
// spaces, NUL, control characters, empty parts) is refused, so a name can never lead
// out of the store folder.
bool is_class_name(const std::string& name);

} // namespace swc
