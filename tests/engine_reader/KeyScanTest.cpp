// The one key-picture scan that the reader's seeks and a task's start point use: fed packets made
// here, which packets it keeps and that it gives up on input without a key picture; on a real
// file without key frames, that the reader's seek says so instead of reading on.
#include "MediaFixtures.h"
#include "src/ComponentMakers.h"
#include "src/input/KeyPicture.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

constexpr int kVideo = 0;
constexpr int kSound = 1;

struct TPacketPlan {
    int Stream = kVideo;
    int64_t Time = 0; // µs; the showing time, and the decoding time unless Decoded says otherwise
    bool Key = false;
    int64_t Decoded = AV_NOPTS_VALUE;
};

// A file of two streams whose packets come from `Plan`, then from `Endless` round and round for
// ever (when it has any), its times `Step` later each round, then its end.
class TPlannedInput {
public:
    TPlannedInput() : format_(avformat_alloc_context()) {
        AVStream* video = avformat_new_stream(format_, nullptr);
        video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        video->codecpar->codec_id = AV_CODEC_ID_H264;
        video->time_base = AV_TIME_BASE_Q;
        AVStream* sound = avformat_new_stream(format_, nullptr);
        sound->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
        sound->time_base = AV_TIME_BASE_Q;
    }
    ~TPlannedInput() { avformat_free_context(format_); }
    TPlannedInput(const TPlannedInput&) = delete;
    TPlannedInput& operator=(const TPlannedInput&) = delete;

    ff::TKeyScanResult Scan(int64_t limit, bool keepOthers, std::deque<ff::PacketPtr>& kept) {
        return ff::ScanToKeyPicture([this](AVPacket* packet) { return Read(packet); }, *format_, kVideo,
                                    limit, keepOthers, kept);
    }
    size_t ReadCount() const { return read_; }

    std::vector<TPacketPlan> Plan;
    std::vector<TPacketPlan> Endless;
    int64_t Step = 0;

private:
    int Read(AVPacket* packet) {
        if (read_ >= Plan.size() && Endless.empty())
            return AVERROR_EOF;
        const size_t round = read_ < Plan.size() ? 0 : (read_ - Plan.size()) / Endless.size();
        const TPacketPlan& next =
            read_ < Plan.size() ? Plan[read_] : Endless[(read_ - Plan.size()) % Endless.size()];
        const int64_t later = read_ < Plan.size() ? 0 : static_cast<int64_t>(round) * Step;
        ++read_;
        if (av_new_packet(packet, 16) < 0)
            return AVERROR(ENOMEM);
        packet->stream_index = next.Stream;
        packet->pts = next.Time + later;
        packet->dts = (next.Decoded != AV_NOPTS_VALUE ? next.Decoded : next.Time) + later;
        packet->flags = next.Key ? AV_PKT_FLAG_KEY : 0;
        return 0;
    }

    AVFormatContext* format_;
    size_t read_ = 0;
};

// The packets kept, in order: "v20" for a picture shown at 20, "s15" for sound at 15.
std::vector<std::string> Names(const std::deque<ff::PacketPtr>& kept) {
    std::vector<std::string> names;
    for (const ff::PacketPtr& packet : kept)
        names.push_back((packet->stream_index == kVideo ? "v" : "s") + std::to_string(packet->pts));
    return names;
}

size_t PicturesIn(const std::deque<ff::PacketPtr>& kept) {
    size_t pictures = 0;
    for (const ff::PacketPtr& packet : kept)
        pictures += packet->stream_index == kVideo;
    return pictures;
}

TEST(KeyScan, KeepsFromTheKeyPictureThatStartsDecodingForTheLimit) {
    const struct {
        const char* Name;
        std::vector<TPacketPlan> Plan;
        int64_t Limit;
        ff::TKeyScan Found;
        int64_t KeyTime;
        std::vector<std::string> WithSound;
        std::vector<std::string> PicturesOnly;
    } cases[] = {
        {"the last key picture at or before the limit, up to the first picture decoded after it",
         {{kVideo, 5},
          {kSound, 5},
          {kVideo, 10, true},
          {kSound, 10},
          {kVideo, 15},
          {kVideo, 20, true},
          {kSound, 20},
          {kVideo, 25},
          {kVideo, 30, true},
          {kVideo, 35}},
         27,
         ff::TKeyScan::AtOrBefore,
         20,
         {"v20", "s20", "v25", "v30"},
         {"v20", "v25", "v30"}},
        {"sound stored before its key picture goes after it, from the picture's decoding time",
         {{kSound, 8}, {kSound, 12}, {kSound, 16}, {kVideo, 20, true, 12}, {kVideo, 14}, {kVideo, 40}},
         27,
         ff::TKeyScan::AtOrBefore,
         20,
         {"v20", "s12", "s16", "v14", "v40"},
         {"v20", "v14", "v40"}},
        // A stream starting mid-GOP whose first key picture comes after the mark: the sound
        // from the mark is kept, the key picture first.
        {"a first key picture after the limit, with the sound from the limit",
         {{kSound, 0},
          {kVideo, 5},
          {kSound, 5},
          {kSound, 10},
          {kSound, 15},
          {kVideo, 16, true},
          {kSound, 20}},
         8,
         ff::TKeyScan::After,
         16,
         {"v16", "s10", "s15"},
         {"v16"}},
        {"the end before any key picture",
         {{kVideo, 5}, {kSound, 5}, {kVideo, 6}},
         20,
         ff::TKeyScan::After,
         AV_NOPTS_VALUE,
         {"s5"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const bool keepOthers : {true, false}) {
            TPlannedInput input;
            input.Plan = c.Plan;
            std::deque<ff::PacketPtr> kept;
            const ff::TKeyScanResult result = input.Scan(c.Limit, keepOthers, kept);
            EXPECT_EQ(result.Found, c.Found);
            EXPECT_EQ(result.KeyTime, c.KeyTime);
            EXPECT_EQ(Names(kept), keepOthers ? c.WithSound : c.PicturesOnly);
        }
    }
}

// Pictures whose key pictures never come (damaged, or flags the demuxer does not set) are not
// read to their end: the scan gives up with what the user is told.
TEST(KeyScan, GivesUpOnPicturesWithoutAKeyPicture) {
    for (const bool keepOthers : {true, false}) {
        TPlannedInput input;
        input.Endless = {{kVideo, 5}, {kSound, 5}};
        std::deque<ff::PacketPtr> kept;
        const ff::TKeyScanResult result = input.Scan(20, keepOthers, kept);
        EXPECT_EQ(result.Found, ff::TKeyScan::NoKey);
        EXPECT_TRUE(kept.empty());
        EXPECT_EQ(input.ReadCount(), 20000u);
        EXPECT_EQ(
            ff::NoKeyPictureText("/videos/clip.ts", result),
            "No key frame could be found in \"/videos/clip.ts\" in 20000 packets: the video is damaged.");
    }
}

// Sound that goes on where the pictures have stopped: no picture is no damage, the key picture
// is only further back.
TEST(KeyScan, SoundWithoutPicturesSendsTheSearchFurtherBack) {
    TPlannedInput input;
    input.Endless = {{kSound, 5}};
    std::deque<ff::PacketPtr> kept;
    EXPECT_EQ(input.Scan(20, true, kept).Found, ff::TKeyScan::After);
    EXPECT_EQ(input.ReadCount(), 20000u);
}

// Once a key picture is found, a group of pictures that does not end is read and kept only so
// far: the scan returns with its key picture. Pictures alone count, so the reader (pictures only)
// and a task (with the sound) stop at the same picture.
TEST(KeyScan, StopsInAGroupOfPicturesThatDoesNotEnd) {
    const struct {
        const char* Name;
        std::vector<TPacketPlan> Endless;
        size_t Pictures;
    } cases[] = {
        {"pictures and sound", {{kVideo, 11}, {kSound, 11}, {kSound, 12}}, 1000},
        {"sound alone", {{kSound, 11}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const bool keepOthers : {true, false}) {
            TPlannedInput input;
            input.Plan = {{kVideo, 10, true}};
            input.Endless = c.Endless;
            std::deque<ff::PacketPtr> kept;
            const ff::TKeyScanResult result = input.Scan(1'000'000, keepOthers, kept);
            EXPECT_EQ(result.Found, ff::TKeyScan::AtOrBefore);
            EXPECT_EQ(result.KeyTime, 10);
            EXPECT_EQ(PicturesIn(kept), c.Pictures);
            EXPECT_EQ(kept.front()->pts, 10);
            EXPECT_LE(input.ReadCount(), 20001u); // the key picture, then at most the bound
        }
    }
}

// A stream without an index is read from its start up to a point: key pictures that keep coming,
// each later than the last, let a scan read on past its bound; the same key picture over and over
// does not.
TEST(KeyScan, ReadsOnWhileKeyPicturesKeepComingLater) {
    TPlannedInput input;
    input.Endless = {{kVideo, 0, true}, {kVideo, 1}};
    input.Step = 2;
    std::deque<ff::PacketPtr> kept;
    ff::TKeyScanResult result = input.Scan(50'001, false, kept);
    EXPECT_EQ(result.Found, ff::TKeyScan::AtOrBefore);
    EXPECT_EQ(result.KeyTime, 50'000);
    EXPECT_EQ(Names(kept), (std::vector<std::string>{"v50000", "v50001", "v50002"}));
    EXPECT_EQ(input.ReadCount(), 50'003u);

    TPlannedInput stuck;
    stuck.Endless = {{kVideo, 10, true}};
    result = stuck.Scan(20, false, kept);
    EXPECT_EQ(result.Found, ff::TKeyScan::AtOrBefore);
    EXPECT_EQ(result.KeyTime, 10);
    EXPECT_LE(stuck.ReadCount(), 20'001u);
}

// A real file whose pictures have no key frame: a seek of the reader (what the cut window's job
// builder asks on its thread) fails with the scan's message, after a bounded read.
TEST(KeyScan, TheReadersSeekSaysWhenNoKeyFrameComes) {
    const std::string file = NoKeyFramesClip();
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(file)) << reader->LastErrMsg();
    for (const int flags : {0, AVSEEK_FLAG_BACKWARD}) {
        SCOPED_TRACE(flags);
        EXPECT_FALSE(reader->Seek(1'000'000, flags));
        EXPECT_EQ(reader->LastErrMsg(),
                  "No key frame could be found in \"" + file + "\" in 20000 packets: the video is damaged.");
    }
}

} // namespace
