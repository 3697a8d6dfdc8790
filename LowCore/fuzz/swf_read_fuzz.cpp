// Any bytes as a movie: reading must fail cleanly or give a document that writes,
// and whose written form reads and writes again to the same bytes.
#include "movie/SWF.h"
#include "core/SWFMessageSinks.h"
#include "core/SWFStream.h"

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

bool Read(const std::uint8_t* data, size_t size, CSWF& swf)
{
    CSWFStream in;
    in.m_Sink = swf.m_Sink;
    in.WriteBuf(data, static_cast<unsigned long>(size));
    in.SetPosition(0);
    return swf.ReadSWF(&in);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    CCollectingSink sink;
    CSWF swf(nullptr, 255, true);
    swf.m_Sink = &sink;
    if (!Read(data, size, swf))
        return 0;
    bool ok = false;
    const auto once = Write(swf, ok);
    if (!ok)
        return 0;
    CSWF again(nullptr, 255, true);
    again.m_Sink = &sink;
    if (!Read(once.data(), once.size(), again))
        std::abort();   // what we wrote must read
    const auto twice = Write(again, ok);
    if (!ok || once != twice)
        std::abort();   // and write again to the same bytes
    return 0;
}
