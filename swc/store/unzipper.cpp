/*
 * Wraps platform::ZipArchive over a caller's buffer and turns each Read status into one
 * error::unzipper kind.
 */
#include "swc/store/unzipper.h"

#include "swc/store/limits.h"

#include "platform/archive/ZipArchive.h"

namespace swc {

using Status = platform::ZipArchive::Status;

unzipper::unzipper(const std::vector<char>& bytes)
{
    // Checked before opening, with the plain base error.
    if (bytes.size() > kMaxPackageBytes)
        throw error::unzipper();
    Status status = Status::Ok;
    m_archive = platform::ZipArchive::Open(bytes.data(), bytes.size(), status);
    if (!m_archive)
        throw error::unzipper::bad_data();
}

unzipper::~unzipper() = default;

std::vector<char> unzipper::get_file(const std::string& name) const
{
    if (name.size() >= kMaxEntryNameLength)
        throw error::unzipper::bad_filename();
    std::vector<char> bytes;
    // Each entry is inflated to at most kMaxPackageBytes.
    switch (m_archive->Read(name, kMaxPackageBytes, bytes)) {
    case Status::Ok: return bytes;
    case Status::NotFound: throw error::unzipper::file_not_found();
    case Status::Encrypted: throw error::unzipper::password_protected();
    case Status::NotAnArchive: throw error::unzipper::bad_data();
    // TooLarge and Damaged leave the switch, as would any status not listed, and end at
    // unzip_failed.
    case Status::TooLarge:
    case Status::Damaged: break;
    }
    throw error::unzipper::unzip_failed();
}

} // namespace swc
