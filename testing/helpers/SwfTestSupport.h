#pragma once

#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

// A movie read with the object model. The stream holds the (inflated) bytes the
// document was read from and must outlive nothing: items copy what they keep.
struct ReadMovie {
    CCollectingSink sink;
    std::unique_ptr<CSWF> swf;
    bool ok = false;

    explicit ReadMovie(const Bytes& bytes, bool decodeActions = true);
    // The reports, one per line.
    std::string Reports() const;
};

// Writes a document as a whole file; `ok` tells whether the write succeeded.
Bytes WriteMovie(CSWF& swf, bool* ok = nullptr, CCollectingSink* sink = nullptr);

// Reads, writes, reads the result and writes it again: true when both writes
// succeeded and the second write gives the same bytes as the first. `why` tells
// what went wrong otherwise.
bool RoundTripsIdempotently(const Bytes& movie, std::string& why, Bytes* firstWrite = nullptr);

// An uncompressed movie of `version` around the given tag records (each a code and
// a body); the End tag is added.
struct TagRecord {
    std::uint16_t code;
    Bytes body;
    bool forceLong = false;
};
Bytes MakeMovie(std::uint8_t version, const std::vector<TagRecord>& tags, std::uint16_t frameCount = 1);

// The uncompressed `plainMovie` as a compressed one: "CWS" and its body deflated.
Bytes Compressed(const Bytes& plainMovie);

// The uncompressed `plainMovie` compressed with `extra` zero bytes after it, its
// header's length left as it was: a body that inflates further than that length.
Bytes CompressedWithTail(const Bytes& plainMovie, std::size_t extra);

// The uncompressed `movie` with its top-level tag list ended after its first `tags`
// tags: an End record is written over the next record's header, and the bytes after
// it stay as they were (nothing reads them).
Bytes WithEndAfter(const Bytes& movie, int tags);

// The body of the first tag with `code` in a written movie (searched at the top level).
Bytes TagBody(const Bytes& movie, std::uint16_t code);

// Every movie of the corpus: swf-tags, avm1-samples and ruffle-avm1.
std::vector<std::filesystem::path> CorpusMovies();

} // namespace testing_support
