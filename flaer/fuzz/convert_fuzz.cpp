// Any bytes as a movie through the conversion: a movie that reads is converted into a
// document, with its project and class files, in a folder of this process that is
// emptied after every input. The conversion may fail, but only with a report, in
// bounded time and without a memory error. The input's size picks the document
// version asked for, so that every version's writer sees every kind of movie, and
// whether the tag structure is repaired first.
#include "testing/helpers/FuzzSupport.h"
#include "testing/helpers/SwfTestSupport.h"

#include "LowCoreBase/base/Interface.h"
#include "flaer/convert/Convert.h"

#include <cstdint>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::ReadMovie movie(testing_support::Bytes(data, data + size));
    if (!movie.ok)
        return 0;
    const auto& folder = testing_support::FuzzScratchFolder("convert-fuzz");
    Tavro::Tuning tuning;
    tuning.fla.fileType = static_cast<std::int32_t>(size % 5);
    tuning.visibleLayer.normalizeTags = (size / 5) % 2 == 1;
    ConvertSwfToFla(movie.swf.get(), folder.c_str(), "movie.fla", tuning, &CNullInterface::Instance());
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
    return 0;
}
