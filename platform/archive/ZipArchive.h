#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A ZIP archive held in memory: entries found by exact (case-sensitive) name and
// inflated to memory. Nothing is trusted that the archive says of itself: an entry's
// stated size only decides whether reading it is worth starting, the bytes inflated
// are counted against the caller's limit, and the result must match both the stated
// size and the stated checksum.
class ZipArchive {
public:
    enum class Status {
        Ok,
        NotAnArchive, // the bytes are no readable ZIP archive
        NotFound,     // no entry of that name
        Encrypted,    // the entry is encrypted (password-protected)
        TooLarge,     // the entry inflates to more than the limit
        Damaged,      // the entry cannot be inflated, or not to what the archive states
    };

    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Opens the archive in `data`, which the caller keeps alive and unchanged while the
    // archive lives. Null (with `status` NotAnArchive) when it cannot be opened.
    static std::unique_ptr<ZipArchive> Open(const void* data, std::size_t size, Status& status);

    // Inflates the entry `name` into `out` (emptied first), at most `maxBytes` bytes.
    // Not to be called from two threads at once.
    Status Read(const std::string& name, std::uint64_t maxBytes, std::vector<char>& out) const;

    // The names of the entries, in the order of the archive's directory.
    std::vector<std::string> EntryNames() const;

    // The bytes and the reader's position in them (the reader's callbacks work on it).
    struct Source;

private:
    ZipArchive(std::unique_ptr<Source> source, void* handle);

    std::unique_ptr<Source> m_Source;
    void* m_Handle;
};

} // namespace platform
