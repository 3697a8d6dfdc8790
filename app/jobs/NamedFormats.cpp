/*
 * Holds a fixed table from string-table keys to English format texts, whose %@ and %d marks the
 * caller fills in.
 */
#include "app/jobs/NamedFormats.h"

namespace app {

const std::map<std::string, std::string>& NamedFormats()
{
    // A function-local static is built once, on the first call, and lives until the program ends,
    // so every call answers a reference to the same map.
    static const std::map<std::string, std::string> formats = {
        {"errBadProjectorMessage", "Cannot read the file %@."},
        {"errBadDataMessage", "Bad data in the file %@ (%@)."},
        {"errBadSwfFileMessage", "The file %@ is not a valid SWF movie."},
        {"errLzmaSwfFileMessage", "The file %@ is LZMA-compressed: LZMA-compressed movies are not supported."},
        {"errErrorFlaConverterMessage", "Could not make an FLA document from %@."},
        {"errErrorExportingMessage", "Could not extract the objects of %@."},
        {"txtVersion", "Version %@"},
        {"txtBuild", "Build %@"},
        {"txtQuitKept", "Quitting: %d files written whole are kept."},
        {"txtQuitKeptOne", "Quitting: %d file written whole is kept."},
    };
    return formats;
}

} // namespace app
