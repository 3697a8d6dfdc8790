/*
 * Reads each corpus movie not in the 'ZWS' form and requires that it reads and round-trips
 * idempotently. A TagCensus walks each movie's tag list, recursing into sprites, and sorts every
 * tag into a bucket. The one hard rule is that no tag stays raw while its list maps its code to a
 * class. The other buckets are only printed, by tag code, so the amount left raw can be seen.
 */
#include "LowCore/display/Sprites.h"
#include "LowCore/media/Bitmaps.h"
#include "LowCore/media/JpegCanon.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace testing_support;

namespace {

bool IsLzma(const Bytes& movie) { return movie.size() >= 3 && movie[0] == 'Z' && movie[1] == 'W' && movie[2] == 'S'; }

struct TagCensus {
    int tags = 0;
    int typed = 0;
    std::map<int, int> keptBodies;          // tag code -> bodies kept as they came
    std::map<int, int> rawInSprites;        // tag code -> codes a sprite does not admit
    std::map<int, int> rawWithoutClass;     // tag code -> codes without a class
    std::map<std::string, int> flaggedBitmaps;
    std::vector<std::string> rawWithClass;  // what must not happen

    // A tag is sorted into one of the raw buckets only when it is an ID_CUnKnownTag. If its list
    // knows a class for the code, that is a failure. Inside a list with m_ControlTags set, the
    // code is one a sprite does not admit. Otherwise, the code has no class. Typed sprites are
    // walked with " sprite" appended to where.
    void Walk(const CTagsItem* list, const std::string& where)
    {
        for (int i = 0; i < list->GetSize(); ++i) {
            const CTag* tag = list->GetTag(i);
            ++tags;
            if (tag->HasOriginalBody())
                ++keptBodies[tag->m_TagCode];
            if (tag->GetClassID() == ID_CUnKnownTag) {
                if (list->GetTagClass(tag->m_TagCode) != ID_CUnKnownTag)
                    rawWithClass.push_back(where + ": tag " + std::to_string(tag->m_TagCode));
                else if (list->m_ControlTags)
                    ++rawInSprites[tag->m_TagCode];
                else
                    ++rawWithoutClass[tag->m_TagCode];
                continue;
            }
            ++typed;
            if (tag->GetClassID() == ID_CDefineSpriteTag)
                Walk(static_cast<const CDefineSpriteTag*>(tag)->m_Tags.get(), where + " sprite");
            // Tags with codes 20 and 36 are cast to CBitsLossLessTag; any data state other than
            // Usable is tallied under its description.
            if (tag->m_TagCode == 20 || tag->m_TagCode == 36) {
                const auto* item = static_cast<const CBitsLossLessTag*>(tag)->m_BitsLossLess.get();
                if (item->GetDataState() != BitmapDataState::Usable)
                    ++flaggedBitmaps[DescribeBitmapDataState(item->GetDataState())];
            }
        }
    }
};

std::string Print(const std::map<int, int>& counts)
{
    std::ostringstream s;
    for (const auto& [code, n] : counts)
        s << " " << code << "x" << n;
    // An empty map prints " none", so each printed line ends with a value.
    return counts.empty() ? " none" : s.str();
}

} // namespace

// Every tag of the corpus gets its class, and the movie still round-trips; what stays
// raw is only what the rules keep raw, and the test says how much that is.
TEST(MediaCorpus, EveryTagIsTypedAndTheMovieRoundTrips)
{
    const auto movies = CorpusMovies();
    // More than 500 movies are required so a missing or partial corpus fails instead of passing on
    // nothing.
    ASSERT_GT(movies.size(), 500u) << "the corpus is missing: " << CorpusDir();
    TagCensus census;
    for (const auto& path : movies) {
        const Bytes movie = ReadBytes(path);
        if (IsLzma(movie))
            continue;
        ReadMovie read(movie);
        ASSERT_TRUE(read.ok) << path << "\n" << read.Reports();
        census.Walk(read.swf->m_Tags.get(), path.string());
        std::string why;
        EXPECT_TRUE(RoundTripsIdempotently(movie, why)) << path << ": " << why;
    }
    // gtest streams the message only when the check fails, so front() is reached only when the
    // list is non-empty.
    EXPECT_TRUE(census.rawWithClass.empty()) << census.rawWithClass.size() << " tags left raw, first "
                                             << census.rawWithClass.front();
    std::printf("%d tags, %d typed\n", census.tags, census.typed);
    std::printf("bodies kept as they came (by tag code):%s\n", Print(census.keptBodies).c_str());
    std::printf("raw inside sprites (codes a sprite does not admit):%s\n", Print(census.rawInSprites).c_str());
    std::printf("raw without a class (by tag code):%s\n", Print(census.rawWithoutClass).c_str());
    for (const auto& [why, n] : census.flaggedBitmaps)
        std::printf("lossless bitmaps flagged: %d (%s)\n", n, why.c_str());
}
