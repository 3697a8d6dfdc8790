// Any bytes as a movie through the extraction of every group that can be written, into
// a folder of this process that is emptied after every input. A movie that does not
// read, or a resource that cannot be written, is a report; a memory error, a hang or a
// file outside the folder is a fault. The input's size picks the text and script
// formats, so that each writer sees every kind of movie. Video is written as FLV: the
// recoded formats hand that FLV to FFmpeg, whose decoders are not ours to fuzz.
#include "testing/helpers/FuzzSupport.h"

#include "vexa/extractor/extract_all.h"
#include "vexa/extractor/script.h"

#include "LowCore/core/SWFStream.h"
#include "LowCoreBase/base/Interface.h"
#include "flaer/convert/Convert.h"
#include "flaer/migrators/SoundMigrator.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using vexa::tree::index_of;
    using vexa::tree::resource_kind;
    vexa::extractor::format_codes codes;
    codes.fill(vexa::extractor::skip);
    codes[index_of(resource_kind::images)] = 2;
    codes[index_of(resource_kind::sounds)] = 2;
    codes[index_of(resource_kind::video)] = 4;
    codes[index_of(resource_kind::texts)] = static_cast<vexa::extractor::format>(2 + size % 3);
    codes[index_of(resource_kind::scripts)] =
        static_cast<vexa::extractor::format>(vexa::extractor::script_actionscript + size % 4);
    // The movies of one resource, or their documents.
    for (resource_kind kind : {resource_kind::shapes, resource_kind::morphs, resource_kind::fonts,
                               resource_kind::buttons, resource_kind::sprites, resource_kind::frames})
        codes[index_of(kind)] = static_cast<vexa::extractor::format>((size >> 1) % 2);
    CSWFStream stream;
    stream.WriteBuf(data, static_cast<unsigned long>(size));
    const std::filesystem::path out = testing_support::FuzzScratchFolder("extract-fuzz") / "out";
    const vexa::extractor::document_maker documents{Tavro::ConvertWithDefaults, Tavro::DocumentHoldsSoundFormat};
    vexa::extractor::extract_all(&stream, codes, &CNullInterface::Instance(), out.string(), documents);
    for (const auto& entry : std::filesystem::directory_iterator(testing_support::FuzzScratchFolder("extract-fuzz")))
        if (entry.path() != out)
            std::abort();   // written beside the output folder
    std::filesystem::remove_all(out);
    return 0;
}
