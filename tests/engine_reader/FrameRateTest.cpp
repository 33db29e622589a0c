// The one frame-rate rule every part of the engine asks: the stream's average rate, else its
// base rate, and never an absurd one; pictures are counted at 25 a second when none is known.
#include "src/input/FrameRate.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameRate, TheAverageElseTheBaseRateAndNoAbsurdOne) {
    const struct {
        const char* Name;
        AVRational Average;
        AVRational Base;
        AVRational Rate;
        AVRational Counting;
    } cases[] = {
        {"the average", {25, 1}, {50, 1}, {25, 1}, {25, 1}},
        {"NTSC", {30000, 1001}, {0, 0}, {30000, 1001}, {30000, 1001}},
        {"no average: the base rate", {0, 0}, {24, 1}, {24, 1}, {24, 1}},
        {"a time base taken for a rate", {90000, 1}, {25, 1}, {25, 1}, {25, 1}},
        {"a thousand a second is still a rate", {1000, 1}, {0, 0}, {1000, 1}, {1000, 1}},
        {"both absurd", {90000, 1}, {1200000, 1}, {0, 1}, {25, 1}},
        {"negative and zero", {-25, 1}, {25, 0}, {0, 1}, {25, 1}},
        {"none", {0, 0}, {0, 0}, {0, 1}, {25, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        AVStream stream{};
        stream.avg_frame_rate = c.Average;
        stream.r_frame_rate = c.Base;
        const AVRational rate = ff::StreamFrameRate(stream);
        EXPECT_EQ(rate.num, c.Rate.num);
        EXPECT_EQ(rate.den, c.Rate.den);
        const AVRational counting = ff::CountingFrameRate(stream);
        EXPECT_EQ(counting.num, c.Counting.num);
        EXPECT_EQ(counting.den, c.Counting.den);
    }
}

} // namespace
