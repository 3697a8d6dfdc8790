/*
 * Lists every regular file below a folder, at any depth, as paths relative to it and sorted, so
 * tests can compare the output with a fixed list.
 */
#include "vexa/tests/ExtractSupport.h"

#include <algorithm>

std::vector<std::string> FilesBelow(const std::filesystem::path& folder)
{
    std::vector<std::string> out;
    // A missing folder gives an empty list instead of letting the directory iterator throw.
    if (!std::filesystem::exists(folder))
        return out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            out.push_back(std::filesystem::relative(entry.path(), folder).string());
    // Sorting makes the list independent of the order in which the file system returns entries.
    std::sort(out.begin(), out.end());
    return out;
}
