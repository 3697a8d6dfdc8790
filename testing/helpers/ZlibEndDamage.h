#pragma once

#include "testing/helpers/SwfTestSupport.h"

#include <string>
#include <vector>

namespace testing_support {

// A movie whose zlib data is damaged at its end, in a bitmap's body (a lossless bitmap's
// pixels or a JPEG's alpha data) or in the movie's own compressed body, and the lines
// each job gives of it (empty: none). Its tags: bitmap 1 (8 x 8), shape 2 filled with
// it, sprite 3 showing the shape, and one frame showing the sprite.
struct ZlibEndDamage {
    const char* name;
    Bytes movie;
    // The plain bytes the damaged zlib data holds, and how many of them inflate.
    Bytes raw;
    std::size_t inflating;
    // Of the movie, by every job and by swftool's commands that read one.
    std::string movieWarning;
    // Of bitmap 1, by the conversion (quenby convert, tavro), in their order.
    std::vector<std::string> conversion;
    // Of Images/Image 1 by `extract --images png`, and the file it writes there (empty:
    // none).
    std::string picture;
    std::string pictureFile;
    // Of bitmap 1, by every fla document of the extraction that holds it.
    std::vector<std::string> document;
};

std::vector<ZlibEndDamage> ZlibEndDamageCases();

} // namespace testing_support
