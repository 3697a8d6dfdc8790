#pragma once

#include <exception>

// Errors of the package reader, thrown by value and caught where packages are read,
// which turns each into the reason a package is refused. Each says in `what()` what
// went wrong in words of its own, for a caller that only knows std::exception.
namespace swc {

struct error : std::exception {
    struct unzipper;
    const char* what() const noexcept override { return "The component package cannot be used."; }
};

// The archive cannot be opened or read for another reason; base of the rest.
struct error::unzipper : error {
    struct bad_data;
    struct password_protected;
    struct bad_filename;
    struct file_not_found;
    struct unzip_failed;
    struct too_deep;
    const char* what() const noexcept override { return "The component package cannot be read."; }
};

// The buffer is not a readable ZIP archive.
struct error::unzipper::bad_data : error::unzipper {
    const char* what() const noexcept override { return "The component package is not a ZIP archive."; }
};
// The entry asked for is encrypted.
struct error::unzipper::password_protected : error::unzipper {
    const char* what() const noexcept override { return "The package entry is encrypted."; }
};
// An entry name of 260 characters or more was asked for.
struct error::unzipper::bad_filename : error::unzipper {
    const char* what() const noexcept override { return "The package entry name is too long."; }
};
// The archive has no entry of that name.
struct error::unzipper::file_not_found : error::unzipper {
    const char* what() const noexcept override { return "The package has no such entry."; }
};
// The entry cannot be inflated, inflates to more than a package may hold, or not to
// what the archive states of it.
struct error::unzipper::unzip_failed : error::unzipper {
    const char* what() const noexcept override { return "The package entry cannot be inflated."; }
};
// A catalog nests its descriptions deeper than the reader follows them.
struct error::unzipper::too_deep : error::unzipper {
    const char* what() const noexcept override { return "The package catalog nests too deeply."; }
};

} // namespace swc
