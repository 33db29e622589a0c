// Stream copies with -exact_start 1: the clip's first picture is the first shown at or after the
// tag, at the clip's time 0, and its last the one before the end tag; the pictures from the next
// key frame up to the last one before the end are the source's packets unchanged, the whole file
// decodes without a complaint, and sound starts and ends with the pictures. H.264, HEVC, MPEG-2 and
// MPEG-4 sources with B-frames and a key frame every 2 s in each container the fast cut meets; read
// back with the ffmpeg command and ffprobe.
#include "MediaFixtures.h"
#include "TranscoderMedia.h"
#include "src/player/Player.h"
#include "tests/engine_player/PlayerHarness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

using namespace transcoder_test;

namespace {

bool IsOpenGop(const std::string& video) {
    return video.find("open_gop") != std::string::npos;
}

// s: clips end here unless their row says otherwise, inside the group of the key frame at 6 s, so
// that pictures before the end are decoded after pictures shown after it.
constexpr double kEnd = 6.6;
constexpr double kPicture = 1.0 / kFps;

// The source's picture settings by the name of its codec: H.264, HEVC, HEVC in 10 bits; HEVC
// with open groups as libx265 makes by default, whose key frames after the first are CRA pictures
// each followed by a picture shown before it; and with a temporal sub-layer, whose sequence
// parameter sets are longer. MPEG-2 in open groups (B-pictures after a key frame shown before it)
// or closed ones, interlaced as broadcast and DVDs are (top field first, or bottom field first),
// MPEG-4 with or without quarter-pel motion. H.264 with interlaced frames, top or bottom field
// first, as cameras and broadcasts make.
std::string VideoRecipe(const std::string& video) {
    if (video == "h264")
        return "-c:v libx264 -preset veryfast -g 50 -keyint_min 50 -sc_threshold 0 -bf 2 -pix_fmt yuv420p ";
    if (video == "h264_tff" || video == "h264_bff")
        return std::string("-c:v libx264 -preset veryfast -flags +ildct+ilme ") +
               (video == "h264_tff" ? "-top 1 -x264-params tff=1" : "-top 0 -x264-params bff=1") +
               " -g 50 -keyint_min 50 -sc_threshold 0 -bf 2 -pix_fmt yuv420p ";
    if (video == "mpeg2")
        return "-c:v mpeg2video -bf 2 -g 50 ";
    if (video == "mpeg2closed")
        return "-c:v mpeg2video -bf 2 -g 50 -flags +cgop -sc_threshold 1000000000 ";
    // In one thread: mpeg2video's interlaced slices made in several come out differently each
    // time, and two tests may make the same fixture at once.
    if (video == "mpeg2i")
        return "-c:v mpeg2video -flags +ildct+ilme -top 1 -bf 2 -g 50 -threads 1 ";
    if (video == "mpeg2ibff")
        return "-c:v mpeg2video -flags +ildct+ilme -top 0 -bf 2 -g 50 -threads 1 ";
    if (video == "mpeg4")
        return "-c:v mpeg4 -bf 2 -g 50 ";
    if (video == "mpeg4qpel")
        return "-c:v mpeg4 -bf 2 -g 50 -flags +qpel ";
    const bool subLayers = video.find("sub_layers") != std::string::npos;
    return "-c:v libx265 -preset veryfast -x265-params keyint=50:min-keyint=50:scenecut=0:" +
           std::string(IsOpenGop(video) ? "open-gop=1:bframes=3" : "open-gop=0:bframes=2") +
           (subLayers ? ":temporal-layers=1" : "") + ":log-level=error -pix_fmt " +
           (video.rfind("hevc10", 0) == 0 ? "yuv420p10le " : "yuv420p ");
}

std::string MovingClip(const std::string& container, const std::string& video = "h264") {
    // Cameras write interlaced H.264 to MPEG-TS with AC-3 sound.
    const bool camera = video.rfind("h264_", 0) == 0;
    const std::string audio = container == "ts" ? (camera ? "-c:a ac3" : "-c:a mp2") : "-c:a aac";
    return MediaFixture((video == "h264" ? "" : video + "_") + "exact_start_source." + container,
                        "-f lavfi -i testsrc2=size=320x240:rate=25:duration=8 "
                        "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=8 " +
                            VideoRecipe(video) + audio + " -shortest");
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

std::string TimeText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", seconds);
    return text;
}

// One decoded picture as yuv420p bytes: the source's at `seconds` from its start (ffmpeg decodes
// up to it exactly), or the first of a file.
std::string PictureAt(const std::string& file, double seconds) {
    return CommandOutput("ffmpeg -v error -i " + Quoted(file) + " -ss " + TimeText(seconds) +
                         " -frames:v 1 -f rawvideo -pix_fmt yuv420p - 2>/dev/null");
}

double Psnr(const std::string& a, const std::string& b) {
    if (a.empty() || a.size() != b.size())
        return 0;
    double squares = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
        squares += d * d;
    }
    const double mse = squares / a.size();
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Every picture packet's bytes, in the order of VideoPackets.
std::vector<std::string> PacketBytes(const std::string& file) {
    std::vector<std::string> packets;
    for (const std::string& line :
         Lines(CommandOutput("ffprobe -v quiet -select_streams v:0 -show_data -show_entries packet=data "
                             "-of default=nw=1 " +
                             Quoted(file)))) {
        if (line.rfind("data=", 0) == 0) {
            packets.emplace_back();
            continue;
        }
        // "00000010: 0000 0001 4601 ...  ascii": eight groups of two bytes at most
        const size_t colon = line.find(": ");
        if (packets.empty() || colon == std::string::npos)
            continue;
        for (size_t i = colon + 2; i + 1 < line.size() && i < colon + 2 + 40; i += 2) {
            if (line[i] == ' ')
                ++i;
            if (i + 1 >= line.size() || line[i] == ' ')
                break;
            packets.back().push_back(static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16)));
        }
    }
    return packets;
}

struct Packet {
    double Pts;
    bool Key;
    std::string Hash;
};

// In the key=value form: in CSV a packet's side data would split its line.
std::vector<Packet> VideoPackets(const std::string& file) {
    std::vector<Packet> packets;
    for (const std::string& line :
         Lines(CommandOutput("ffprobe -v quiet -select_streams v:0 -show_data_hash MD5 "
                             "-show_entries packet=pts_time,flags,data_hash -of default=nw=1 " +
                             Quoted(file)))) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "pts_time")
            packets.push_back({Seconds(value), false, ""});
        else if (!packets.empty() && key == "flags")
            packets.back().Key = !value.empty() && value[0] == 'K';
        else if (!packets.empty() && key == "data_hash")
            packets.back().Hash = value;
    }
    return packets;
}

// The data of a file's picture packet, by its place in decoding order among `packets`.
// An MPEG-2 sequence header, or an MPEG-4 visual object sequence or VOL.
bool StartsWithSequenceHeader(const std::string& data) {
    if (data.size() < 4 || data.compare(0, 3, std::string("\0\0\1", 3)) != 0)
        return false;
    const auto code = static_cast<unsigned char>(data[3]);
    return code == 0xB3 || code == 0xB0 || (code >= 0x20 && code <= 0x2F);
}

double StartOf(const std::string& file, const std::string& kind) {
    return Seconds(Probe(file, kind)["start_time"]);
}

// The showing times of a file's decoded pictures, s.
std::vector<double> ShownTimes(const std::string& file) {
    std::vector<double> times;
    for (const std::string& line : Lines(CommandOutput(
             "ffprobe -v quiet -select_streams v:0 -show_entries frame=best_effort_timestamp_time "
             "-of csv=p=0 " +
             Quoted(file))))
        if (!line.empty() && line.rfind("N/A", 0) != 0)
            times.push_back(Seconds(line));
    std::sort(times.begin(), times.end());
    return times;
}

// How a file's pictures are shown, "interlaced_frame,top_field_first" each: those found.
std::vector<std::string> FieldCodings(const std::string& file) {
    std::vector<std::string> codings =
        Lines(CommandOutput("ffprobe -v quiet -select_streams v:0 -show_entries "
                            "frame=interlaced_frame,top_field_first -of csv=p=0 " +
                            Quoted(file)));
    std::sort(codings.begin(), codings.end());
    codings.erase(std::unique(codings.begin(), codings.end()), codings.end());
    return codings;
}

// Where the sound's last packet ends, s.
double SoundEnd(const std::string& file) {
    double end = 0;
    double pts = 0;
    for (const std::string& line : Lines(
             CommandOutput("ffprobe -v quiet -select_streams a:0 -show_entries packet=pts_time,duration_time "
                           "-of default=nw=1 " +
                           Quoted(file)))) {
        if (line.rfind("pts_time=", 0) == 0)
            pts = Seconds(line.substr(9));
        else if (line.rfind("duration_time=", 0) == 0)
            end = std::max(end, pts + Seconds(line.substr(14)));
    }
    return end;
}

// The time from the media start of the source's picture nearest to `seconds`: tags are set on
// shown pictures.
double PictureTimeNear(const std::vector<Packet>& packets, double mediaStart, double seconds) {
    double best = seconds;
    for (const Packet& p : packets)
        if (std::abs(p.Pts - mediaStart - seconds) < std::abs(best - seconds))
            best = p.Pts - mediaStart;
    return best;
}

// The source's pictures shown from `from` up to `end`, s from the media start: those an exact
// clip holds, its first shown first.
std::vector<double> PicturesBetween(const std::vector<Packet>& packets, double mediaStart, double from,
                                    double end) {
    constexpr double kRounding = 1e-6; // of times printed in µs
    std::vector<double> times;
    for (const Packet& p : packets)
        if (p.Pts - mediaStart > from - kRounding && p.Pts - mediaStart < end - kRounding)
            times.push_back(p.Pts - mediaStart);
    std::sort(times.begin(), times.end());
    return times;
}

struct ExactCase {
    const char* Container;
    double Tag;                        // s from the source's start, moved onto the nearest picture
    std::string (*Source)() = nullptr; // else MovingClip(Container)
    double End = kEnd;                 // s from the source's start
    const char* Video = "h264";        // the source's codec, see VideoRecipe
    double After = 0;                  // s the tag lies after that picture, for a tag between two
};

// Open groups: its key frames every 2 s are not IDR pictures (pictures after them may refer to
// pictures before them), but the one at 4 s is.
std::string OpenGopClip() {
    return MediaFixture("exact_start_open_gop_idr_at_4s.mp4",
                        "-f lavfi -i testsrc2=size=320x240:rate=25:duration=8 "
                        "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=8 -c:v libx264 "
                        "-preset veryfast -x264-params open-gop=1 -bf 2 -g 50 -keyint_min 50 -sc_threshold 0 "
                        "-force_key_frames 4 -forced-idr 1 -pix_fmt yuv420p -c:a aac -shortest");
}

// As a phone films: 30 pictures a second on a clock that wavers, full-range colours, three
// B-frames, a key frame every 2 s, the camera turned.
std::string PhoneClip() {
    const std::string filmed = MediaFixture(
        "exact_start_phone_filmed.mp4",
        "-f lavfi -i testsrc2=size=320x240:rate=30:duration=8 "
        "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=8 "
        "-vf \"settb=1/90000,setpts='N*3000+90*mod(N*7,5)'\" -fps_mode vfr -enc_time_base 1/90000 "
        "-c:v libx264 -profile:v high -preset veryfast -bf 3 -g 60 -keyint_min 60 -sc_threshold 0 "
        "-pix_fmt yuvj420p -c:a aac -shortest");
    // The ffmpeg command writes a turn only when copying; "rotate=270" is a phone's -90 degrees.
    return MediaFixture("exact_start_phone.mp4",
                        "-i " + Quoted(filmed) + " -c copy -metadata:s:v:0 rotate=270");
}

// Interlaced H.264 whose top field comes first up to 4 s, its bottom one after.
std::string MixedFieldOrderClip() {
    return MediaFixture(
        "exact_start_mixed_field_order.mp4",
        "-f lavfi -i testsrc2=size=320x240:rate=25:duration=6 "
        "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=6 -filter_complex "
        "\"[0]split[a][b];[a]trim=0:4,setfield=tff[x];[b]trim=4:6,setpts=PTS-STARTPTS,setfield=bff[y];"
        "[x][y]concat\" -c:v libx264 -preset veryfast -flags +ildct+ilme -x264-params tff=1 -bf 2 -g 50 "
        "-keyint_min 50 -sc_threshold 0 -pix_fmt yuv420p -c:a aac -shortest");
}

// Of the sources: at most this many pictures shown before the end are decoded after one past it.
long BFrames(const ExactCase& row) {
    return row.Source == PhoneClip || IsOpenGop(row.Video) ? 3 : 2;
}

void PrintTo(const ExactCase& row, std::ostream* os) {
    *os << row.Container << " from " << row.Tag + row.After << " s to " << row.End << " s";
}

class ExactStart : public testing::TestWithParam<ExactCase> {};

TEST_P(ExactStart, StartsOnTheTaggedPictureAndCopiesTheRest) {
    const ExactCase& row = GetParam();
    const std::string source = row.Source ? row.Source() : MovingClip(row.Container, row.Video);
    const std::vector<Packet> from = VideoPackets(source);
    const double mediaStart = Seconds(Probe(source, "format")["start_time"]);
    const double tag = PictureTimeNear(from, mediaStart, row.Tag) + row.After;
    const std::vector<double> kept = PicturesBetween(from, mediaStart, tag, row.End);
    ASSERT_FALSE(kept.empty());
    const std::string folder = TempFolder("exact_start");
    const std::string out = folder + "/clip." + row.Container;
    const TJobResult job = RunJob(source, " -ss " + TimeText(tag), out,
                                  " -c copy -t " + TimeText(row.End - tag) + " -exact_start 1");
    ASSERT_EQ(job.Error, "");
    ASSERT_TRUE(job.Task.Completed) << job.Task.ErrorText;
    const auto key = std::find_if(from.begin(), from.end(), [&](const Packet& p) {
        return p.Key && p.Pts - mediaStart > kept.front() - kPicture / 2 && (!row.Source || p.Pts >= 4.0);
    });
    ASSERT_NE(key, from.end());
    // A clip inside one group is made anew whole.
    const bool whole = key->Pts - mediaStart >= row.End;
    EXPECT_EQ(job.Task.ErrorText,
              whole ? "The clip is re-encoded whole, as no key frame lies inside it to copy from" : "");

    // The first picture shown at or after the tag, as a re-encoded clip starts. Half a picture
    // early, so that ffmpeg's rounding of the time cannot skip it.
    EXPECT_GE(Psnr(PictureAt(out, 0), PictureAt(source, kept.front() - kPicture / 2)), 40.0);
    EXPECT_EQ(CommandOutput("ffmpeg -v error -i " + Quoted(out) + " -f null - 2>&1"), "");
    const std::vector<double> shown = ShownTimes(out);
    ASSERT_FALSE(shown.empty());
    // None hidden before the clip's start, none lost, none shown twice where the copy begins.
    ASSERT_EQ(shown.size(), kept.size());
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_NEAR(shown[i] - shown.front(), kept[i] - kept.front(), 0.002) << "picture " << i;
    EXPECT_NEAR(shown.front(), StartOf(out, "v"), 0.001);
    // Interlaced pictures stay interlaced, their fields in the source's order.
    EXPECT_EQ(FieldCodings(out), FieldCodings(source));
    // The clip re-encoded from the same tag starts with the same picture.
    const std::string reencoded = folder + "/reencoded." + row.Container;
    ASSERT_TRUE(
        RunJob(source, " -ss " + TimeText(tag), reencoded, " -c:v libx264 -t " + TimeText(row.End - tag))
            .Task.Completed);
    EXPECT_GE(Psnr(PictureAt(reencoded, 0), PictureAt(source, kept.front() - kPicture / 2)), 30.0);
    EXPECT_NEAR(Seconds(Probe(out, "format")["duration"]), row.End - tag, kPicture);
    EXPECT_GE(Psnr(PictureAt(out, shown.back() - shown.front() - kPicture / 2),
                   PictureAt(source, kept.back() - kPicture / 2)),
              40.0);
    EXPECT_NEAR(StartOf(out, "a"), shown.front(), 0.015);
    EXPECT_EQ(Probe(out, "v")["rotation"], Probe(source, "v")["rotation"]);
    EXPECT_NEAR(SoundEnd(out), shown.back() + kPicture, kPicture);

    // From the first key frame at or after the tag up to the last one before the end, the packets
    // are the source's.
    const std::vector<Packet> written = VideoPackets(out);
    if (whole) {
        for (const Packet& w : written)
            EXPECT_TRUE(
                std::none_of(from.begin(), from.end(), [&](const Packet& p) { return p.Hash == w.Hash; }));
        return;
    }
    const long head =
        std::lower_bound(kept.begin(), kept.end(), key->Pts - mediaStart - kPicture / 2) - kept.begin();
    auto copied =
        std::find_if(written.begin(), written.end(), [&](const Packet& p) { return p.Hash == key->Hash; });
    if (std::string(row.Video).rfind("mpeg", 0) == 0 && head > 0) {
        // MPEG-2/MPEG-4 after a head with its own header: the copy starts with the source's
        // sequence header or VOL, put before the key frame when it has none; the picture data
        // stays the source's.
        const std::vector<std::string> bytes = PacketBytes(out);
        const std::string picture = PacketBytes(source)[key - from.begin()];
        ASSERT_LT(head, static_cast<long>(bytes.size()));
        const std::string& data = bytes[head];
        ASSERT_GE(data.size(), picture.size()) << "the key frame at " << key->Pts << " s was not copied";
        EXPECT_TRUE(StartsWithSequenceHeader(data));
        EXPECT_TRUE(data.compare(data.size() - picture.size(), picture.size(), picture) == 0)
            << "the key frame at " << key->Pts << " s was not copied";
        copied = written.begin() + head;
    } else if (IsOpenGop(row.Video) && head > 0) {
        // The head ends its sequence, so that the CRA picture starts one afresh with the source's
        // sets. Read back from MPEG-TS, the end of sequence opens the next packet.
        const std::vector<std::string> bytes = PacketBytes(out);
        ASSERT_LT(head, static_cast<long>(bytes.size()));
        if (std::string(row.Container) == "ts") {
            EXPECT_EQ(bytes[head],
                      std::string("\x00\x00\x01\x48\x01", 5) + PacketBytes(source)[key - from.begin()]);
            copied = written.begin() + head;
        } else {
            const std::string endOfSequence("\x00\x00\x00\x02\x48\x01", 6);
            const std::string& last = bytes[head - 1];
            EXPECT_EQ(last.substr(last.size() - std::min(last.size(), endOfSequence.size())), endOfSequence);
        }
    }
    ASSERT_NE(copied, written.end()) << "the key frame at " << key->Pts << " s was not copied";
    EXPECT_EQ(copied - written.begin(), head);
    // Copied up to the first picture shown at or after the end; only the pictures before the end
    // that are decoded after it are made anew, not their whole group. Those right after the key
    // frame shown before it (an open group's leading pictures) are the head's.
    auto leadingEnd = key + 1;
    while (leadingEnd != from.end() && leadingEnd->Pts < key->Pts)
        ++leadingEnd;
    const auto copyEnd = std::find_if(leadingEnd, from.end(), [&](const Packet& p) {
        return p.Pts - mediaStart > kept.back() + kPicture / 2;
    });
    const long copiedCount = 1 + (copyEnd - leadingEnd);
    ASSERT_GE(written.end() - copied, copiedCount);
    auto w = copied + 1;
    for (auto s = leadingEnd; s != copyEnd; ++w, ++s)
        EXPECT_EQ(w->Hash, s->Hash) << "packet " << (w - written.begin()) << " of the clip";
    EXPECT_LE(written.end() - copied - copiedCount, BFrames(row)) << "pictures re-encoded at the end";
}

// On a key frame, two pictures after one, and far after one; into each container. And a source
// whose key frames are mostly not IDR pictures. Ends inside a group, and just before a key frame,
// where no picture before the end refers to a later one. Tags between two pictures, halfway and
// just before a key frame; an end between two pictures too.
const ExactCase kExactCases[] = {
    {"mp4", 2.0},
    {"mp4", 2.08},
    {"mp4", 3.6},
    {"mkv", 2.0},
    {"mkv", 2.08},
    {"mkv", 3.6},
    {"mov", 2.08},
    {"mov", 3.6},
    {"ts", 2.0},
    {"ts", 2.08},
    {"ts", 3.6},
    {"mp4", 1.6, OpenGopClip}, // past the key frame at 2 s, copied from the IDR picture at 4 s
    // Ends on a leading picture of the open group at 6 s: the tail is decoded from 4 s.
    {"mp4", 1.6, OpenGopClip, 5.95},
    {"mp4", 2.08, nullptr, 6.0},
    {"mp4", 2.5, PhoneClip},
    {"mov", 2.5, PhoneClip, 5.5},
    // Inside the group of the key frame at 2 s.
    {"mp4", 2.6, nullptr, 3.6},
    {"mkv", 2.5, nullptr, 3.96},
    {"ts", 2.6, nullptr, 3.6},
    {"mp4", 2.6, nullptr, 3.6, "hevc"},
    {"ts", 3.6, nullptr, 6.0},
    {.Container = "mp4", .Tag = 2.48, .After = 0.02},
    {.Container = "mp4", .Tag = 3.6, .After = 0.02},
    {.Container = "mp4", .Tag = 3.96, .After = 0.02},
    {.Container = "mp4", .Tag = 2.48, .End = 6.5, .After = 0.02},
    {.Container = "mkv", .Tag = 2.48, .After = 0.02},
    {.Container = "mkv", .Tag = 3.6, .After = 0.01},
    {.Container = "ts", .Tag = 2.48, .After = 0.02},
    {.Container = "ts", .Tag = 3.6, .After = 0.02},
    {"mp4", 2.08, nullptr, kEnd, "hevc"},
    {"mp4", 3.6, nullptr, 6.0, "hevc"},
    {"mkv", 2.08, nullptr, kEnd, "hevc"},
    {"ts", 2.08, nullptr, kEnd, "hevc"},
    {"ts", 3.6, nullptr, 6.0, "hevc"},
    {"mp4", 2.08, nullptr, kEnd, "hevc10"},
    {"mkv", 3.6, nullptr, kEnd, "hevc10"},
    // Copied from a CRA picture, its leading picture left to the head: on one, just after one,
    // on the leading picture before one, far after one. Ends inside a group, and on the leading
    // picture of the CRA at 6 s, where the tail is decoded from 4 s.
    {"mp4", 2.0, nullptr, kEnd, "hevc_open_gop"},
    {"mp4", 2.08, nullptr, kEnd, "hevc_open_gop"},
    {"mp4", 3.96, nullptr, kEnd, "hevc_open_gop"},
    {"mp4", 2.6, nullptr, 5.0, "hevc_open_gop"},
    {"mp4", 3.6, nullptr, 5.99, "hevc_open_gop"},
    {"mkv", 2.08, nullptr, kEnd, "hevc_open_gop"},
    {"mkv", 3.6, nullptr, 5.99, "hevc_open_gop"},
    {"mov", 3.6, nullptr, kEnd, "hevc_open_gop"},
    {"ts", 2.0, nullptr, kEnd, "hevc_open_gop"},
    {"ts", 2.08, nullptr, kEnd, "hevc_open_gop"},
    {"ts", 3.6, nullptr, 5.99, "hevc_open_gop"},
    {"mp4", 2.08, nullptr, kEnd, "hevc10_open_gop"},
    {"mkv", 3.6, nullptr, 5.99, "hevc10_open_gop"},
    {"ts", 2.08, nullptr, kEnd, "hevc10_open_gop"},
    {"ts", 3.96, nullptr, 5.99, "hevc10_open_gop"},
    // The source's set numbers read past a temporal sub-layer's profile.
    {"mp4", 2.08, nullptr, kEnd, "hevc_open_gop_sub_layers"},
    {"ts", 3.6, nullptr, kEnd, "hevc_open_gop_sub_layers"},
    // Open groups: the B-pictures after the key frame the copy starts with are the head's.
    {"mp4", 2.08, nullptr, kEnd, "mpeg2"},
    {"mp4", 3.6, nullptr, 6.0, "mpeg2"},
    {"mkv", 2.08, nullptr, kEnd, "mpeg2"},
    {"mkv", 3.6, nullptr, kEnd, "mpeg2"},
    {"ts", 2.0, nullptr, kEnd, "mpeg2"},
    {"ts", 2.08, nullptr, kEnd, "mpeg2"},
    {"ts", 3.6, nullptr, kEnd, "mpeg2"},
    {"mp4", 2.08, nullptr, kEnd, "mpeg2closed"},
    {"ts", 3.6, nullptr, 6.0, "mpeg2closed"},
    // Interlaced, as broadcast (MPEG-TS with MPEG-1 Layer II sound) and DVDs are; inside one
    // group too.
    {"ts", 2.0, nullptr, kEnd, "mpeg2i"},
    {"ts", 2.08, nullptr, kEnd, "mpeg2i"},
    {"ts", 3.6, nullptr, kEnd, "mpeg2i"},
    {"ts", 2.6, nullptr, 3.6, "mpeg2i"},
    {"mp4", 2.08, nullptr, kEnd, "mpeg2i"},
    {"mp4", 3.6, nullptr, 6.0, "mpeg2i"},
    {"mkv", 2.08, nullptr, kEnd, "mpeg2i"},
    {"mkv", 3.6, nullptr, kEnd, "mpeg2i"},
    {"ts", 2.08, nullptr, kEnd, "mpeg2ibff"},
    {"ts", 3.96, nullptr, kEnd, "mpeg2ibff"},
    {"mp4", 2.08, nullptr, kEnd, "mpeg2ibff"},
    {"mkv", 3.6, nullptr, kEnd, "mpeg2ibff"},
    // The VOL in the codec header (MP4, MKV) or before each key frame (TS).
    {"mp4", 2.0, nullptr, kEnd, "mpeg4"},
    {"mp4", 2.08, nullptr, kEnd, "mpeg4"},
    {"mp4", 3.6, nullptr, 6.0, "mpeg4"},
    {"mkv", 2.08, nullptr, kEnd, "mpeg4"},
    {"mkv", 3.6, nullptr, kEnd, "mpeg4"},
    {"ts", 2.08, nullptr, kEnd, "mpeg4"},
    {"ts", 3.6, nullptr, kEnd, "mpeg4"},
    {"mp4", 2.08, nullptr, kEnd, "mpeg4qpel"},
    {"mkv", 3.6, nullptr, kEnd, "mpeg4qpel"},
    // Interlaced H.264, top field first: on a key frame, just after one, far after one; ends inside
    // a group and just before a key frame; inside one group. Into Matroska and MPEG-TS it falls
    // back, see kFallbacks.
    {"mp4", 2.0, nullptr, kEnd, "h264_tff"},
    {"mp4", 2.08, nullptr, kEnd, "h264_tff"},
    {"mp4", 3.6, nullptr, 6.0, "h264_tff"},
    {"mov", 3.6, nullptr, kEnd, "h264_tff"},
    {"mp4", 2.6, nullptr, 3.6, "h264_tff"},
    // Bottom field first.
    {"mp4", 3.6, nullptr, kEnd, "h264_bff"},
    {"mov", 2.08, nullptr, kEnd, "h264_bff"},
    // The field order changes inside the head, at 4 s, where the copy starts.
    {"mp4", 2.6, MixedFieldOrderClip, 5.0},
};

INSTANTIATE_TEST_SUITE_P(Table, ExactStart, testing::ValuesIn(kExactCases), [](const auto& info) {
    const std::string video = info.param.Video;
    const auto source = info.param.Source;
    std::string name = std::string(source == OpenGopClip           ? "open_gop_"
                                   : source == PhoneClip           ? "phone_"
                                   : source == MixedFieldOrderClip ? "mixed_field_order_"
                                                                   : "") +
                       (video == "h264" ? "" : video + "_") + info.param.Container + "_" +
                       TimeText(info.param.Tag + info.param.After) +
                       (info.param.End == kEnd ? "" : "_to_" + TimeText(info.param.End));
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
});

// Our own player, running free of the clock so that no picture is passed over on a busy machine,
// decodes every picture of the clip once, none of them damaged, across the junctions of the
// re-encoded and the copied pictures.
class ExactStartPlays : public testing::TestWithParam<ExactCase> {};

TEST_P(ExactStartPlays, InOurPlayerWithoutADamagedOrMissingPicture) {
    const ExactCase& row = GetParam();
    const std::string source = MovingClip(row.Container, row.Video);
    const std::vector<Packet> from = VideoPackets(source);
    const double mediaStart = Seconds(Probe(source, "format")["start_time"]);
    const double tag = PictureTimeNear(from, mediaStart, row.Tag);
    const size_t pictures = PicturesBetween(from, mediaStart, tag, row.End).size();
    const std::string out = TempFolder("exact_start_plays") + "/clip." + row.Container;
    const TJobResult job = RunJob(source, " -ss " + TimeText(tag), out,
                                  " -c copy -t " + TimeText(row.End - tag) + " -exact_start 1");
    ASSERT_TRUE(job.Task.Completed) << job.Error << job.Task.ErrorText;

    TPlayerHarness h;
    ff::TSessionOptions options;
    options.FreeRun = true;
    options.UseSoundDevice = false;
    auto player = std::make_unique<ff::TPlayer>(&h.Events, options);
    ff::TPlayer& played = *player;
    h.Player = std::move(player);
    ASSERT_TRUE(played.Open(out, &h.Screen, false));
    ASSERT_TRUE(h.WaitFor([&] { return h.Events.HasState(ff::TPlayState::psEnd); }));
    const ff::TPlayStatsSnapshot stats = played.Stats();
    EXPECT_EQ(stats.Decoded, static_cast<int64_t>(pictures));
    EXPECT_EQ(stats.Damaged, 0);
    EXPECT_EQ(stats.Skipped, 0);
    EXPECT_EQ(h.Screen.Presented(), static_cast<int64_t>(pictures));
}

// A head and a tail, each codec and container; a head alone; a clip made anew whole; interlaced
// pictures.
const ExactCase kPlayedCases[] = {
    {"mp4", 2.08},
    {"mp4", 2.08, nullptr, kEnd, "h264_tff"},
    {"ts", 3.6},
    {"mkv", 2.08, nullptr, kEnd, "hevc"},
    {"ts", 2.08, nullptr, kEnd, "hevc10"},
    {"mp4", 3.6, nullptr, 6.0},
    {"mkv", 2.6, nullptr, 3.6},
    {"ts", 2.08, nullptr, kEnd, "mpeg2i"},
};

INSTANTIATE_TEST_SUITE_P(Table, ExactStartPlays, testing::ValuesIn(kPlayedCases), [](const auto& info) {
    std::string name = std::string(info.param.Video) + "_" + info.param.Container + "_" +
                       TimeText(info.param.Tag) + "_to_" + TimeText(info.param.End);
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
});

struct FallbackCase {
    const char* Name;
    std::string (*Source)();
    double Tag;
    double End;
    const char* Why;
    // The plain fast cut from a key frame that is no IDR picture may refer to pictures before it.
    bool PlainCutDecodesCleanly = true;
    const char* Container = "mp4"; // of the clip
};

std::string Vp9Clip() {
    return MediaFixture("exact_start_vp9.mkv", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=6 "
                                               "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 50");
}
// Film in 480i shows some of its pictures for three fields (repeat_first_field). FFmpeg's encoder
// writes no such picture: every picture of an interlaced stream is marked so, and progressive.
std::string PulldownMpeg2Clip() {
    const std::string coded = MediaFixture("exact_start_pulldown_coded.m2v",
                                           "-f lavfi -i testsrc2=size=320x240:rate=25:duration=6 "
                                           "-c:v mpeg2video -flags +ildct+ilme -top 1 -bf 2 -g 50");
    const std::string marked = std::filesystem::path(coded).replace_filename("pulldown_marked.m2v").string();
    if (!std::filesystem::exists(marked)) {
        std::ifstream in(coded, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string extension("\0\0\1\xB5", 4);
        for (size_t at = data.find(extension); at != std::string::npos && at + 8 < data.size();
             at = data.find(extension, at + 4))
            if ((static_cast<unsigned char>(data[at + 4]) >> 4) == 8) {
                data[at + 7] = static_cast<char>(data[at + 7] | 0x03); // repeat_first_field, chroma_420_type
                data[at + 8] = static_cast<char>(data[at + 8] | 0x80); // progressive_frame
            }
        const std::string partial = marked + ".part";
        std::ofstream(partial, std::ios::binary) << data;
        std::filesystem::rename(partial, marked);
    }
    return MediaFixture("exact_start_pulldown.mp4", "-fflags +genpts -r 25 -i '" + marked + "' -c copy");
}
std::string InterlacedMpeg4Clip() {
    return MediaFixture("exact_start_interlaced_mpeg4.mp4",
                        "-f lavfi -i testsrc2=size=320x240:rate=25:duration=6 -c:v mpeg4 "
                        "-flags +ildct -bf 2 -g 50");
}
// Key frames every 2 s that are no IDR pictures, with no pictures after them shown before them.
std::string RecoveryPointClip() {
    return MediaFixture(
        "exact_start_recovery_points.mp4",
        "-f lavfi -i testsrc2=size=320x240:rate=25:duration=6 -c:v libx264 -preset veryfast "
        "-x264-params open-gop=1 -bf 2 -g 50 -keyint_min 50 -sc_threshold 0 -pix_fmt yuv420p");
}
// An exact clip of an HEVC source: its head's sets are numbered 15 beside the source's, the
// number that a head of its own would need.
std::string HevcExactClip() {
    const std::string clip = TempFolder("exact_start_hevc_clip") + "/clip.mp4";
    RunJob(MovingClip("mp4", "hevc_open_gop"), " -ss 2.08", clip, " -c copy -t 4 -exact_start 1");
    return clip;
}
std::string InterlacedClip() {
    return MovingClip("mkv", "h264_tff");
}
// As a camera films: MPEG-TS with AC-3 sound.
std::string InterlacedCameraClip() {
    return MovingClip("ts", "h264_bff");
}
std::string TenBitClip() {
    return MediaFixture("exact_start_10bit.mp4",
                        "-f lavfi -i testsrc2=size=320x240:rate=25:duration=6 -c:v libx264 -preset veryfast "
                        "-g 50 -keyint_min 50 -sc_threshold 0 -pix_fmt yuv420p10le");
}

class ExactStartFallback : public testing::TestWithParam<FallbackCase> {};

// Where no matching head can be made, the clip is the plain fast cut and its end text says so.
TEST_P(ExactStartFallback, DoesThePlainFastCutAndSaysWhereItStarts) {
    const FallbackCase& row = GetParam();
    const std::string source = row.Source();
    const std::vector<Packet> from = VideoPackets(source);
    // Tags and the end text count from the media start.
    const double mediaStart = Seconds(Probe(source, "format")["start_time"]);
    double key = 0;
    for (const Packet& p : from)
        if (p.Key && p.Pts - mediaStart <= row.Tag)
            key = std::max(key, p.Pts);
    const std::string out = TempFolder("exact_start_fallback") + "/clip." + row.Container;
    const TJobResult job = RunJob(source, " -ss " + TimeText(row.Tag), out,
                                  " -c copy -t " + TimeText(row.End - row.Tag) + " -exact_start 1");
    ASSERT_EQ(job.Error, "");
    ASSERT_TRUE(job.Task.Completed) << job.Task.ErrorText;
    char where[64];
    std::snprintf(where, sizeof where, "starts at the key frame at %.3f s", key - mediaStart);
    EXPECT_NE(job.Task.ErrorText.find(row.Why), std::string::npos) << job.Task.ErrorText;
    EXPECT_NE(job.Task.ErrorText.find(where), std::string::npos) << job.Task.ErrorText;
    if (row.PlainCutDecodesCleanly) {
        EXPECT_EQ(CommandOutput("ffmpeg -v error -i " + Quoted(out) + " -f null - 2>&1"), "");
    }
    // The plain fast cut: copied from that key frame on.
    const std::vector<Packet> written = VideoPackets(out);
    const auto keyPacket =
        std::find_if(from.begin(), from.end(), [&](const Packet& p) { return p.Key && p.Pts == key; });
    ASSERT_FALSE(written.empty());
    ASSERT_NE(keyPacket, from.end());
    EXPECT_EQ(written.front().Hash, keyPacket->Hash);
}

const FallbackCase kFallbacks[] = {
    {"OtherCodec", Vp9Clip, 2.6, 5.0, "its pictures are vp9, not H.264, HEVC, MPEG-2 or MPEG-4"},
    {"PulldownMpeg2", PulldownMpeg2Clip, 2.6, 5.0, "its MPEG-2 pictures repeat fields"},
    {"InterlacedMpeg4", InterlacedMpeg4Clip, 2.6, 5.0, "its MPEG-4 pictures are interlaced"},
    {"TenBit", TenBitClip, 2.6, 5.0, "cannot be matched"},
    {"NoIdrPictureInsideTheClip", RecoveryPointClip, 2.6, 5.0,
     "no key frame to copy from lies inside the clip", false},
    {"InterlacedIntoMatroska", InterlacedClip, 2.6, 5.0,
     "the container matroska cannot carry its interlaced pictures re-encoded beside the copied ones", true,
     "mkv"},
    {"InterlacedIntoMpegTs", InterlacedCameraClip, 2.6, 5.0,
     "the container mpegts cannot carry its interlaced pictures re-encoded beside the copied ones", true,
     "ts"},
    {"HevcSetNumberTaken", HevcExactClip, 0.6, 3.0, "it uses the parameter set number 15"},
};

INSTANTIATE_TEST_SUITE_P(Table, ExactStartFallback, testing::ValuesIn(kFallbacks),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
