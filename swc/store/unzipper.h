#pragma once

#include "swc/store/error.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class ZipArchive;
}

namespace swc {

// One open ZIP archive over a byte buffer that the caller keeps alive (and unchanged)
// for the unzipper's lifetime.
class unzipper {
public:
    // Throws error::unzipper::bad_data when the bytes are no ZIP archive, and
    // error::unzipper for a buffer larger than a package may be.
    explicit unzipper(const std::vector<char>& bytes);
    ~unzipper();
    unzipper(const unzipper&) = delete;
    unzipper& operator=(const unzipper&) = delete;

    // The inflated entry of exactly this name. Throws bad_filename (a name of 260
    // characters or more), file_not_found, password_protected or unzip_failed.
    std::vector<char> get_file(const std::string& name) const;

private:
    std::unique_ptr<platform::ZipArchive> m_archive;
};

} // namespace swc
