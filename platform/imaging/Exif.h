#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace imaging {

// The Exif block of a JPEG (the TIFF structure of its APP1 "Exif" segment): kept as
// it came, with the entries of its main directory and of its Exif sub-directory.
class Exif {
public:
    struct Tag {
        std::uint16_t id = 0;
        std::uint16_t type = 0;            // TIFF field type (1 byte, 2 ASCII, 3 short, ...)
        std::uint32_t count = 0;
        std::vector<std::uint8_t> value;   // the value's bytes, in the block's byte order
    };

    void Clear();
    // Takes a TIFF structure. False, and an empty holder, when its header or main
    // directory cannot be read; entries whose value lies outside the block are left out.
    bool Load(const std::uint8_t* data, std::size_t size);

    bool IsEmpty() const { return m_Raw.empty(); }
    bool IsBigEndian() const { return m_BigEndian; }
    const std::vector<std::uint8_t>& GetRawData() const { return m_Raw; }
    const std::vector<Tag>& GetTags() const { return m_Tags; }
    const Tag* FindTag(std::uint16_t id) const;
    // An ASCII entry's text up to its first zero; empty when absent or of another type.
    std::string GetString(std::uint16_t id) const;

private:
    std::uint16_t U16(std::uint64_t offset) const;
    std::uint32_t U32(std::uint64_t offset) const;
    bool ReadDirectory(std::uint64_t offset, bool followExif);

    std::vector<std::uint8_t> m_Raw;
    std::vector<Tag> m_Tags;
    bool m_BigEndian = false;
};

} // namespace imaging
