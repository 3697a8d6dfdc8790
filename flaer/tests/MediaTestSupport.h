#pragma once

#include "flaer/options/Tuning.h"
#include "flaer/tests/FlaerTestSupport.h"
#include "testing/helpers/TagBuilder.h"
#include "testing/helpers/TestSupport.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Fla {
class CFla;
}

// Movies with bitmaps, sounds and video converted for the tests of their migration.
namespace flaer_testing {

// One conversion of a movie into "movie.fla" of its own folder, and what it said.
struct MediaConversion {
    testing_support::TempDir dir;
    CRecordingInterface messages;
    bool converted = false;

    std::filesystem::path Document() const { return dir / "movie.fla"; }
    std::vector<std::string> Warnings() const { return messages.Texts("warning"); }
};
std::unique_ptr<MediaConversion> ConvertMovie(const Bytes& movie, const Tavro::Tuning& tuning = Tavro::Tuning());

// The document in memory, for what no judge reads (library folders, export names).
std::unique_ptr<Fla::CFla> ConvertInMemory(const Bytes& movie, const Tavro::Tuning& tuning = Tavro::Tuning());

// Runs a judge script of flaer/tests/judges (or of testing/) with Debian's Python;
// its output, and a failure of the test when it exits with an error.
std::string RunJudge(const std::filesystem::path& script, const std::vector<std::string>& args, bool mustPass = true);

// The media item `name` of a document as a file the media tools read (a video as FLV,
// an MP3 sound as its frames, a PCM sound as WAVE), written apart from the program by
// fla_media.py; `out` is answered.
std::filesystem::path ExportMedia(const std::filesystem::path& document, const std::string& name,
                                  const std::filesystem::path& out);

// The bitmaps of a document as stored: name -> "WxH" and the pixels as RRGGBBAA words.
struct StoredBitmap {
    std::string size;
    std::vector<std::string> pixels;
};
std::map<std::string, StoredBitmap> StoredBitmaps(const std::filesystem::path& document);

// The corpus movies whose top-level tags hold one of `codes`.
std::vector<std::filesystem::path> CorpusMoviesWith(const std::vector<std::uint16_t>& codes);

} // namespace flaer_testing
