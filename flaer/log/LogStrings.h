#pragma once

#include "LowCoreBase/base/Interface.h"

// Every message text the conversion sends. They go out untranslated; the programs
// translate and log them, so they stay exactly as they are.
namespace LogStrings {

// current, required and again the required authoring version
inline constexpr char strAskForVersionUpdate[] =
    "You are trying to save the file in Macromedia Flash %d format. \n"
    "In order to work it correctly, this file must be saved in Macromedia Flash %d. \n"
    "Please, select \"Yes\" to convert to version %d or \"No\" to continue conversion into the old format. \n"
    "Note that some features could be lost in this case.";
inline constexpr char strLineStyleHasDiffCaps[] =
    "Different caps styles for begin/end of the same line are not supported in FLA format. They must match each other.";
inline constexpr char strCantSaveFlp[] = "An error has occured while saving FLP or AS file(s).";
inline constexpr char strCantCreateDir[] = QUENBY_CANNOT_CREATE_OPENING "%s\" directory.";
inline constexpr char strCantSaveFile[] = QUENBY_CANNOT_CREATE_OPENING "%s\" file.";
// the file, then why it cannot be made
inline constexpr char strCantSaveFileWhy[] = QUENBY_CANNOT_CREATE_OPENING "%s\" file: %s.";
inline constexpr char strCantLibrarize[] = "An error has occurred while normalizing tags in SWF file.";
inline constexpr char strFontNotFound[] = "Font #%d not found";
// character id of the edit text, then what is wrong with its HTML
inline constexpr char strMalformedHtml[] = "The HTML text of field #%d is malformed (%s); its text is kept as it reads.";
inline constexpr char strFillStyleNotSupported[] =
    "Used fill style is not fully supported by convertor or by FLA file format.";
inline constexpr char strEndButton[] = "Button symbol #%d processing is finished.";
inline constexpr char strStartButton[] = "Processing button symbol #%d...";
inline constexpr char strEndSprite[] = "Sprite symbol #%d processing is finished.";
inline constexpr char strStartSprite[] = "Processing sprite symbol #%d...";
inline constexpr char strFlaTimeLineError[] = "An error has ocurred while creating FLA timeline.";
inline constexpr char strProcessTimeLineError[] = "An error has ocurred while processing timeline.";
inline constexpr char strSaveFla[] = "Saving file \"%s\"...";
inline constexpr char strEndProcessing[] = "File conversion finished.";
inline constexpr char strStartProcessing[] = "Starting conversion...";
inline constexpr char strCantLoadSwf[] = "Cannot load file. File is either locked by another process or corrupt.";

} // namespace LogStrings
