/*
 * Converts test movies into documents, either on disk or in memory, runs Python judge scripts over
 * documents and parses what they print, and picks out corpus movies by their top-level tag codes.
 * ConvertMovie writes "movie.fla" into its result's own temporary folder and records every message
 * there. StoredBitmaps and ExportMedia both run fla_media.py through RunJudge. CorpusMoviesWith
 * inflates each movie with MovieBody, then walks its tags with HoldsTag.
 */
#include "flaer/tests/MediaTestSupport.h"

#include "as2/classes/AS2Definition.h"
#include "fla/document/Fla.h"
#include "flaer/convert/Convert.h"
#include "testing/helpers/SwfTestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <sstream>

namespace flaer_testing {

namespace fs = std::filesystem;

std::unique_ptr<MediaConversion> ConvertMovie(const Bytes& movie, const Tavro::Tuning& tuning)
{
    auto result = std::make_unique<MediaConversion>();
    testing_support::ReadMovie read(movie);
    EXPECT_TRUE(read.ok) << read.Reports();
    // The result is still returned when the movie cannot be read, with converted left false and no
    // document written.
    if (!read.ok)
        return result;
    result->converted =
        ConvertSwfToFla(read.swf.get(), result->dir.Path().c_str(), "movie.fla", tuning, &result->messages);
    EXPECT_TRUE(result->converted) << result->messages.All();
    return result;
}

std::unique_ptr<Fla::CFla> ConvertInMemory(const Bytes& movie, const Tavro::Tuning& tuning)
{
    testing_support::ReadMovie read(movie);
    EXPECT_TRUE(read.ok) << read.Reports();
    std::unique_ptr<Fla::CFla> fla;
    std::unique_ptr<AS2::OopInfo> classes;
    Fla::CStream::Version version{};
    if (read.ok) {
        // The class information and version are filled in here but dropped, so only the document
        // leaves this function; it stays null when the movie could not be read.
        EXPECT_TRUE(Tavro::Convert(read.swf.get(), tuning, &CNullInterface::Instance(), "movie_as", fla, classes, version));
    }
    return fla;
}

std::string RunJudge(const fs::path& script, const std::vector<std::string>& args, bool mustPass)
{
    std::vector<std::string> command = {testing_support::SystemPython(), script.string()};
    command.insert(command.end(), args.begin(), args.end());
    const auto result = testing_support::RunCommand(command);
    // With mustPass false, a failing script's exit status is ignored and its standard output is
    // still returned.
    if (mustPass) {
        EXPECT_EQ(result.status, 0) << script.filename().string() << " (python3-olefile and python3-pil must be "
                                    << "installed for " << testing_support::SystemPython() << "):\n"
                                    << result.out << result.err;
    }
    return result.out;
}

fs::path ExportMedia(const fs::path& document, const std::string& name, const fs::path& out)
{
    RunJudge(testing_support::SourceDir() / "testing" / "fla_media.py", {"--export", document.string(), name, out.string()});
    return out;
}

std::map<std::string, StoredBitmap> StoredBitmaps(const fs::path& document)
{
    const std::string out =
        RunJudge(testing_support::SourceDir() / "testing" / "fla_media.py", {"--pixels", document.string()});
    std::map<std::string, StoredBitmap> bitmaps;
    std::istringstream lines(out);
    // Each line reads "name<TAB>size<TAB>pixels"; for example, "a\t2x1\tFF0000FF 00FF00FF" gives
    // size "2x1" and two pixel words. Lines with fewer than two tabs are skipped, and a repeated
    // name appends its pixels to the same entry.
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find('\t');
        const std::size_t second = line.find('\t', first + 1);
        if (second == std::string::npos)
            continue;
        StoredBitmap& bitmap = bitmaps[line.substr(0, first)];
        bitmap.size = line.substr(first + 1, second - first - 1);
        std::istringstream words(line.substr(second + 1));
        for (std::string word; words >> word;)
            bitmap.pixels.push_back(word);
    }
    return bitmaps;
}

namespace {

// The movie's bytes after its 8-byte header, inflated when the movie is compressed.
Bytes MovieBody(const Bytes& file)
{
    if (file.size() < 8)
        return {};
    if (file[0] == 'F')
        return Bytes(file.begin() + 8, file.end());
    if (file[0] != 'C')
        return {};
    // The little-endian length counts the 8 header bytes too, so the buffer has room to spare; it
    // is capped at 64 MiB.
    const std::uint32_t length = file[4] | file[5] << 8 | file[6] << 16 | std::uint32_t{file[7]} << 24;
    Bytes body(std::min<std::uint32_t>(length, 64u << 20));
    uLongf size = static_cast<uLongf>(body.size());
    const int status = uncompress(body.data(), &size, file.data() + 8, static_cast<uLong>(file.size() - 8));
    // A stream that overruns the buffer or ends in damaged data still keeps the bytes that size
    // reports.
    if (status != Z_OK && status != Z_BUF_ERROR && status != Z_DATA_ERROR)
        return {};
    body.resize(size);
    return body;
}

bool HoldsTag(const Bytes& body, const std::vector<std::uint16_t>& codes)
{
    if (body.empty())
        return false;
    // The first 5 bits give the rectangle's field width n, so it spans 5 + 4n bits rounded up to
    // bytes; rate and count add 4 bytes. With n = 15 that is 9 + 4 = 13.
    std::size_t at = ((body[0] >> 3) * 4 + 5 + 7) / 8 + 4;   // the frame rectangle, rate and count
    while (at + 2 <= body.size()) {
        const unsigned head = body[at] | body[at + 1] << 8;
        at += 2;
        // The upper 10 bits hold the code and the low 6 the length; 63 means a 32-bit length
        // follows.
        std::size_t length = head & 63;
        if (length == 63) {
            if (at + 4 > body.size())
                return false;
            length = body[at] | body[at + 1] << 8 | body[at + 2] << 16 | std::size_t{body[at + 3]} << 24;
            at += 4;
        }
        if (std::find(codes.begin(), codes.end(), head >> 6) != codes.end())
            return true;
        // The End tag stops the scan, but only after the match check, so code 0 can itself be
        // asked for.
        if (head >> 6 == 0)
            return false;
        // The whole body is skipped, so tags nested inside sprites are never examined.
        at += length;
    }
    return false;
}

} // namespace

std::vector<fs::path> CorpusMoviesWith(const std::vector<std::uint16_t>& codes)
{
    std::vector<fs::path> found;
    for (const fs::path& movie : testing_support::CorpusMovies())
        if (HoldsTag(MovieBody(testing_support::ReadBytes(movie)), codes))
            found.push_back(movie);
    return found;
}

} // namespace flaer_testing
