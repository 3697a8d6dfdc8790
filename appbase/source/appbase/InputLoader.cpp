/*
 * Reads a movie's bytes from a file. Files named .swf or .flv are read whole; other files are read
 * only through a trailer in their last eight bytes. A Mac trailer (a big-endian length, then
 * kMacMagic) is honoured under any name, while the little-endian form (kWindowsMagic, then the
 * length) is honoured only for ".exe". In both forms the movie is the `length` bytes just before
 * the trailer, read through ReadRange under the kMaxMovieBytes cap.
 */
#include "appbase/InputLoader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace app {

namespace {

constexpr std::uint8_t kMacMagic[4] = {0xFA, 0x12, 0x34, 0x56};
constexpr std::uint32_t kWindowsMagic = 0xFA123456;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Lowercased extension without its dot: "intro.SWF" gives "swf", and a name without an extension
// gives "".
std::string Extension(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty())
        ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

bool ReadAt(std::FILE* f, std::uint64_t offset, void* buffer, std::size_t size)
{
    if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    // A zero-size read succeeds after the seek, without calling fread.
    return size == 0 || std::fread(buffer, 1, size, f) == size;
}

// Leaves the file position at the end; later reads seek through ReadAt.
std::optional<std::uint64_t> SizeOf(std::FILE* f)
{
    if (fseeko(f, 0, SEEK_END) != 0)
        return std::nullopt;
    const off_t size = ftello(f);
    return size < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(size));
}

// The last eight bytes of a file of `size` bytes, when it has them.
std::optional<std::array<std::uint8_t, 8>> Trailer(std::FILE* f, std::uint64_t size)
{
    std::array<std::uint8_t, 8> t{};
    if (size < t.size() || !ReadAt(f, size - t.size(), t.data(), t.size()))
        return std::nullopt;
    return t;
}

bool HasMacTrailer(std::FILE* f, std::uint64_t size)
{
    const auto t = Trailer(f, size);
    return t && std::equal(t->begin() + 4, t->end(), kMacMagic);
}

std::optional<std::vector<std::uint8_t>> ReadRange(std::FILE* f, std::uint64_t offset, std::uint64_t length)
{
    // Lengths over the cap are refused before allocating, and an allocation failure also gives
    // nothing instead of throwing.
    if (length > kMaxMovieBytes)
        return std::nullopt;
    try {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
        if (!ReadAt(f, offset, bytes.data(), bytes.size()))
            return std::nullopt;
        return bytes;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// The movie of L bytes that ends where the trailer begins. It must leave at least one
// byte of player in front of it; the checks never subtract below zero.
std::optional<std::vector<std::uint8_t>> Embedded(std::FILE* f, std::uint64_t size, std::uint32_t length)
{
    // The length must be positive and below size - 8. For example, 5008 bytes with a length of
    // 1000 reads offsets 4000 to 4999, while a length of 5000 is refused.
    if (size < 8 || length == 0 || length >= size - 8)
        return std::nullopt;
    return ReadRange(f, size - 8 - length, length);
}

std::uint32_t BigEndian(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::uint32_t LittleEndian(const std::uint8_t* p)
{
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}

} // namespace

std::optional<std::vector<std::uint8_t>> dataWithContentsOfSWF(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    const File f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return std::nullopt;
    const auto size = SizeOf(f.get());
    if (!size)
        return std::nullopt;
    const std::string type = Extension(path);
    if (type == "swf" || type == "flv")
        return ReadRange(f.get(), 0, *size);
    const auto trailer = Trailer(f.get(), *size);
    if (!trailer)
        return std::nullopt;
    // A Mac projector is known by its trailer, whatever its name; the Mac form is
    // tried first.
    if (std::equal(trailer->begin() + 4, trailer->end(), kMacMagic))
        return Embedded(f.get(), *size, BigEndian(trailer->data()));
    if (type == "exe") {
        // The magic is read little-endian from the first four trailer bytes, and the length from
        // the last four.
        if (LittleEndian(trailer->data()) != kWindowsMagic)
            return std::nullopt;
        return Embedded(f.get(), *size, LittleEndian(trailer->data() + 4));
    }
    return std::nullopt;
}

bool isMovieName(const std::string& path)
{
    const std::string type = Extension(path);
    return type == "swf" || type == "exe";
}

bool isCorrectFile(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    // Files named .swf or .exe are accepted without being opened. A .flv file is not accepted
    // here, although dataWithContentsOfSWF reads one.
    if (isMovieName(path))
        return true;
    const File f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return false;
    const auto size = SizeOf(f.get());
    return size && HasMacTrailer(f.get(), *size);
}

ProposedOutputs ProposeOutputs(const std::string& input)
{
    // replace_extension drops only the last extension: "/Movies/intro.swf" gives
    // "/Movies/intro_conv.fla" and the folder "/Movies/intro".
    std::filesystem::path stem = input;
    stem.replace_extension();
    return {stem.string() + "_conv.fla", stem.string()};
}

} // namespace app
