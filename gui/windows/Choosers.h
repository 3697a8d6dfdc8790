#pragma once

#include <optional>
#include <string>
#include <vector>

namespace gui {

// The file choosers of the windows: the path chosen, or nothing when the user
// cancelled. `start` is the path proposed (its folder is opened, its name selected).
class Choosers {
public:
    virtual ~Choosers() = default;
    // One movie: a SWF file or a projector.
    virtual std::optional<std::string> inputFile(const std::string& start) = 0;
    // Where the FLA document goes.
    virtual std::optional<std::string> outputFile(const std::string& start) = 0;
    // The folder the objects of a movie go into.
    virtual std::optional<std::string> outputFolder(const std::string& start) = 0;
    // Where a saved log goes.
    virtual std::optional<std::string> logFile() = 0;
    // An option file to write or to read.
    virtual std::optional<std::string> optionsFile(bool forSaving) = 0;
    // A PNG image for an option that names one.
    virtual std::optional<std::string> pngFile(const std::string& start) = 0;
    // Component packages to add to the store.
    virtual std::vector<std::string> componentFiles() = 0;
};

} // namespace gui
