// Inputs and outputs the transcoder must refuse with a message that says what went wrong, and the
// rule that a user's file is never replaced.
#include "MediaFixtures.h"
#include "TranscoderMedia.h"
#include "engine/src/ComponentMakers.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace transcoder_test;
namespace fs = std::filesystem;

namespace {

// Test names from a text: its letters and digits, with the row number to keep them apart.
std::string RowName(const std::string& text, size_t index) {
    // The number keeps names unique when two texts reduce to the same letters: "-bogus" in row 5
    // becomes "bogus_5".
    std::string name;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold.
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name + "_" + std::to_string(index);
}

struct BadInput {
    const char* name;
    const char* content; // nullptr: the file does not exist
};
void PrintTo(const BadInput& row, std::ostream* os) {
    *os << row.name;
}

class RefusedInput : public testing::TestWithParam<BadInput> {};

TEST_P(RefusedInput, AddTaskSaysWhy) {
    const std::string path = TempFolder("badin") + "/" + GetParam().name;
    // A null content leaves the path without a file, while an empty text still creates one of zero
    // bytes. The temporary stream closes at the end of its statement, so the data is on disk
    // before AddTask reads it.
    if (GetParam().content)
        std::ofstream(path) << GetParam().content;
    // Declared before the encoder so that it is destroyed after it, as the encoder is given a
    // pointer to it.
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    EXPECT_LT(encoder->AddTask(path, {}), 0);
    EXPECT_NE(encoder->LastErrMsg().find(path), std::string::npos) << encoder->LastErrMsg();
    // A refused input must not take up a place in the task list, or later indexes would shift.
    EXPECT_EQ(encoder->TasksCount(), 0);
}

// Five letters, such as "missi", leave out the dot that gtest does not allow in names.
INSTANTIATE_TEST_SUITE_P(Inputs, RefusedInput,
                         testing::Values(BadInput{"missing.mp4", nullptr}, BadInput{"empty.mp4", ""},
                                         BadInput{"notes.mp4", "these are not pictures\n"}),
                         [](const auto& info) { return std::string(info.param.name).substr(0, 5); });

TEST(InputFormat, ForcedFormatIsUsedAndAnUnknownOneNamed) {
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    ff::TInputOptions forced;
    forced.Options = " -f mpegts";
    EXPECT_EQ(encoder->AddTask(NumberedClip("ts"), forced), 0) << encoder->LastErrMsg();
    // A forced format must hold even when the content would be recognised as something else.
    EXPECT_LT(encoder->AddTask(NumberedClip("mp4"), forced), 0); // not a transport stream
    forced.Options = " -f nosuchformat";
    EXPECT_LT(encoder->AddTask(NumberedClip("ts"), forced), 0);
    EXPECT_NE(encoder->LastErrMsg().find("nosuchformat"), std::string::npos) << encoder->LastErrMsg();
    // Only the first of the three calls added a task.
    EXPECT_EQ(encoder->TasksCount(), 1);
}

TEST(RefusedInput, TruncatedFileWithoutIndexIsRefused) {
    const std::string folder = TempFolder("badin");
    const std::string source = NumberedClip("mp4"); // the index (moov) is written last
    std::ifstream in(source, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first half keeps the start of the file but loses the index, without which the pictures
    // cannot be located.
    std::ofstream(folder + "/cut.mp4", std::ios::binary) << data.substr(0, data.size() / 2);
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    EXPECT_LT(encoder->AddTask(folder + "/cut.mp4", {}), 0);
    EXPECT_NE(encoder->LastErrMsg().find("cut.mp4"), std::string::npos) << encoder->LastErrMsg();
}

struct BadOutput {
    const char* options;
    // The part of the options the message has to quote, so that the user sees which value was
    // refused.
    const char* named;
};
// The quotes make the leading space of the options visible in a failure report.
void PrintTo(const BadOutput& row, std::ostream* os) {
    *os << '"' << row.options << '"';
}

class RefusedOutput : public testing::TestWithParam<BadOutput> {};

TEST_P(RefusedOutput, SetOutputSaysWhyAndLeavesNoFile) {
    const std::string out = TempFolder("badout") + "/clip.mpeg";
    const TJobResult result = RunJob(NumberedClip("mp4"), "", out, GetParam().options);
    EXPECT_NE(result.Error.find(GetParam().named), std::string::npos) << result.Error;
    // A refusal must come before the output is created, or must clean up after itself.
    EXPECT_FALSE(fs::exists(out));
}

// MPEG-1 video has no rate of 15, AC-3 no sampling rate of 22050 and MP2 no seven channels. The
// aac row names a real encoder, but one for sound where video is asked for.
INSTANTIATE_TEST_SUITE_P(Refusals, RefusedOutput,
                         testing::Values(BadOutput{" -c:v mpeg1video -r 15", "15"},
                                         BadOutput{" -c:v mpeg1video -c:a ac3 -ar 22050", "22050"},
                                         BadOutput{" -c:v nosuchcodec", "nosuchcodec"},
                                         BadOutput{" -c:v aac", "aac"}, BadOutput{" -c:a mp2 -ac 7", "7"},
                                         BadOutput{" -bogus 1", "-bogus"}),
                         [](const auto& info) { return RowName(info.param.named, info.index); });

TEST(RefusedOutput, ExistingFileIsNeverReplaced) {
    const std::string out = TempFolder("exists") + "/clip.mp4";
    std::ofstream(out) << "the user's own file";
    const TJobResult result = RunJob(NumberedClip("mp4"), "", out, " -c copy");
    EXPECT_NE(result.Error.find("exists"), std::string::npos) << result.Error;
    std::ifstream in(out);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The message alone would not prove the rule: the file could have been emptied on opening
    // before the error was noticed.
    EXPECT_EQ(content, "the user's own file");
}

TEST(RefusedOutput, MissingFolder) {
    // The "gone" folder is not created, so the path fails at its parent.
    const std::string out = TempFolder("nofolder") + "/gone/clip.mp4";
    const TJobResult result = RunJob(NumberedClip("mp4"), "", out, " -c copy");
    EXPECT_NE(result.Error.find("does not exist"), std::string::npos) << result.Error;
}

TEST(RefusedOutput, ReadOnlyFolder) {
    // Root writes into any folder whatever its mode; a sysfs folder refuses even root.
    std::string folder = "/sys";
    if (geteuid() != 0) {
        folder = TempFolder("readonly");
        // Mode 0555 lets the folder be listed and entered but not written, so the error is about
        // permission and not about a missing path.
        chmod(folder.c_str(), 0555);
    }
    const TJobResult result = RunJob(NumberedClip("mp4"), "", folder + "/clip.mp4", " -c copy");
    EXPECT_NE(result.Error.find("Permission denied"), std::string::npos) << result.Error;
}

TEST(RefusedOutput, CopyIntoAContainerThatCannotHoldTheCodec) {
    const std::string out = TempFolder("cannot") + "/clip.mp4";
    // The clip's video is wmv2, which MP4 has no place for, and copying cannot convert it; the
    // message must name the codec.
    const TJobResult result = RunJob(NumberedClip("wmv"), "", out, " -c copy");
    EXPECT_NE(result.Error.find("wmv2"), std::string::npos) << result.Error;
    EXPECT_FALSE(fs::exists(out));
}

TEST(RunningTask, InputThatTurnsBadFailsAndTheNextTaskStillRuns) {
    const std::string folder = TempFolder("turnsbad");
    // A private copy, because it is emptied further down and the shared clip must stay whole for
    // other tests.
    fs::copy_file(BusyClip(), folder + "/source.mp4"); // larger than what opening reads ahead
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    ff::TInputOptions seek;
    // Starting 15 s in makes the task read far from the beginning, beyond the data already held
    // from opening.
    seek.Options = " -ss 15";
    ASSERT_EQ(encoder->AddTask(folder + "/source.mp4", seek), 0);
    ASSERT_EQ(encoder->SetOutput(0, folder + "/first.mp4", {"", " -c:v libx264 -t 1"}), 0);
    ASSERT_EQ(encoder->AddTask(NumberedClip("mkv"), {}), 1);
    ASSERT_EQ(encoder->SetOutput(1, folder + "/second.mp4", {"", " -c:v libx264 -t 1"}), 0);
    // Must come after both outputs are set and before the start: earlier, AddTask would refuse the
    // file, and later, the task might already have read it.
    fs::resize_file(folder + "/source.mp4", 0); // the data is gone by the time the task reads it
    ASSERT_TRUE(encoder->StartTask(1));
    ASSERT_TRUE(recorder.WaitForEnd());
    const auto ends = recorder.Terminations();
    // One end for each task and a last one with index -1 for the whole run. The order shows that
    // the failure did not stop the queue.
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[0].TaskIndex, 0);
    EXPECT_TRUE(ends[0].Failed);
    EXPECT_FALSE(ends[0].ErrorText.empty());
    EXPECT_EQ(ends[1].TaskIndex, 1);
    EXPECT_TRUE(ends[1].Completed);
    EXPECT_EQ(ends[2].TaskIndex, -1);
    // One second of output holds kFps pictures, so the second task was not cut short by the first
    // one's failure.
    EXPECT_EQ(CountFrames(folder + "/second.mp4", "v"), kFps);
}

// Pictures without a key frame where a clip starts: the task reads a bounded amount, fails with
// the reason and leaves no file, whether it copies or re-encodes.
TEST(RunningTask, AStartWithoutAKeyFrameFailsWithTheReason) {
    const std::string source = NoKeyFramesClip();
    const std::string folder = TempFolder("nokey");
    // Copying and encoding are both tried, as each needs a key frame to begin with.
    for (const char* options : {" -c copy", " -c:v libx264"}) {
        SCOPED_TRACE(options);
        // Character 4 is 'c' in " -c copy" and 'v' in " -c:v libx264", which gives clip0.ts and
        // clip1.ts, so the second run does not meet the first one's path.
        const std::string out = folder + "/clip" + std::to_string(options[4] == 'v') + ".ts";
        const TJobResult job = RunJob(source, " -ss 1", out, options);
        // The job is set up without an error; the lack of a key frame only shows while the task
        // runs, so it is reported in the task's own result.
        ASSERT_EQ(job.Error, "");
        EXPECT_TRUE(job.Task.Failed);
        // The whole text is compared, so changing the wording or the limit of 20000 packets means
        // changing this test as well.
        EXPECT_EQ(job.Task.ErrorText, "No key frame could be found in \"" + source +
                                          "\" in 20000 packets: the video is damaged.");
        EXPECT_FALSE(fs::exists(out));
    }
}

} // namespace
