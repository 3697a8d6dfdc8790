#pragma once

#include <filesystem>

namespace testing_support {

// A folder of this process under the temporary folder, made on the first call and
// removed when the process exits. A fuzzer writes its outputs there and empties it
// after every input; `name` of the first call names it.
const std::filesystem::path& FuzzScratchFolder(const char* name);

} // namespace testing_support
