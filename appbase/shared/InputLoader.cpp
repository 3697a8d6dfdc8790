#include "appbase/shared/InputLoader.h"

#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/FileNames.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

namespace app {

namespace {

constexpr std::uint8_t kMacMagic[4] = {0xFA, 0x12, 0x34, 0x56};
constexpr std::uint32_t kWindowsMagic = 0xFA123456;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct MemoryFreer {
    void operator()(std::uint8_t* p) const { std::free(p); }
};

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
    return size == 0 || std::fread(buffer, 1, size, f) == size;
}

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

// Read in pieces, so that a cancelled job can stop between them.
constexpr std::size_t kReadPiece = 8u << 20;

bool ReadRange(std::FILE* f, std::uint64_t offset, std::uint64_t length, const LoadPoll& poll,
               const MovieDestination& destination)
{
    if (length > kMaxMovieBytes)
        return false;
    try {
        std::uint8_t* bytes = destination(static_cast<std::size_t>(length));
        if (bytes == nullptr && length > 0)
            return false;
        for (std::size_t done = 0; done < length; done += kReadPiece) {
            if (poll)
                poll();
            if (!ReadAt(f, offset + done, bytes + done, std::min<std::size_t>(kReadPiece, length - done)))
                return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::uint32_t BigEndian(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::uint32_t LittleEndian(const std::uint8_t* p)
{
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}

// The `length` bytes at `offset` that hold a movie. More than any movie may be are a
// movie followed by something else (padding, a signature): then only as far as the
// movie's header says it goes is read, with a note. For a compressed movie that is
// its inflated length and what deflating can add to it at most.
bool ReadMovie(std::FILE* f, std::uint64_t offset, std::uint64_t length, std::string* note, const LoadPoll& poll,
               const MovieDestination& destination)
{
    if (length <= kMaxMovieBytes)
        return ReadRange(f, offset, length, poll, destination);
    std::uint8_t header[8] = {};
    if (!ReadAt(f, offset, header, sizeof header) || header[1] != 'W' || header[2] != 'S')
        return false;
    const std::uint64_t declared = LittleEndian(header + 4);
    std::uint64_t movie = 0;
    if (header[0] == 'F')
        movie = declared;
    else if (header[0] == 'C')
        movie = std::min<std::uint64_t>(declared + declared / 1000 + 1024, kMaxMovieBytes);
    else
        return false;
    // A movie that cannot be taken is told with the reason, not as no movie at all.
    if (declared <= sizeof header) {
        if (note)
            *note = ShortFileLengthReason(static_cast<std::uint32_t>(declared));
        return false;
    }
    if (movie > kMaxMovieBytes) {
        if (note)
            *note = "the header gives a file length of " + std::to_string(declared) + " bytes, more than " +
                    std::to_string(kMaxMovieBytes >> 20) + " MiB, the most allowed";
        return false;
    }
    const bool read = ReadRange(f, offset, movie, poll, destination);
    if (read && note)
        *note = "The file holds " + std::to_string(length) + " bytes, more than a movie may: only the first " +
                std::to_string(movie) + ", as far as the movie's header says it goes, are read.";
    return read;
}

// The movie of L bytes that ends where the trailer begins. It must leave at least one
// byte of player in front of it; the checks never subtract below zero.
bool Embedded(std::FILE* f, std::uint64_t size, std::uint32_t length, std::string* note, const LoadPoll& poll,
              const MovieDestination& destination)
{
    if (size < 8 || length == 0 || length >= size - 8)
        return false;
    return ReadMovie(f, size - 8 - length, length, note, poll, destination);
}

} // namespace

bool readContentsOfSWF(const std::string& path, const MovieDestination& destination, std::string* note,
                       const LoadPoll& poll)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    const File f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return false;
    const auto size = SizeOf(f.get());
    if (!size)
        return false;
    const std::string type = Extension(path);
    if (type == "swf")
        return ReadMovie(f.get(), 0, *size, note, poll, destination);
    if (type == "flv")
        return ReadRange(f.get(), 0, *size, poll, destination);
    const auto trailer = Trailer(f.get(), *size);
    if (!trailer)
        return false;
    // A Mac projector is known by its trailer, whatever its name; the Mac form is
    // tried first.
    if (std::equal(trailer->begin() + 4, trailer->end(), kMacMagic))
        return Embedded(f.get(), *size, BigEndian(trailer->data()), note, poll, destination);
    if (type == "exe") {
        if (LittleEndian(trailer->data()) != kWindowsMagic)
            return false;
        return Embedded(f.get(), *size, LittleEndian(trailer->data() + 4), note, poll, destination);
    }
    return false;
}

bool readContentsOfSWF(const std::string& path, CSWFStream& stream, std::string* note, const LoadPoll& poll)
{
    std::unique_ptr<std::uint8_t, MemoryFreer> bytes;
    std::size_t length = 0;
    const auto into = [&bytes, &length](std::size_t size) {
        bytes.reset(static_cast<std::uint8_t*>(std::malloc(size)));
        length = size;
        return bytes.get();
    };
    if (!readContentsOfSWF(path, into, note, poll))
        return false;
    stream.Adopt(bytes.release(), length, length, 0);
    return true;
}

std::optional<std::vector<std::uint8_t>> dataWithContentsOfSWF(const std::string& path, std::string* note,
                                                               const LoadPoll& poll)
{
    std::vector<std::uint8_t> bytes;
    const auto into = [&bytes](std::size_t size) {
        bytes.resize(size);
        return bytes.data();
    };
    if (!readContentsOfSWF(path, into, note, poll))
        return std::nullopt;
    return bytes;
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
    // A folder entry holds at most 255 bytes: a long movie name is cut (at a character)
    // so that the document, its project, its class folder and the extraction folder
    // fit, with room for the number a second output of one name gets (" (2)").
    constexpr std::size_t kMaxName = 255, kNumberRoom = 6;
    constexpr std::string_view kDocumentSuffix = "_conv.fla";
    // A movie whose name has no extension (a Mac projector, "Intro") would name its own
    // path as the extraction's folder: the folder takes this after the name instead.
    constexpr std::string_view kObjectsSuffix = "_objects";
    const std::filesystem::path movie = input;
    const std::string stem = movie.stem().string();
    const std::filesystem::path folder = movie.parent_path();
    const std::string document = CutAtCharacter(stem, kMaxName - kNumberRoom - kDocumentSuffix.size());
    const bool namesTheMovie = stem == movie.filename().string();
    const std::string extraction =
        namesTheMovie ? CutAtCharacter(stem, kMaxName - kNumberRoom - kObjectsSuffix.size()) + std::string(kObjectsSuffix)
                      : CutAtCharacter(stem, kMaxName - kNumberRoom);
    return {(folder / (document + std::string(kDocumentSuffix))).string(), (folder / extraction).string()};
}

std::string WithDocumentExtension(const std::string& path)
{
    return Extension(path) == "fla" ? path : path + ".fla";
}

} // namespace app
