// Where a clip's sound and pictures begin and end when the source is awkward: a transport stream
// that starts inside a group of pictures (its first key picture comes 1.6 s in), and a source
// whose pictures are far apart. Times are read from the written files with libavformat.
#include "MediaFixtures.h"
#include "TranscoderMedia.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace transcoder_test;

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

struct StreamTimes {
    double FirstPicture = kNone; // s, the earliest picture shown (a key picture when asked)
    double FirstSound = kNone;
    double SoundEnd = kNone;
    double Start = kNone; // the container's start time
};

// Skipped AVI frames are empty packets: only packets with data count as pictures.
StreamTimes TimesOf(const std::string& file, bool keyPicturesOnly = false) {
    StreamTimes times;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0)
        return times;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        times.Start = format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time / 1e6;
        AVPacket* packet = av_packet_alloc();
        while (packet && av_read_frame(format, packet) >= 0) {
            const AVStream& stream = *format->streams[packet->stream_index];
            const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (ts != AV_NOPTS_VALUE && packet->size > 0) {
                const double time = ts * av_q2d(stream.time_base);
                auto earliest = [time](double& now) { now = std::isnan(now) ? time : std::min(now, time); };
                if (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                    (!keyPicturesOnly || (packet->flags & AV_PKT_FLAG_KEY)))
                    earliest(times.FirstPicture);
                if (stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                    earliest(times.FirstSound);
                    const double end = time + packet->duration * av_q2d(stream.time_base);
                    times.SoundEnd = std::isnan(times.SoundEnd) ? end : std::max(times.SoundEnd, end);
                }
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    return times;
}

// When the first picture is shown, decoded: AVI shows reordered pictures a few slots after
// their packets.
double FirstShownPicture(const std::string& file) {
    double first = kNone;
    for (const std::string& line :
         Lines(CommandOutput("ffprobe -v quiet -select_streams v:0 -show_entries frame=best_effort_timestamp_time "
                             "-of csv=p=0 '" +
                             file + "'")))
        if (!line.empty() && line.rfind("N/A", 0) != 0)
            first = std::isnan(first) ? Seconds(line) : std::min(first, Seconds(line));
    return first;
}

struct LateKeyCase {
    const char* Name;
    const char* Options;
    const char* Into;
};

void PrintTo(const LateKeyCase& row, std::ostream* os) {
    *os << row.Name;
}

const LateKeyCase kLateKeyCases[] = {
    {"CopyIntoTs", " -c copy", "ts"},
    {"CopyIntoMp4", " -c copy", "mp4"},
    {"CopyIntoMkv", " -c copy", "mkv"},
    {"CopyIntoAvi", " -c copy", "avi"},
    {"RecodeIntoMp4", " -c:v libx264 -c:a aac", "mp4"},
    {"RecodeIntoMkv", " -c:v libx264 -c:a libmp3lame", "mkv"},
    {"RecodeIntoFlv", " -c:v libx264 -c:a libmp3lame", "flv"},
    {"RecodeIntoAvi", " -c:v mpeg4 -c:a libmp3lame", "avi"},
};

class LateKeyPicture : public testing::TestWithParam<LateKeyCase> {};

// The sound is kept from the mark; the pictures begin with the first key picture, at its own time.
TEST_P(LateKeyPicture, SoundFromTheMarkAndPicturesInTime) {
    const LateKeyCase& row = GetParam();
    const StreamTimes source = TimesOf(LateKeyPictureTs(), true);
    ASSERT_NEAR(source.FirstPicture - source.Start, 1.6, 0.05) << "the fixture's first key picture";
    const std::string folder = TempFolder("latekey");
    for (double mark : {0.0, 0.5}) {
        SCOPED_TRACE(mark);
        const std::string out = folder + "/clip" + std::to_string(int(mark * 10)) + "." + row.Into;
        const TJobResult job = RunJob(LateKeyPictureTs(), " -ss " + std::to_string(mark), out,
                                      std::string(row.Options) + " -t 2.5");
        ASSERT_EQ(job.Error, "");
        ASSERT_TRUE(job.Task.Completed) << job.Task.ErrorText;
        StreamTimes clip = TimesOf(out);
        clip.FirstPicture = FirstShownPicture(out);
        const double lead = source.FirstPicture - (source.Start + mark);
        EXPECT_NEAR(clip.FirstSound - clip.Start, 0, 0.03) << "the sound starts at the mark";
        EXPECT_NEAR(clip.FirstPicture - clip.FirstSound, lead, 0.045) << "the first picture in time, sound at " << clip.FirstSound;
        EXPECT_GE(clip.SoundEnd - clip.FirstSound, 2.4) << "the sound covers the clip";
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, LateKeyPicture, testing::ValuesIn(kLateKeyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// 30 s of pictures 0.44 s apart (every eleventh of 25 fps), stored in AVI with skipped frames.
std::string SparseAvi() {
    return MediaFixture(
        "sparse_pictures.avi",
        "-f lavfi -i \"nullsrc=s=160x120:r=25:d=30,geq=lum='16+3*mod(N\\,70)':cb=128:cr=128\" "
        "-vf \"select=not(mod(n\\,11))\" -fps_mode vfr -c:v mpeg4 -q:v 3 -an");
}

class SparsePictures : public testing::TestWithParam<const char*> {};

// Marked 4 s from 0.3 s: the source's pictures at 3.96 s and 4.40 s lie on both sides of the end,
// so the last one is held until the clip's end.
TEST_P(SparsePictures, ARecodedClipLastsItsMarkedLength) {
    const std::string out = TempFolder("sparse") + "/clip." + GetParam();
    const TJobResult job = RunJob(SparseAvi(), " -ss 0.3", out, " -t 4");
    ASSERT_EQ(job.Error, "");
    ASSERT_TRUE(job.Task.Completed) << job.Task.ErrorText;
    EXPECT_NEAR(Seconds(Probe(out, "format")["duration"]), 4.0, 1.0 / kFps);
}

INSTANTIATE_TEST_SUITE_P(Formats, SparsePictures, testing::Values("mp4", "avi", "mkv"));

} // namespace
