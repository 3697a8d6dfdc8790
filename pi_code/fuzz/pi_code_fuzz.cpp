// Any bytes through the p-code listing, which must list every action list in bounded
// time without a memory error. A movie ("FWS"/"CWS") has every script listed in each
// look; any other input is one action list: a byte choosing the movie version and the
// listing's flags, then the list's bytes.
#include "pi_code/listing/pi_code.h"

#include "testing/helpers/SwfTestSupport.h"

#include "LowCore/actions/Actions.h"
#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/inspect/MovieScripts.h"
#include "LowCore/movie/SWF.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kMaxListBytes = 64 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size >= 3 && (std::memcmp(data, "FWS", 3) == 0 || std::memcmp(data, "CWS", 3) == 0)) {
        testing_support::ReadMovie movie(testing_support::Bytes(data, data + size));
        if (!movie.ok)
            return 0;
        for (const MovieScript& script : CollectMovieScripts(*movie.swf)) {
            auto& list = const_cast<CActionsItem&>(*script.actions);
            pi_code::get_pi_code(list, pi_code::listing | pi_code::indent_blocks | pi_code::pool_indexes);
            pi_code::get_pi_code(list, pi_code::listing | pi_code::hex_dump);
        }
        return 0;
    }
    // Longer lists reach nothing shorter ones do not, and only slow the run.
    if (size == 0 || size > kMaxListBytes)
        return 0;
    const std::uint8_t choice = data[0];
    CCollectingSink sink;
    CSWF document(nullptr, 255, true);
    document.m_Sink = &sink;
    document.m_Header->m_Version = static_cast<std::uint8_t>(4 + (choice >> 4 & 0x07));
    CActionsItem actions(&document, 255);
    CSWFStream in;
    in.m_Sink = &sink;
    in.WriteBuf(data + 1, static_cast<unsigned long>(size - 1));
    in.SetPosition(0);
    actions.ReadSWF(&in);
    int flags = choice & 0x0F;
    if ((flags & (pi_code::listing | pi_code::hex_dump)) == 0)
        flags |= pi_code::listing;
    pi_code::get_pi_code(actions, flags);
    return 0;
}
