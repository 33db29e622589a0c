// Inputs read by byte range (-start_byte, -end_byte), as the cut window asks for sources without a
// duration: the output begins with the first key picture at or after the start byte, ends before
// the picture that lies at the end byte, and starts at time 0.
#include "MediaFixtures.h"
#include "TranscoderMedia.h"
#include "engine/src/base/TaskOptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

using namespace transcoder_test;

namespace {

std::vector<std::string> Lines(const std::string& command) {
    std::vector<std::string> lines;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, pipe))
            lines.emplace_back(line);
        pclose(pipe);
    }
    return lines;
}

struct TKeyPicture {
    int64_t Pos; // byte offset of its packet
    int Frame;   // its number in showing order
};

// The key pictures of `file`'s video as ffprobe reads them: packets in file order, pictures in
// showing order (the k-th key packet holds the k-th key picture: every key picture opens a
// closed group).
std::vector<TKeyPicture> KeyPictures(const std::string& file) {
    const std::string probe =
        "ffprobe -v error -select_streams v:0 -of csv=p=0 '" + file + "' -show_entries ";
    std::vector<int64_t> positions;
    for (const std::string& line : Lines(probe + "packet=pos,flags")) {
        std::istringstream fields(line);
        std::string pos, flags;
        std::getline(fields, pos, ',');
        std::getline(fields, flags);
        if (flags.find('K') != std::string::npos && !pos.empty() && pos != "N/A")
            positions.push_back(std::stoll(pos));
    }
    std::vector<int> frames;
    int frame = 0;
    for (const std::string& line : Lines(probe + "frame=key_frame")) {
        if (line.empty() || (line[0] != '0' && line[0] != '1'))
            continue; // side data of the picture before
        if (line[0] == '1')
            frames.push_back(frame);
        ++frame;
    }
    std::vector<TKeyPicture> keys;
    for (size_t i = 0; i < positions.size() && i < frames.size(); ++i)
        keys.push_back({positions[i], frames[i]});
    return keys;
}

// The frame number a picture shows, modulo the 70 grey levels of the numbered clips.
int LevelOf(int frame) {
    return frame % 70;
}

std::string Output(const std::string& name) {
    static const std::string folder = TempFolder("byte_range");
    const std::string path = folder + "/" + name;
    std::remove(path.c_str());
    return path;
}

std::string Range(int64_t start, int64_t end) {
    return " -start_byte " + std::to_string(start) + " -end_byte " + std::to_string(end);
}

TEST(ByteRange, RawStreamCopyStartsAtTheNextKeyPictureAndStopsAtTheEndByte) {
    const std::string source = NumberedClip("h264");
    const std::vector<TKeyPicture> keys = KeyPictures(source); // pictures 0, 25, 50, ...
    ASSERT_GE(keys.size(), 3u);

    const std::string inside = Output("inside.h264");
    TJobResult job = RunJob(source, Range(keys[1].Pos - 100, keys[2].Pos), inside, " -c copy");
    ASSERT_EQ(job.Error, "");
    EXPECT_TRUE(job.Task.Completed) << job.Task.ErrorText;
    EXPECT_EQ(CountFrames(inside, "v"), keys[2].Frame - keys[1].Frame);
    EXPECT_EQ(FrameOfLevel(MeanLuma(inside, 0)), LevelOf(keys[1].Frame));

    const std::string toTheEnd = Output("to_the_end.h264");
    job = RunJob(source, " -start_byte " + std::to_string(keys[1].Pos), toTheEnd, " -c copy");
    ASSERT_EQ(job.Error, "");
    EXPECT_EQ(CountFrames(toTheEnd, "v"), CountFrames(source, "v") - keys[1].Frame);
    EXPECT_EQ(FrameOfLevel(MeanLuma(toTheEnd, 0)), LevelOf(keys[1].Frame));
}

TEST(ByteRange, RawStreamReEncodedFromTheRange) {
    const std::string source = NumberedClip("h264");
    const std::vector<TKeyPicture> keys = KeyPictures(source);
    ASSERT_GE(keys.size(), 3u);
    const std::string output = Output("recoded.mp4");
    const TJobResult job =
        RunJob(source, Range(keys[1].Pos - 100, keys[2].Pos), output, " -c:v mpeg4 -b:v 800k -r 25");
    ASSERT_EQ(job.Error, "");
    EXPECT_TRUE(job.Task.Completed) << job.Task.ErrorText;
    const int frames = keys[2].Frame - keys[1].Frame;
    EXPECT_EQ(CountFrames(output, "v"), frames);
    EXPECT_EQ(FrameOfLevel(MeanLuma(output, 0)), LevelOf(keys[1].Frame));
    EXPECT_NEAR(Seconds(Probe(output, "v")["duration"]), frames / double(kFps), 0.05);
}

TEST(ByteRange, TimedContainerIsMovedToStartAtZero) {
    const std::string source = NumberedClip("ts");
    const std::vector<TKeyPicture> keys = KeyPictures(source);
    ASSERT_GE(keys.size(), 3u);
    const std::string output = Output("from_ts.mkv");
    const TJobResult job = RunJob(source, Range(keys[1].Pos, keys[2].Pos), output, " -c copy");
    ASSERT_EQ(job.Error, "");
    EXPECT_TRUE(job.Task.Completed) << job.Task.ErrorText;
    const int frames = keys[2].Frame - keys[1].Frame;
    EXPECT_EQ(CountFrames(output, "v"), frames);
    EXPECT_EQ(FrameOfLevel(MeanLuma(output, 0)), LevelOf(keys[1].Frame));
    EXPECT_LT(Seconds(Probe(output, "format")["start_time"]), 0.05);
    EXPECT_NEAR(Seconds(Probe(output, "format")["duration"]), frames / double(kFps), 0.15);
}

TEST(ByteRange, OptionsAreCheckedWhenTheTaskIsAdded) {
    const std::pair<const char*, const char*> refusals[] = {
        {" -start_byte -5", "-5"},
        {" -end_byte many", "many"},
        {" -start_byte 500 -end_byte 500", "-end_byte"},
        {" -end_byte 0", "-end_byte"},
        {" -start_byte 100 -ss 2", "-ss"},
    };
    for (const auto& [text, named] : refusals) {
        ff::TInputSettings settings;
        std::string error;
        EXPECT_FALSE(ff::ParseInputOptions(text, settings, error)) << text;
        EXPECT_NE(error.find(named), std::string::npos) << text << ": " << error;
    }
    ff::TInputSettings settings;
    std::string error;
    ASSERT_TRUE(ff::ParseInputOptions(" -start_byte 1000000 -end_byte 3500000", settings, error)) << error;
    EXPECT_EQ(settings.StartByte, 1000000);
    EXPECT_EQ(settings.EndByte, 3500000);
    ASSERT_TRUE(ff::ParseInputOptions(" -ss 0 -end_byte 10", settings, error)) << error;
    EXPECT_EQ(settings.StartByte, ff::kNoByte);
}

} // namespace
