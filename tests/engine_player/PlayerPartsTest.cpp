// The player's rules on their own: sync delays, picture placement, the volume ramp, merged seeks,
// catching up with the clock, the bound of the picture queue.
#include "src/codec/VideoScaler.h"
#include "src/player/AudioRenderer.h"
#include "src/player/CatchUp.h"
#include "src/player/FrameQueue.h"
#include "src/player/SyncRules.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(SyncRules, TargetDelayFollowsTheMasterClock) {
    const struct {
        int64_t Delay;
        int64_t Diff;
        int64_t Expected;
    } cases[] = {
        {40000, ff::kNoTime, 40000}, // no master time: as the stream says
        {40000, 20000000, 40000},    // beyond 10 s: a timestamp jump, not drift
        {40000, -60000, 0},          // far behind: show the next one at once
        {100000, -130000, 0},        //
        {40000, 50000, 80000},       // ahead: the picture stays twice as long
        {150000, 120000, 270000},    // ahead with long pictures: stretched by the difference
        {40000, 8000, 41000},        // within the threshold: an eighth is corrected
        {40000, -8000, 39000},       //
        {100000, -60000, 92500},     // the threshold is the picture's duration up to 100 ms
        {10000, 30000, 13750},       // and at least 40 ms
    };
    for (const auto& c : cases)
        EXPECT_EQ(ff::TargetDelay(c.Delay, c.Diff), c.Expected) << c.Delay << " " << c.Diff;
}

TEST(SyncRules, PictureDurationTrustsSaneGapsOnly) {
    const int64_t max = 10000000;
    const ff::TShownPicture picture{1000000, 40000, 3};
    EXPECT_EQ(ff::PictureDuration(picture, {1033000, 40000, 3}, max), 33000);
    EXPECT_EQ(ff::PictureDuration(picture, {1033000, 40000, 4}, max), 0) << "after a seek";
    EXPECT_EQ(ff::PictureDuration(picture, {990000, 40000, 3}, max), 40000) << "backwards";
    EXPECT_EQ(ff::PictureDuration(picture, {12000000, 40000, 3}, max), 40000) << "a jump";
    EXPECT_EQ(ff::PictureDuration(picture, {ff::kNoTime, 40000, 3}, max), 40000);
}

TEST(VideoScaler, FitRectKeepsTheDisplayAspectOnBlack) {
    const struct {
        int Width, Height;
        AVRational Sar;
        int ScreenWidth, ScreenHeight;
        ff::TRect Expected;
    } cases[] = {
        {320, 240, {1, 1}, 488, 289, {52, 0, 384, 289}},   // 4:3 in the preview panel
        {1920, 1080, {0, 1}, 488, 289, {0, 7, 488, 274}},  // 16:9, unknown sample aspect = square
        {720, 576, {16, 15}, 400, 300, {0, 0, 400, 300}},  // anamorphic PAL 4:3
        {720, 576, {64, 45}, 400, 300, {0, 38, 400, 224}}, // anamorphic PAL 16:9
        {1920, 1080, {1, 1}, 300, 300, {0, 66, 300, 168}},
        {240, 320, {1, 1}, 488, 289, {136, 0, 216, 289}}, // portrait
        {320, 240, {1, 1}, 0, 289, {0, 0, 0, 0}},         // no screen
    };
    for (const auto& c : cases) {
        const ff::TRect r = ff::FitRect(c.Width, c.Height, c.Sar, c.ScreenWidth, c.ScreenHeight);
        EXPECT_EQ(r.X, c.Expected.X) << c.Width << "x" << c.Height << " in " << c.ScreenWidth << "x"
                                     << c.ScreenHeight;
        EXPECT_EQ(r.Y, c.Expected.Y);
        EXPECT_EQ(r.Width, c.Expected.Width);
        EXPECT_EQ(r.Height, c.Expected.Height);
    }
}

// Sound frames of a constant level, as the audio decoder thread would queue them.
void QueueSound(ff::TPlaybackState& state, int frames, int16_t level) {
    static int64_t pts = 0;
    for (int i = 0; i < frames; ++i) {
        ff::TQueuedFrame* slot = state.AudioFrames.PeekWritable();
        AVFrame* f = slot->Frame.get();
        f->format = AV_SAMPLE_FMT_S16;
        f->sample_rate = 48000;
        f->nb_samples = 480;
        av_channel_layout_default(&f->ch_layout, 1);
        ASSERT_EQ(av_frame_get_buffer(f, 0), 0);
        std::fill_n(reinterpret_cast<int16_t*>(f->data[0]), f->nb_samples, level);
        slot->Serial = state.AudioPackets.Serial();
        slot->Pts = pts;
        slot->Duration = 10000;
        pts += 10000;
        state.AudioFrames.Push();
    }
}

// Plays `samples` mono samples through the renderer.
std::vector<int16_t> Play(ff::TAudioRenderer& renderer, int samples) {
    std::vector<int16_t> out(samples);
    renderer.Fill(reinterpret_cast<uint8_t*>(out.data()), samples * 2);
    return out;
}

int LargestStep(const std::vector<int16_t>& samples, int16_t before) {
    int largest = 0;
    for (int16_t s : samples) {
        largest = std::max(largest, std::abs(s - before));
        before = s;
    }
    return largest;
}

// Every change of what is heard takes 20 ms (960 samples at 48 kHz) in small steps: starting,
// mute, volume, pause and resume never jump from one sample to the next.
TEST(AudioRenderer, SoundChangesWithoutClicks) {
    ff::TPlaybackState state(false, false);
    const ff::TAudioFormat format{48000, 1, 96000, 1920};
    ff::TAudioRenderer renderer(state, format);
    const int16_t level = 16000;
    const int smallStep = level / 900;

    // Start: in from silence.
    QueueSound(state, 3, level);
    std::vector<int16_t> out = Play(renderer, 1440);
    EXPECT_LE(LargestStep(out, 0), smallStep);
    EXPECT_EQ(out.back(), level);

    // Mute: down to silence, and silence after.
    state.Mute = true;
    QueueSound(state, 3, level);
    out = Play(renderer, 1440);
    EXPECT_LE(LargestStep(out, level), smallStep);
    EXPECT_GT(out[100], 0);
    EXPECT_EQ(out[1000], 0);

    // Unmuted at half volume: up to half the level.
    state.Mute = false;
    state.Volume = 64;
    QueueSound(state, 3, level);
    out = Play(renderer, 1440);
    EXPECT_LE(LargestStep(out, 0), smallStep);
    EXPECT_EQ(out.back(), level / 2);

    // Pause: out to silence; resume: in again.
    QueueSound(state, 3, level);
    state.Paused = true;
    out = Play(renderer, 1440);
    EXPECT_LE(LargestStep(out, level / 2), smallStep);
    EXPECT_GT(out[100], 0);
    EXPECT_EQ(out[1000], 0);
    state.Paused = false;
    out = Play(renderer, 960);
    EXPECT_LE(LargestStep(out, 0), smallStep);
    EXPECT_EQ(out.back(), level / 2);
}

TEST(AudioRenderer, PausedGivesSilenceAndKeepsTheSound) {
    ff::TPlaybackState state(true, false);
    ff::TAudioRenderer renderer(state, {48000, 1, 96000, 1920});
    QueueSound(state, 2, 1000);
    const std::vector<int16_t> out = Play(renderer, 480);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0);
    EXPECT_EQ(state.AudioFrames.Remaining(), 2);
}

// Sound queued at a new position of a file with video, no picture of it shown yet.
struct TSoundAtANewPosition {
    TSoundAtANewPosition() {
        state.HasVideo = true;
        QueueSound(state, 3, 16000);
    }
    // The loudest of the next `samples` samples played.
    int16_t Loudest(int samples) {
        const std::vector<int16_t> out = Play(renderer, samples);
        return *std::max_element(out.begin(), out.end());
    }
    ff::TPlaybackState state{false, false};
    ff::TAudioRenderer renderer{state, {48000, 1, 96000, 1920}};
};

// At a new position the sound waits for its first picture, but a picture that never comes
// (video that does not decode, no video at this spot) keeps it silent for a while only.
TEST(AudioRenderer, SoundStartsWhenThePictureOfAPositionNeverComes) {
    TSoundAtANewPosition position;
    EXPECT_EQ(position.Loudest(960), 0);
    bool heard = false;
    for (int callback = 0; callback < 500 && !heard; ++callback) // 10 s of sound
        heard = position.Loudest(960) > 0;
    EXPECT_TRUE(heard) << "the sound still waits after 10 s";
}

// Once its first picture is on screen, the sound of a position starts at once.
TEST(AudioRenderer, SoundStartsWithTheFirstPictureOfAPosition) {
    TSoundAtANewPosition position;
    EXPECT_EQ(position.Loudest(960), 0);
    position.state.SetShown({0, -1, position.state.AudioPackets.Serial()});
    EXPECT_GT(position.Loudest(960), 0);
}

TEST(SeekRequests, RapidRequestsMergeIntoTheLast) {
    ff::TSeekRequests seeks;
    seeks.Post(0, 1000);
    seeks.Post(2, 2000);
    const uint64_t last = seeks.Post(1, 3000);
    EXPECT_TRUE(seeks.Pending());
    const auto taken = seeks.Take();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->Flags, 1);
    EXPECT_EQ(taken->Target, 3000);
    EXPECT_FALSE(seeks.Take().has_value());
    EXPECT_TRUE(seeks.Pending()) << "until it is carried out";
    seeks.Done(last);
    EXPECT_FALSE(seeks.Pending());
}

TEST(DecodeCatchUp, PassesOverPicturesOnlyWhileBehind) {
    using Step = ff::TCatchUpStep;
    // One decoder's pictures in turn: how late each came (µs) and what follows it.
    const struct {
        int64_t Lateness;
        Step Expected;
    } pictures[] = {
        {-200000, Step::DecodeAll},                                 // well ahead
        {ff::kNoTime, Step::DecodeAll},                             // no clock: as before
        {15000, Step::DecodeAll},                                   // a little late is still shown in time
        {30000, Step::SkipNonRef},                                  // behind: pictures nothing refers to go
        {-30000, Step::SkipNonRef},                                 // ahead, but not yet by enough
        {ff::kNoTime, Step::SkipNonRef}, {-60000, Step::DecodeAll}, // caught up
        {400000, Step::SkipToKeyFrame},                             // far behind: the rest of the group goes
        {100000, Step::SkipNonRef},                                 // the key frame still late
        {-80000, Step::DecodeAll},
    };
    ff::TDecodeCatchUp catchUp;
    for (const auto& picture : pictures)
        EXPECT_EQ(catchUp.After(picture.Lateness), picture.Expected) << picture.Lateness;
    catchUp.After(100000);
    catchUp.Reset();
    EXPECT_EQ(catchUp.After(0), Step::DecodeAll) << "after a seek or a pause";
}

TEST(FrameQueue, HoldsNoMoreThanItsSlotsOrItsBytes) {
    const auto picture = [](AVFrame* frame) {
        frame->format = AV_PIX_FMT_GRAY8;
        frame->width = 100;
        frame->height = 100;
        return av_frame_get_buffer(frame, 0) >= 0;
    };
    ff::FramePtr sample = ff::MakeFrame();
    ASSERT_TRUE(picture(sample.get()));
    const int64_t pictureBytes = sample->buf[0]->size;
    const struct {
        int Slots;
        double Budget; // in pictures; 0: none
        int Held;      // pictures let in
    } cases[] = {
        {4, 0, 4},   // no budget: the slots
        {8, 3.5, 4}, // the fourth picture reaches the budget
        {8, 0.1, 2}, // pictures larger than the budget: two still flow
        {3, 100, 3}, // the slots before the budget
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("slots " + std::to_string(c.Slots) + " budget " + std::to_string(c.Budget));
        ff::TFrameQueue queue(c.Slots, static_cast<int64_t>(c.Budget * pictureBytes));
        std::atomic<int> pushed{0};
        std::thread producer([&] {
            while (ff::TQueuedFrame* slot = queue.PeekWritable()) {
                if (!picture(slot->Frame.get()))
                    return;
                queue.Push();
                ++pushed;
            }
        });
        while (pushed < c.Held)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(queue.Remaining(), c.Held) << "the producer waits for room";
        queue.Pop();
        while (pushed < c.Held + 1)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(queue.Remaining(), c.Held) << "one out, one in";
        queue.Abort();
        producer.join();
    }
}

} // namespace
