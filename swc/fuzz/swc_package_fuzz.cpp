// Any bytes as a component package: opening it and reading its catalog either works or
// ends in one of the reader's errors.
#include "swc/unzipper.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<char> bytes(data, data + size);
    try {
        const swc::unzipper archive(bytes);
        archive.get_file("catalog.xml");
    } catch (const swc::error::unzipper&) {
    }
    return 0;
}
