// Any bytes as a file handed to the quenby program: the input loader takes the movie
// out of it (the whole file, or the movie before a projector's trailer) and the movie
// is read as the jobs read it. The input's size picks the file's name, so that each
// kind of file sees every trailer. A refusal is fine; a memory error, a movie larger
// than the cap or one that is not inside the file is a fault.
#include "testing/helpers/FuzzSupport.h"
#include "testing/helpers/SwfTestSupport.h"

#include "appbase/shared/InputLoader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::array<const char*, 4> names = {"movie.swf", "Projector.EXE", "Projector", "clip.flv"};
    const std::filesystem::path file = testing_support::FuzzScratchFolder("input-fuzz") / names[size % names.size()];
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            std::abort();
    }
    app::isCorrectFile(file.string());
    const auto movie = app::dataWithContentsOfSWF(file.string());
    std::filesystem::remove(file);
    if (!movie)
        return 0;
    // The movie is the whole file, or the bytes that end where the eight-byte trailer
    // begins.
    const bool whole = movie->size() == size;
    if (!whole && (size < 8 || movie->size() > size - 8))
        std::abort();
    const std::size_t end = whole ? size : size - 8;
    if (movie->size() > app::kMaxMovieBytes || !std::equal(movie->begin(), movie->end(), data + end - movie->size()))
        std::abort();
    const testing_support::ReadMovie read(*movie);
    return 0;
}
