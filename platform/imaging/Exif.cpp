/*
 * Parses a TIFF structure held in a copy of its bytes. Load checks the byte-order mark and the
 * value 42, then ReadDirectory walks the 12-byte entries of the first directory, copying each
 * value's bytes into a Tag, and follows the Exif sub-directory entry once. U16 and U32 read at any
 * offset in the block's byte order with no bounds check of their own, so each caller checks
 * offsets against the size first.
 */
#include "platform/imaging/Exif.h"

namespace imaging {

namespace {

// The main-directory entry whose single 4-byte value is the offset of the Exif sub-directory.
constexpr std::uint16_t kExifDirectoryTag = 0x8769;

// Bytes per item of the TIFF field types; 0 for types this holder does not know.
std::uint32_t TypeSize(std::uint16_t type)
{
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
    }
}

} // namespace

void Exif::Clear()
{
    m_Raw.clear();
    m_Tags.clear();
    m_BigEndian = false;
}

std::uint16_t Exif::U16(std::uint64_t offset) const
{
    const std::uint8_t* p = m_Raw.data() + offset;
    return m_BigEndian ? std::uint16_t(p[0] << 8 | p[1]) : std::uint16_t(p[1] << 8 | p[0]);
}

std::uint32_t Exif::U32(std::uint64_t offset) const
{
    const std::uint8_t* p = m_Raw.data() + offset;
    return m_BigEndian ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]
                       : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

bool Exif::Load(const std::uint8_t* data, std::size_t size)
{
    Clear();
    if (data == nullptr || size < 8)
        return false;
    m_Raw.assign(data, data + size);
    if (m_Raw[0] == 'M' && m_Raw[1] == 'M')
        m_BigEndian = true;
    else if (!(m_Raw[0] == 'I' && m_Raw[1] == 'I')) {
        Clear();
        return false;
    }
    // Bytes 2-3 must read 42 in the chosen byte order, and bytes 4-7 give the main directory's
    // offset; a size of at least 8 makes both reads fit. Only that directory is read, and the link
    // to a following directory is not followed.
    if (U16(2) != 42 || !ReadDirectory(U32(4), true)) {
        Clear();
        return false;
    }
    return true;
}

bool Exif::ReadDirectory(std::uint64_t offset, bool followExif)
{
    const std::uint64_t size = m_Raw.size();
    if (offset + 2 > size)
        return false;
    const std::uint16_t entries = U16(offset);
    // Every entry is checked here to lie inside the block, so the reads in the loop need no
    // further check. The 64-bit sums cannot overflow with 32-bit offsets.
    if (offset + 2 + std::uint64_t(entries) * 12 > size)
        return false;
    std::uint64_t subDirectory = 0;
    for (std::uint16_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = offset + 2 + std::uint64_t(i) * 12;
        Tag tag;
        tag.id = U16(entry);
        tag.type = U16(entry + 2);
        tag.count = U32(entry + 4);
        const std::uint64_t length = std::uint64_t(TypeSize(tag.type)) * tag.count;
        if (TypeSize(tag.type) == 0)
            continue;
        // A value of at most 4 bytes sits in the entry itself; a longer one lies at the offset
        // stored there, counted from the block's start. So two shorts are read in place, and three
        // shorts (6 bytes) from elsewhere.
        const std::uint64_t at = length <= 4 ? entry + 8 : U32(entry + 8);
        if (at + length > size)
            continue;
        tag.value.assign(m_Raw.begin() + static_cast<std::ptrdiff_t>(at),
                         m_Raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        if (followExif && tag.id == kExifDirectoryTag && tag.count == 1 && (tag.type == 4 || tag.type == 13))
            subDirectory = U32(entry + 8);
        m_Tags.push_back(std::move(tag));
    }
    // The sub-directory is read one level deep only, so a block pointing at itself ends.
    if (subDirectory != 0)
        ReadDirectory(subDirectory, false);
    return true;
}

const Exif::Tag* Exif::FindTag(std::uint16_t id) const
{
    for (const Tag& tag : m_Tags)
        if (tag.id == id)
            return &tag;
    return nullptr;
}

std::string Exif::GetString(std::uint16_t id) const
{
    const Tag* tag = FindTag(id);
    if (tag == nullptr || tag->type != 2)
        return {};
    std::string text(tag->value.begin(), tag->value.end());
    // When the text holds no zero, find returns npos and the whole value is kept.
    return text.substr(0, text.find('\0'));
}

} // namespace imaging
