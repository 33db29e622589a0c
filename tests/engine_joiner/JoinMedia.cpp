/*
 * Makes small clips with ffmpeg's own test sources and turns joined files back into numbers that
 * tests can compare. The clips flash a white box and beep at the start of each second, so a shift
 * of picture or sound in a join can be measured. Results are decoded through a pipe into tiny RGB
 * pictures or mono samples, at fixed rates that let an index stand for a time. A join itself runs
 * as an ordinary transcoding job whose input name is the joiner's number.
 */
#include "JoinMedia.h"

#include "src/ComponentMakers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace join_test {
namespace {

std::string Raw(const std::string& command) {
    return CommandOutput(command + " 2>/dev/null");
}

} // namespace

// The box fills the middle half and shows when n mod rate is 0: at 25 pictures a second, in
// pictures 0, 25 and so on. The edges always keep the clip's colour.
std::string Picture(const std::string& colour, const std::string& size, int rate, int seconds) {
    return "color=c=" + colour + ":size=" + size + ":rate=" + std::to_string(rate) +
           ":duration=" + std::to_string(seconds) +
           ",drawbox=x=iw/4:y=ih/4:w=iw/2:h=ih/2:color=white:t=fill:enable='eq(mod(n\\," +
           std::to_string(rate) + ")\\,0)'";
}

std::string Beeps(int rate, const std::string& layout, int seconds) {
    return "aevalsrc='if(lt(mod(t\\,1)\\,0.05)\\,0.8*sin(2*PI*1000*t)\\,0)':s=" + std::to_string(rate) +
           ":c=" + layout + ":d=" + std::to_string(seconds);
}

std::string RedClip() {
    return MediaFixture("join_red.mp4", "-f lavfi -i \"" + Picture("red", "320x240", 25, 2) +
                                            "\" -f lavfi -i \"" + Beeps(48000, "stereo", 2) +
                                            "\" -c:v libx264 -pix_fmt yuv420p -c:a aac -ar 48000 -shortest");
}

// Unlike RedClip in size, picture rate, sample rate, channels and sound codec, so joining the two
// needs conversion.
std::string BlueClip() {
    return MediaFixture("join_blue.mkv",
                        "-f lavfi -i \"" + Picture("blue", "640x360", 30, 2) + "\" -f lavfi -i \"" +
                            Beeps(44100, "mono", 2) +
                            "\" -c:v libx264 -pix_fmt yuv420p -c:a libmp3lame -ar 44100 -shortest");
}

std::string SilentGreenClip() {
    return MediaFixture("join_green.mp4", "-f lavfi -i \"" + Picture("green", "320x240", 24, 2) +
                                              "\" -c:v libx264 -pix_fmt yuv420p");
}

// The white strip marks the top of the upright picture. Turned counter-clockwise after drawing, it
// is stored down the left side of a 320x180 frame, where a join that ignored the rotation would
// leave it.
std::string PortraitClip() {
    const std::string stored =
        MediaFixture("join_portrait_stored.mp4",
                     "-f lavfi -i \"" + Picture("yellow", "180x320", 25, 2) +
                         ",drawbox=x=0:y=0:w=180:h=40:color=white:t=fill,transpose=cclock\" -f lavfi -i \"" +
                         Beeps(48000, "stereo", 2) + "\" -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest");
    // The ffmpeg command writes a matrix only when copying; "rotate=270" is a phone's -90 degrees.
    return MediaFixture("join_portrait.mp4", "-i '" + stored + "' -c copy -metadata:s:v:0 rotate=270");
}

std::string SoundOnlyClip() {
    return MediaFixture("join_beeps.m4a", "-f lavfi -i \"" + Beeps(44100, "stereo", 1) + "\" -c:a aac");
}

std::vector<TSmallPicture> SmallPictures(const std::string& file) {
    const std::string raw = Raw("ffmpeg -v error -i '" + file +
                                "' -an -vf fps=25,scale=32:24:flags=area -pix_fmt rgb24 -f rawvideo -");
    std::vector<TSmallPicture> pictures;
    const size_t size = 32 * 24 * 3;
    // Takes whole pictures of 2304 bytes only; a partial tail is dropped, and no output gives an
    // empty list. Picture 50 is the one at 2 s.
    for (size_t at = 0; at + size <= raw.size(); at += size)
        pictures.push_back({std::vector<uint8_t>(raw.begin() + at, raw.begin() + at + size)});
    return pictures;
}

std::vector<int16_t> MonoSound(const std::string& file) {
    const std::string raw = Raw("ffmpeg -v error -i '" + file + "' -vn -ac 1 -ar 8000 -f s16le -");
    std::vector<int16_t> samples(raw.size() / 2);
    // The casts keep a byte of 0x80 or more from being sign-extended: 0x80, 0x01 must give 384,
    // not -128.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) |
                                          (static_cast<uint8_t>(raw[2 * i + 1]) << 8));
    return samples;
}

std::vector<double> BeepStarts(const std::vector<int16_t>& sound) {
    std::vector<double> starts;
    // Far enough back for a beep at sample 0 to count as a start.
    int64_t lastLoud = -100000;
    for (size_t i = 0; i < sound.size(); ++i) {
        if (std::abs(sound[i]) < 4000)
            continue;
        if (static_cast<int64_t>(i) - lastLoud > 8000 / 4) // a quarter second of quiet before it
            starts.push_back(i / 8000.0);
        // Moves with every loud sample, so quiet is measured from the end of a beep: from about
        // 8400 to 16000 for those at 1 s and 2 s.
        lastLoud = static_cast<int64_t>(i);
    }
    return starts;
}

bool Near(const TPixel& a, const TPixel& b, int tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

TJoinRun RunJoin(ff::IFFJoiner& joiner, const std::string& output, const std::string& outputOptions) {
    ff::RegisterJoinInput();
    const auto job = transcoder_test::RunJob(std::to_string(joiner.Id()), "-f ffjoin", output, outputOptions);
    return {job.Error, job.Task};
}

} // namespace join_test
