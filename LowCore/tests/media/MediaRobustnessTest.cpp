#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace testing_support;

namespace {

// The tag codes of the bitmap, sound, video, button, sprite, display-list and control
// tags.
const std::set<std::uint16_t> kCodes = {3,  4,  5,  6,  7,  8,  9,  14, 15, 17, 18, 19, 20, 21, 23, 24, 26, 28,
                                        34, 35, 36, 39, 43, 45, 56, 57, 58, 60, 61, 64, 65, 66, 69, 70, 71, 72,
                                        76, 77, 78, 82};

struct Sample {
    std::uint8_t version;
    Bytes body;
};

// The first body of every such code in the corpus, with its movie's version.
std::map<std::uint16_t, Sample> CorpusSamples()
{
    std::map<std::uint16_t, Sample> samples;
    for (const auto& path : CorpusMovies()) {
        const Bytes movie = ReadBytes(path);
        if (movie.size() < 8 || movie[0] == 'Z')
            continue;
        CSWFStream s;
        s.WriteBuf(movie.data(), static_cast<unsigned long>(movie.size()));
        s.SetPosition(0);
        CHeaderItem header(nullptr, kAnyStyle);
        if (!header.ReadSWF(&s))
            continue;
        s.GetU16();
        CSWFStream body;
        std::uint16_t code = 0;
        bool isLong = false;
        while (s.GetNexTag(&code, &isLong, &body) && code != 0)
            if (kCodes.count(code) && !samples.count(code) && body.GetSize() <= 4096)
                samples[code] = {header.m_Version, Bytes(body.GetData(), body.GetData() + body.GetSize())};
    }
    return samples;
}

} // namespace

// Real bodies cut short at every length and with single bytes changed: each movie
// reads, and writes back idempotently (a body that no longer reads is kept as it came).
TEST(MediaRobustness, DamagedRealBodiesReadAndRoundTrip)
{
    const auto samples = CorpusSamples();
    EXPECT_GE(samples.size(), 30u);
    int variants = 0;
    for (const auto& [code, sample] : samples) {
        std::vector<Bytes> damaged;
        const std::size_t n = sample.body.size();
        const std::size_t step = n > 64 ? n / 64 : 1;
        for (std::size_t cut = 0; cut < n; cut += step)
            damaged.emplace_back(sample.body.begin(), sample.body.begin() + static_cast<long>(cut));
        for (std::size_t at = 0; at < n; at += step)
            for (std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t(sample.body[at] ^ 0x81)}) {
                Bytes b = sample.body;
                b[at] = value;
                damaged.push_back(b);
            }
        for (const Bytes& body : damaged) {
            const Bytes movie = MakeMovie(sample.version, {{code, body}}, 0);
            std::string why;
            ASSERT_TRUE(RoundTripsIdempotently(movie, why)) << "tag " << code << " body " << HexBytes(body) << ": " << why;
            ++variants;
        }
    }
    std::printf("%d damaged bodies of %zu tag codes round-tripped\n", variants, samples.size());
}
