#include "platform/archive/ZipArchive.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>

namespace platform {

// The bytes of the archive and the reader's position in them: the whole of the
// "file" that the reader's I/O callbacks see.
struct ZipArchive::Source {
    const unsigned char* data = nullptr;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    zlib_filefunc64_def callbacks{};
};

namespace {

// The reader's I/O callbacks over a Source: reading and seeking within its bytes.
voidpf ZCALLBACK OpenMemory(voidpf opaque, const void*, int mode)
{
    // Only ever read.
    return (mode & ZLIB_FILEFUNC_MODE_WRITE) != 0 ? nullptr : opaque;
}

ZipArchive::Source& State(voidpf stream)
{
    return *static_cast<ZipArchive::Source*>(stream);
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto& s = State(stream);
    const std::uint64_t count = std::min<std::uint64_t>(s.size - s.position, size);
    if (count == 0)
        return 0;
    std::memcpy(buffer, s.data + s.position, static_cast<std::size_t>(count));
    s.position += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream)
{
    return State(stream).position;
}

long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto& s = State(stream);
    std::uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = s.position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = s.size; break;
    default: return -1;
    }
    // Offsets are unsigned: a position before the start wraps round and fails here too.
    if (offset > s.size || base > s.size - offset)
        return -1;
    s.position = base + offset;
    return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK ErrorOfMemory(voidpf, voidpf)
{
    return 0;
}

} // namespace

ZipArchive::ZipArchive(std::unique_ptr<Source> source, void* handle) : m_Source(std::move(source)), m_Handle(handle) {}

ZipArchive::~ZipArchive()
{
    unzClose(static_cast<unzFile>(m_Handle));
}

std::unique_ptr<ZipArchive> ZipArchive::Open(const void* data, std::size_t size, Status& status)
{
    auto source = std::make_unique<Source>();
    source->data = static_cast<const unsigned char*>(data);
    source->size = data ? size : 0;
    zlib_filefunc64_def& f = source->callbacks;
    f.zopen64_file = OpenMemory;
    f.zread_file = ReadMemory;
    f.zwrite_file = WriteMemory;
    f.ztell64_file = TellMemory;
    f.zseek64_file = SeekMemory;
    f.zclose_file = CloseMemory;
    f.zerror_file = ErrorOfMemory;
    f.opaque = source.get();
    // The "path" is never looked at by these callbacks; the reader only needs one.
    unzFile handle = unzOpen2_64("memory", &f);
    if (handle == nullptr) {
        status = Status::NotAnArchive;
        return nullptr;
    }
    status = Status::Ok;
    return std::unique_ptr<ZipArchive>(new ZipArchive(std::move(source), handle));
}

ZipArchive::Status ZipArchive::Read(const std::string& name, std::uint64_t maxBytes, std::vector<char>& out) const
{
    out.clear();
    const unzFile handle = static_cast<unzFile>(m_Handle);
    // A name with a NUL inside could only match a shorter one.
    if (name.find('\0') != std::string::npos || unzLocateFile(handle, name.c_str(), 1) != UNZ_OK)
        return Status::NotFound;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return Status::Damaged;
    if ((info.flag & 1u) != 0)
        return Status::Encrypted;
    if (info.uncompressed_size > maxBytes)
        return Status::TooLarge;
    if (unzOpenCurrentFile(handle) != UNZ_OK)
        return Status::Damaged;

    // Grown as bytes arrive, never from the stated size alone.
    constexpr std::size_t kChunk = 64 * 1024;
    Status status = Status::Ok;
    for (;;) {
        const std::size_t had = out.size();
        out.resize(had + kChunk);
        const int got = unzReadCurrentFile(handle, out.data() + had, static_cast<unsigned>(kChunk));
        if (got < 0) {
            out.resize(had);
            status = Status::Damaged;
            break;
        }
        out.resize(had + static_cast<std::size_t>(got));
        if (got == 0)
            break;
        if (out.size() > maxBytes) {
            status = Status::TooLarge;
            break;
        }
    }
    // The checksum is checked here once the whole entry was read.
    const int closed = unzCloseCurrentFile(handle);
    if (status == Status::Ok && (closed != UNZ_OK || out.size() != info.uncompressed_size))
        status = Status::Damaged;
    if (status != Status::Ok)
        out.clear();
    return status;
}

std::vector<std::string> ZipArchive::EntryNames() const
{
    std::vector<std::string> names;
    const unzFile handle = static_cast<unzFile>(m_Handle);
    for (int r = unzGoToFirstFile(handle); r == UNZ_OK; r = unzGoToNextFile(handle)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        std::vector<char> name(static_cast<std::size_t>(info.size_filename) + 1, '\0');
        if (unzGetCurrentFileInfo64(handle, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr,
                                    0) != UNZ_OK)
            break;
        names.emplace_back(name.data(), static_cast<std::size_t>(info.size_filename));
    }
    return names;
}

} // namespace platform
