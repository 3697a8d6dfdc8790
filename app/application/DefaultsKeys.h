#pragma once

// Every key the program keeps in its user defaults, with what writes and reads it.
namespace app::keys {

// The input path. Written by opening a file; read by both jobs, the panels' path
// fields and Save log.
inline constexpr const char* kInputFile = "InputFile";
// The FLA of the Convert job. Written by opening a file and by choosing the output
// while the Convert panel is shown; read by the Convert job and Save log.
inline constexpr const char* kOutputFile = "OutputFile";
// The folder of the Extract job. Written by opening a file and by choosing the output
// while the Extract panel is shown; read by the Extract job and Save log.
inline constexpr const char* kOutputFolder = "OutputFolder";
// The Convert panel's options and its outline's state: the option model's.
inline constexpr const char* kConvertOptions = "ConvertOptions";
inline constexpr const char* kCurrentCategory = "CurrentCategory";
inline constexpr const char* kExpandedCategories = "ExpandedCategories";
// The Extract panel's 22 choices: the Extract panel's.
inline constexpr const char* kExportOptions = "ExportOptions";
// The window's frame (a frame string), its shrink state (absent reads as shrunk) and the
// shown panel's ID (2 opens the Extract panel, anything else the Convert panel). Written
// when the application ends, read when it starts.
inline constexpr const char* kMainWindowFrame = "MainWindowFrame";
inline constexpr const char* kMainWindowIsShrinked = "MainWindowIsShrinked";
inline constexpr const char* kMainWindowID = "MainWindowID";
// Where the authoring tool's components are on this system (no such tool runs here, so
// the user says): the Flash MX 2004 "Components" folder, and the folder holding the
// Flash 8 application (its "Configuration/Components" is used). Written by the user;
// read when the component store is filled.
inline constexpr const char* kFlashMX2004ComponentsFolder = "FlashMX2004ComponentsFolder";
inline constexpr const char* kFlash8ApplicationFolder = "Flash8ApplicationFolder";

} // namespace app::keys
