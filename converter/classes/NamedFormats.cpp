/*
 * Supplies one fixed table from string-table keys to the format text each translation must keep;
 * the table is built once, on the first call, and handed out by reference, and the console
 * program's constructor receives it. Each %@ takes the next argument in order, so LogHeaderFormat
 * needs three, which the delegate's log writer gives as build version, input and output.
 */
#include "converter/classes/NamedFormats.h"

namespace converter {

const std::map<std::string, std::string>& NamedFormats()
{
    // A function-local static is initialized once, thread-safely, on the first call, and the
    // returned reference stays valid until the program ends.
    static const std::map<std::string, std::string> formats = {
        {"FileNotFoundTitle", "The file %@ does not exist."},
        {"FolderNotFoundTitle", "The folder %@ does not exist."},
        {"OutputNotWritableTitle", "The FLA document %@ cannot be written: %@."},
        {"BadProjectorMessage", "Cannot read the file %@."},
        {"BadDataMessage", "Bad data in the file %@ (%@)."},
        {"BadSwfFileMessage", "The file %@ is not a valid SWF movie."},
        {"LzmaSwfFileMessage", "The file %@ is LZMA-compressed: LZMA-compressed movies are not supported."},
        {"ErrorFlaConverterMessage", "Could not make an FLA document from %@."},
        {"StoppedByAnswerMessage", "The conversion of %@ was stopped by your answer."},
        {"LogHeaderFormat", "Build version %@. Converting %@ to %@ logs:\n"},
        {"CantWriteLogMessage", "The log could not be written to %@: %@"},
        {"CantSaveSettingsMessage", "The options could not be saved to %@."},
        {"CantLoadSettingsCriticalMessage", "The file %@ does not hold options."},
        {"CantClearLogMessage", "The log file %@ could not be replaced by an empty one."},
        {"AboutVersion", "Version %@"},
        {"CantLoadSettingsMessage", "The file %@ lacks some options. Use their defaults?"},
    };
    return formats;
}

} // namespace converter
