#pragma once

// Errors of the package reader, thrown by value. They carry no data and, being
// outside the standard exception family, are caught only where packages are read.
namespace swc {

struct error {
    struct unzipper;
};

// The archive cannot be opened or read for another reason; base of the rest.
struct error::unzipper : error {
    struct bad_data;
    struct password_protected;
    struct bad_filename;
    struct file_not_found;
    struct unzip_failed;
};

// The buffer is not a readable ZIP archive.
struct error::unzipper::bad_data : error::unzipper {};
// The entry asked for is encrypted.
struct error::unzipper::password_protected : error::unzipper {};
// An entry name of 260 characters or more was asked for.
struct error::unzipper::bad_filename : error::unzipper {};
// The archive has no entry of that name.
struct error::unzipper::file_not_found : error::unzipper {};
// The entry cannot be inflated, inflates to more than a package may hold, or not to
// what the archive states of it.
struct error::unzipper::unzip_failed : error::unzipper {};

} // namespace swc
