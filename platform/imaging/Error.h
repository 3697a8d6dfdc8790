#pragma once

#include <stdexcept>

namespace imaging {

// Every failure of the imaging layer (bad or truncated image data, a picture over the
// size cap, an encoder that could not finish) is reported by throwing this.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace imaging
