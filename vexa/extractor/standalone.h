#pragma once

#include "LowCoreBase/base/AtomicFile.h"

#include <cstdint>
#include <string>
#include <vector>

class CInterface;
class CSWFStream;

namespace progress {
class progress;
}
namespace vexa::tree {
class resource;
}

// The SWF and FLA formats of every group but the scripts: one resource as a movie of
// its own, holding the resource, every definition it depends on, and the display tags
// that show it; or that movie converted into an FLA document.
namespace vexa::extractor {

struct document_maker;

// A bitmap whose damage a written document names as the conversion does: a lossless
// body whose zlib check fails or is missing or that ends early, a colour index past the
// colour table, alpha data that ends early, JPEG data that does not read, a bitmap left
// out. Which bitmap, and what the document says of it.
struct damaged_bitmap {
    std::uint16_t id;
    std::string note;
};

// Writes the whole movie into `out` (empty), as a subtask of four steps of `parent`.
// With `fit_stage` the stage fits the resource (shapes, morphs, texts, bitmaps,
// fonts); else it is the movie's. The frame count is the number of frames written.
// `left_out` (when given) says which classes and symbols that the movie's scripts
// reach were left out past the bounds of what it carries, or is empty.
bool extract_swf(tree::resource& node, progress::progress& parent, CSWFStream& out, bool fit_stage, std::string& why,
                 std::string* left_out = nullptr);
// Builds the movie in memory and writes it to `file`.
bool extract_swf(tree::resource& node, progress::progress& parent, const OutputPath& file, bool fit_stage,
                 std::string& why, std::string* left_out = nullptr);
// Builds the movie as a model, the one the SWF file would be written from, and has
// `documents` make it the document `file` (with its project and class files, when it
// has ActionScript 2 classes).
// The making reports to no one; what it says of a failure becomes `why`, a class file
// or project it could not write among them (the document goes with it), and a full
// disk it meets throws output_error, naming the file by the user's path. It may be
// cancelled wherever `job` would cancel the extraction. The damaged bitmaps a written
// document names go into `damaged`; what the making said of each script the document
// holds as the error comment, the bound that refused it and that it was not decoded,
// into `not_decoded`.
bool extract_fla(tree::resource& node, const document_maker& documents, const OutputPath& file, CInterface& job,
                 std::string& why, std::string* left_out = nullptr, std::vector<damaged_bitmap>* damaged = nullptr,
                 std::vector<std::string>* not_decoded = nullptr);

} // namespace vexa::extractor
