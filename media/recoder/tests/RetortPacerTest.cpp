/*
 * Table tests for frame-rate choice and picture placement. ChooseRecodedFrameRate keeps any
 * positive rate for raw video and gives 25 for a zero, negative or 0/0 rate. For MPEG-1 it moves
 * to a nearby allowed rate: 27 goes to 25 (2 away, not 2.97 away) and 28 goes to 30000/1001.
 * CRetortPacer::Place maps millisecond times to output pts and reports how many slots it skipped.
 */
#include "media/recoder/RetortPacer.h"

extern "C" {
#include <libavutil/avutil.h>
}

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// AVRational has no ==. This one compares num and den exactly, so 2/2 does not equal 1/1.
bool operator==(AVRational a, AVRational b) { return a.num == b.num && a.den == b.den; }

} // namespace

TEST(RetortPacer, FrameRateOfTheRecodedStream)
{
    struct RateCase {
        AVRational movie;
        AVCodecID codec;
        AVRational expected;
    };
    const RateCase cases[] = {
        {{12, 1}, AV_CODEC_ID_RAWVIDEO, {12, 1}},
        {{15, 2}, AV_CODEC_ID_RAWVIDEO, {15, 2}},
        {{0, 1}, AV_CODEC_ID_RAWVIDEO, {25, 1}},
        {{0, 0}, AV_CODEC_ID_RAWVIDEO, {25, 1}},
        {{-12, 1}, AV_CODEC_ID_FLV1, {25, 1}},
        {{25, 1}, AV_CODEC_ID_MPEG1VIDEO, {25, 1}},
        {{30000, 1001}, AV_CODEC_ID_MPEG1VIDEO, {30000, 1001}},
        {{12, 1}, AV_CODEC_ID_MPEG1VIDEO, {24000, 1001}},
        {{1, 1}, AV_CODEC_ID_MPEG1VIDEO, {24000, 1001}},
        {{28, 1}, AV_CODEC_ID_MPEG1VIDEO, {30000, 1001}},
        {{27, 1}, AV_CODEC_ID_MPEG1VIDEO, {25, 1}},
        {{48, 1}, AV_CODEC_ID_MPEG1VIDEO, {50, 1}},
        {{120, 1}, AV_CODEC_ID_MPEG1VIDEO, {60, 1}},
        {{0, 0}, AV_CODEC_ID_MPEG1VIDEO, {25, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.movie.num) + "/" + std::to_string(c.movie.den) + " for "
                     + std::to_string(c.codec));
        const AVRational rate = ChooseRecodedFrameRate(c.movie, c.codec);
        EXPECT_TRUE(rate == c.expected) << rate.num << "/" << rate.den;
    }
}

TEST(RetortPacer, PlacesPicturesOnTheOutputTimeBase)
{
    const std::int64_t none = AV_NOPTS_VALUE;
    // 2^62: from -huge to huge is 2^63, one past INT64_MAX, so a plain int64 subtraction would
    // overflow.
    const std::int64_t huge = std::int64_t{1} << 62;
    struct PaceCase {
        const char* what;
        AVRational output;
        std::vector<std::int64_t> timestamps; // milliseconds
        std::vector<std::int64_t> pts;
        std::vector<std::int64_t> gaps;
    };
    // The cases show that pts is rounded to the nearest slot counted from the first picture: 83 ms
    // at 1/12 is 0.996, giving 1, and 416 ms is 4.99, giving 5, which leaves a gap of 2. A time at
    // or before the last slot still takes the next slot, and a gap never exceeds kMaxHeldPictures.
    const PaceCase cases[] = {
        {"12 per second, truncated milliseconds", {1, 12}, {0, 83, 166, 250, 333}, {0, 1, 2, 3, 4}, {0, 0, 0, 0, 0}},
        {"a picture missing", {1, 12}, {0, 83, 166, 416}, {0, 1, 2, 5}, {0, 0, 0, 2}},
        {"timing starts at the first picture", {1, 25}, {1000, 1040, 1120}, {0, 1, 3}, {0, 0, 1}},
        {"same or earlier times still get slots", {1, 25}, {0, 0, 40, 10, 200}, {0, 1, 2, 3, 5}, {0, 0, 0, 0, 1}},
        {"no times at all", {1, 25}, {none, none, none}, {0, 1, 2}, {0, 0, 0}},
        {"12 per second on MPEG-1's 23.976", {1001, 24000}, {0, 83, 166, 250}, {0, 2, 4, 6}, {0, 1, 1, 1}},
        {"a pause longer than the budget closes up", {1, 25}, {0, 4294967295, 4294967335},
         {0, 1 + kMaxHeldPictures, 2 + kMaxHeldPictures}, {0, kMaxHeldPictures, 0}},
        {"a distance beyond 64 bits", {1, 25}, {-huge, huge, huge + 40},
         {0, 1 + kMaxHeldPictures, 2 + kMaxHeldPictures}, {0, kMaxHeldPictures, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh pacer for each case, with input times on a 1/1000 base (milliseconds).
        CRetortPacer pacer({1, 1000}, c.output);
        std::vector<std::int64_t> pts, gaps;
        for (const std::int64_t t : c.timestamps) {
            const auto slot = pacer.Place(t);
            pts.push_back(slot.pts);
            gaps.push_back(slot.gap);
        }
        EXPECT_EQ(pts, c.pts);
        EXPECT_EQ(gaps, c.gaps);
    }
}
