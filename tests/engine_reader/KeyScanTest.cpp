// The one key-picture scan that the reader's seeks and a task's start point use, fed packets
// made here: which packets it keeps, and that it gives up on input without a key picture.
#include "src/input/KeyPicture.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

namespace {

constexpr int kVideo = 0;
constexpr int kSound = 1;

struct TPacketPlan {
    int Stream = kVideo;
    int64_t Time = 0; // pts and dts alike
    bool Key = false;
};

// A file of two streams whose packets come from `plan`, then from `tail` for ever, then its end.
class TPlannedInput {
public:
    TPlannedInput() : format_(avformat_alloc_context()) {
        AVStream* video = avformat_new_stream(format_, nullptr);
        video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        video->codecpar->codec_id = AV_CODEC_ID_H264;
        avformat_new_stream(format_, nullptr)->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    }
    ~TPlannedInput() { avformat_free_context(format_); }

    const AVStream& Video() const { return *format_->streams[kVideo]; }
    int Read(AVPacket* packet) {
        const TPacketPlan* next = index_ < Plan.size() ? &Plan[index_] : Endless ? &*Endless : nullptr;
        if (!next)
            return AVERROR_EOF;
        ++index_;
        av_new_packet(packet, 16);
        packet->stream_index = next->Stream;
        packet->pts = packet->dts = next->Time;
        packet->flags = next->Key ? AV_PKT_FLAG_KEY : 0;
        return 0;
    }
    size_t ReadCount() const { return index_; }

    std::vector<TPacketPlan> Plan;
    std::optional<TPacketPlan> Endless;

private:
    AVFormatContext* format_;
    size_t index_ = 0;
};

std::vector<int64_t> TimesOf(const std::deque<ff::PacketPtr>& kept, int stream) {
    std::vector<int64_t> times;
    for (const ff::PacketPtr& packet : kept)
        if (packet->stream_index == stream)
            times.push_back(packet->pts);
    return times;
}

ff::TKeyScanResult Scan(TPlannedInput& input, int64_t limit, bool keepOthers,
                        std::deque<ff::PacketPtr>& kept) {
    return ff::ScanToKeyPicture([&](AVPacket* packet) { return input.Read(packet); }, input.Video(), limit,
                                keepOthers, kept);
}

TEST(KeyScan, KeepsFromTheLastKeyPictureAtOrBeforeTheLimit) {
    TPlannedInput input;
    input.Plan = {{kVideo, 5, false},  {kSound, 5},        {kVideo, 10, true}, {kSound, 10},
                  {kVideo, 15, false}, {kVideo, 20, true}, {kSound, 20},       {kVideo, 25, false},
                  {kVideo, 30, true},  {kVideo, 35, false}};
    std::deque<ff::PacketPtr> kept;
    ff::TKeyScanResult result = Scan(input, 27, true, kept);
    EXPECT_EQ(result.Found, ff::TKeyScan::AtOrBefore);
    EXPECT_EQ(result.KeyTime, 20);
    EXPECT_EQ(TimesOf(kept, kVideo), (std::vector<int64_t>{20, 25, 30})); // up to the first one after 27
    EXPECT_EQ(TimesOf(kept, kSound), (std::vector<int64_t>{20}));

    TPlannedInput again;
    again.Plan = input.Plan;
    result = Scan(again, 27, false, kept);
    EXPECT_EQ(TimesOf(kept, kVideo), (std::vector<int64_t>{20, 25, 30}));
    EXPECT_TRUE(TimesOf(kept, kSound).empty());
}

TEST(KeyScan, TellsWhenTheFirstKeyPictureIsAfterTheLimit) {
    const struct {
        const char* Name;
        std::vector<TPacketPlan> Plan;
        std::vector<int64_t> Kept;
    } cases[] = {
        {"a later key picture", {{kVideo, 5, false}, {kVideo, 30, true}, {kVideo, 35, false}}, {30}},
        {"the end first", {{kVideo, 5, false}, {kVideo, 6, false}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPlannedInput input;
        input.Plan = c.Plan;
        std::deque<ff::PacketPtr> kept;
        EXPECT_EQ(Scan(input, 20, true, kept).Found, ff::TKeyScan::After);
        EXPECT_EQ(TimesOf(kept, kVideo), c.Kept);
    }
}

// A stream whose key pictures never come (damaged, or flags the demuxer does not set) is not
// read to its end: the scan gives up and says so.
TEST(KeyScan, GivesUpOnInputWithoutKeyPictures) {
    TPlannedInput input;
    input.Endless = TPacketPlan{kVideo, 5, false};
    std::deque<ff::PacketPtr> kept;
    EXPECT_EQ(Scan(input, 20, true, kept).Found, ff::TKeyScan::NoKey);
    EXPECT_TRUE(kept.empty());
    EXPECT_GT(input.ReadCount(), 1000u);
}

// Once a key picture is found, a group of pictures that does not end (sound goes on, the
// pictures stop) is read and kept only so far: the scan returns with its key picture.
TEST(KeyScan, StopsInAGroupOfPicturesThatDoesNotEnd) {
    for (const bool keepOthers : {true, false}) {
        SCOPED_TRACE(keepOthers ? "keeping sound" : "pictures only");
        TPlannedInput input;
        input.Plan = {{kVideo, 10, true}};
        input.Endless = TPacketPlan{kSound, 11};
        std::deque<ff::PacketPtr> kept;
        const ff::TKeyScanResult result = Scan(input, 20, keepOthers, kept);
        EXPECT_EQ(result.Found, ff::TKeyScan::AtOrBefore);
        EXPECT_EQ(result.KeyTime, 10);
        EXPECT_EQ(TimesOf(kept, kVideo), (std::vector<int64_t>{10}));
    }
}

} // namespace
