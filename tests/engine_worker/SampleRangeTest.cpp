// Sound that is not numbers or far beyond full scale: mended before it reaches an encoder, so an
// MP3 encoder fed such a stream completes.
#include "engine/src/codec/SampleRange.h"
#include "MediaFixtures.h"
#include "TranscoderMedia.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

extern "C" {
#include <libavutil/channel_layout.h>
}

using namespace transcoder_test;

namespace {

TEST(SampleRange, NotNumbersAndInfinitiesBecomeSilenceAndLoudSamplesAreClipped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float in[] = {0.5f, nan, inf, -inf, 1e30f, -3.0f, 1.0f, -1.0f};
    const float want[] = {0.5f, 0.0f, 0.0f, 0.0f, 1.0f, -1.0f, 1.0f, -1.0f};
    for (AVSampleFormat format : {AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_FLTP}) {
        AVFrame* frame = av_frame_alloc();
        frame->format = format;
        frame->nb_samples = 4;
        av_channel_layout_default(&frame->ch_layout, 2);
        ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
        // Eight samples: interleaved in one plane, or four per channel plane.
        for (int i = 0; i < 8; ++i)
            reinterpret_cast<float*>(
                frame->extended_data[format == AV_SAMPLE_FMT_FLT ? 0 : i / 4])[format == AV_SAMPLE_FMT_FLT
                                                                                   ? i
                                                                                   : i % 4] = in[i];
        AVFrame* shared = av_frame_clone(frame); // a decoder may still hold the samples
        ASSERT_EQ(ff::KeepSamplesInRange(*frame), 0);
        for (int i = 0; i < 8; ++i) {
            const float got = reinterpret_cast<float*>(
                frame->extended_data[format == AV_SAMPLE_FMT_FLT ? 0 : i / 4])[format == AV_SAMPLE_FMT_FLT
                                                                                   ? i
                                                                                   : i % 4];
            EXPECT_EQ(got, want[i]) << "sample " << i;
        }
        EXPECT_TRUE(std::isnan(reinterpret_cast<float*>(shared->extended_data[0])[1])); // untouched
        av_frame_free(&shared);
        av_frame_free(&frame);
    }
}

TEST(SampleRange, FloatSoundWithNotNumbersAndHugeValuesEncodesToMp3) {
    // Every tenth sample not a number, the rest a sine a thousand times beyond full scale.
    const std::string source = MediaFixture(
        "nan_huge_float.wav",
        "-f lavfi -i \"aevalsrc=exprs='if(eq(mod(n\\,10)\\,0)\\,0/0\\,1000*sin(2*PI*440*t))':s=44100:d=2\" "
        "-c:a pcm_f32le");
    const std::string output = TempFolder("nanmp3") + "/sound.mp3";
    const TJobResult job = RunJob(source, "", output, " -c:a libmp3lame -b:a 128k");
    ASSERT_TRUE(job.Error.empty()) << job.Error;
    EXPECT_TRUE(job.Task.Completed) << job.Task.ErrorText;
    EXPECT_NEAR(Seconds(Probe(output, "format")["duration"]), 2.0, 0.1);
    const std::string stats = CommandOutput("ffmpeg -nostdin -v info -i " + output +
                                            " -af astats=measure_overall=Number_of_NaNs -f null - 2>&1");
    EXPECT_NE(stats.find("Number of NaNs: 0"), std::string::npos) << stats;
}

} // namespace
