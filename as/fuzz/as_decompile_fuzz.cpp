// Any bytes through the decompiler, which must end every script in bounded time
// without a memory error. A movie ("FWS"/"CWS") has every script decompiled; any
// other input is one action list: a byte choosing the movie version and the options,
// then the list's bytes.
#include "LowCore/actions/Actions.h"
#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/inspect/MovieScripts.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/Interface.h"
#include "as/entry/ASPipeline.h"
#include "as/support/ASStringStream.h"

#include <cstdint>
#include <cstring>

namespace {

void Decompile(const CActionsItem* actions, const AS::Tuning& tuning, int version)
{
    AS::StringStream out(tuning.look);
    AS::MakeActionsAndParse(actions, out, tuning, &CNullInterface::Instance(), version);
}

void Read(const std::uint8_t* data, std::size_t size, CSWFItem& item)
{
    CSWFStream in;
    in.WriteBuf(data, static_cast<unsigned long>(size));
    in.SetPosition(0);
    item.ReadSWF(&in);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size >= 3 && (std::memcmp(data, "FWS", 3) == 0 || std::memcmp(data, "CWS", 3) == 0)) {
        CCollectingSink sink;
        CSWF movie(nullptr, kAnyStyle, true);
        if (LoadMovie(movie, data, size, &sink) != LoadResult::Loaded)
            return 0;
        const AS::Tuning tuning;
        for (const MovieScript& script : CollectMovieScripts(movie))
            Decompile(script.actions, tuning, movie.m_Header->m_Version);
        return 0;
    }
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    CSWF document(nullptr, kAnyStyle, true);
    document.m_Header->m_Version = static_cast<std::uint8_t>(4 + (choice & 0x07));
    AS::Tuning tuning;
    tuning.decoding.argToRegBinding = (choice >> 3) & 0x03;
    tuning.decoding.useProperty = (choice & 0x20) != 0;
    tuning.look.bracesOnNextLine = (choice & 0x40) != 0;
    tuning.look.bracesForSingleStatement = (choice & 0x80) != 0;
    CActionsItem actions(&document, kAnyStyle);
    Read(data + 1, size - 1, actions);
    Decompile(&actions, tuning, document.m_Header->m_Version);
    return 0;
}
