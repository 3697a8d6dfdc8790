// Any bytes as a movie: reading must fail cleanly or give a document that writes,
// and whose written form reads and writes again to the same bytes.
#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<std::uint8_t> Write(CSWF& swf, bool& ok)
{
    CSWFStream out;
    ok = swf.WriteSWF(&out);
    return std::vector<std::uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    CCollectingSink sink;
    CSWF swf(nullptr, kAnyStyle, true);
    if (LoadMovie(swf, data, size, &sink) != LoadResult::Loaded)
        return 0;
    bool ok = false;
    const auto once = Write(swf, ok);
    if (!ok)
        return 0;
    CSWF again(nullptr, kAnyStyle, true);
    if (LoadMovie(again, once.data(), once.size(), &sink) != LoadResult::Loaded)
        std::abort();   // what we wrote must read
    const auto twice = Write(again, ok);
    if (!ok || once != twice)
        std::abort();   // and write again to the same bytes
    return 0;
}
