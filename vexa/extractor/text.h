#pragma once

#include "LowCoreBase/base/AtomicFile.h"
#include "vexa/extractor/formats.h"

#include <string>

namespace progress {
class progress;
}
namespace vexa::tree {
class text;
}

namespace vexa::extractor {

// Writes a static or dynamic text to `file` in one of the group's own formats (plain
// text, HTML or RTF), as a subtask of two steps of `parent`. Plain text and HTML are
// UTF-16 with a byte-order mark; RTF is 7-bit text with Unicode escapes.
bool extract_text(tree::text& text, progress::progress& parent, const OutputPath& file, text_format format,
                  std::string& why);

} // namespace vexa::extractor
