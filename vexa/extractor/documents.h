#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CInterface;
class CSWF;

namespace vexa::extractor {

// How the program makes documents: the extraction builds a movie of each resource and
// hands it over; it knows no document format of its own.
struct document_maker {
    // Writes `movie` as the document `name` in `folder`; false when it could not,
    // once `reporter` has been told why.
    std::function<bool(CSWF& movie, const std::string& folder, const std::string& name, CInterface& reporter)> make;
    // Whether a document holds sounds of this movie sound format; a sound of another
    // is refused before its movie is built.
    std::function<bool(std::uint8_t format)> holds_sound;
};

} // namespace vexa::extractor
