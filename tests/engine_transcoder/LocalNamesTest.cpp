// File names that look like something else to FFmpeg ("concat:a|b", "pipe:", "-i"), with blanks,
// other alphabets, line breaks, relative to the current folder: the reader and the transcoder open
// the local file of that name, write the local file of that name, or say clearly that it is missing.
#include "MediaFixtures.h"
#include "TranscoderMedia.h"
#include "engine/src/ComponentMakers.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace transcoder_test;

namespace {

const char* const kNames[] = {
    "concat:one.mp4|two.mp4",
    "pipe:",
    "pipe:1",
    "-i",
    "with blanks .mp4",
    "Ünïcødé 视频.mp4",
    "line\nbreak.mp4",
    "sub/folder/clip.mp4",
};

// Runs in a fresh current folder, so every name is relative.
class LocalNames : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        source_ = NumberedClip("mp4");
        previous_ = fs::current_path();
        folder_ = TempFolder("names");
        fs::current_path(folder_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }
    std::string source_;
    fs::path previous_;
    fs::path folder_;
};

TEST_P(LocalNames, TheLocalFileOfThatNameIsReadAndWritten) {
    const fs::path name = GetParam();
    if (name.has_parent_path())
        fs::create_directories(name.parent_path());
    fs::copy_file(source_, name);

    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(name.string())) << reader->LastErrMsg();
    EXPECT_NEAR(reader->GetFileInfo().Duration, 3000000, 100000);

    const fs::path output = name.string() + " out.mkv";
    const TJobResult job = RunJob(name.string(), "", output.string(), " -c copy");
    ASSERT_EQ(job.Error, "");
    ASSERT_TRUE(job.Task.Completed) << job.Task.ErrorText;
    EXPECT_NEAR(Seconds(Probe(fs::absolute(output).string(), "format")["duration"]), 3.0, 0.1);
}

TEST_P(LocalNames, AMissingFileIsNamedInTheError) {
    // Files that another protocol would have reached instead.
    fs::copy_file(source_, "one.mp4");
    fs::copy_file(source_, "two.mp4");
    const std::string name = GetParam();
    auto reader = ff::MakeDecoder();
    EXPECT_FALSE(reader->LoadFile(name));
    EXPECT_NE(reader->LastErrMsg().find("\"" + name + "\""), std::string::npos) << reader->LastErrMsg();

    const TJobResult job = RunJob(name, "", "out.mkv", " -c copy");
    EXPECT_NE(job.Error.find("\"" + name + "\""), std::string::npos) << job.Error;
    EXPECT_FALSE(fs::exists("out.mkv"));
}

INSTANTIATE_TEST_SUITE_P(Names, LocalNames, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return "name" + std::to_string(info.index);
                         });

} // namespace
