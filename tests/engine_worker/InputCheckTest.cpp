// A task is checked in the worker that will run it: its input is opened and probed once, there,
// not again in the program. Whatever was checked and removed before, each task reads the input
// and the options it was given.
#include "ProcessTree.h"
#include "TranscoderMedia.h"
#include "engine/src/ComponentMakers.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace transcoder_test;
using namespace worker_test;
namespace fs = std::filesystem;

namespace {

// How many descriptors of process `pid` and of all it started lead to `file`.
int OpenedIn(int pid, const fs::path& file) {
    int opened = 0;
    std::error_code ec;
    for (fs::directory_iterator fd("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && fd != end;
         fd.increment(ec))
        opened += fs::read_symlink(fd->path(), ec) == file;
    for (const auto& [child, name] : LiveChildren(pid))
        opened += OpenedIn(child, file);
    return opened;
}

TEST(InputCheck, ATasksInputIsOpenedOnceForItsJob) {
    const std::string clip = fs::canonical(NumberedClip("mp4"));
    const std::string out = TempFolder("once") + "/copy.mp4";
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    ASSERT_EQ(encoder->AddTask(clip, {"", " -ss 1"}), 0) << encoder->LastErrMsg();
    ASSERT_EQ(encoder->SetOutput(0, out, {"", " -c copy"}), 0) << encoder->LastErrMsg();
    EXPECT_EQ(OpenedIn(getpid(), clip), 1);
    ASSERT_TRUE(encoder->StartTask(1));
    ASSERT_TRUE(recorder.WaitForEnd());
    ASSERT_FALSE(recorder.Terminations().empty());
    EXPECT_TRUE(recorder.Terminations()[0].Completed) << recorder.Terminations()[0].ErrorText;
    EXPECT_EQ(CountFrames(out, "v"), 50);
}

} // namespace

TEST(InputCheck, EachTaskReadsItsOwnInputWhateverWasCheckedBefore) {
    const std::string clip = NumberedClip("mp4"); // 75 pictures, a key picture every second
    const std::string otherClip = NumberedClip("mkv", 10);
    const struct {
        const char* Name;
        std::function<void(ff::IFFEncoder&)> AddTasks; // leaves one task
        std::string Expected;                          // the copy's first picture, and how many
    } cases[] = {
        {"the input checked",
         [&](ff::IFFEncoder& e) {
             e.AddTask(clip, {"", " -ss 1"});
         },
         "25, 50 pictures"},
        {"the same file with other options",
         [&](ff::IFFEncoder& e) {
             e.AddTask(clip, {});
             e.AddTask(clip, {"", " -ss 1"});
             e.RemoveTask(0);
         },
         "25, 50 pictures"},
        {"another file",
         [&](ff::IFFEncoder& e) {
             e.AddTask(clip, {});
             e.AddTask(otherClip, {"", " -ss 2"});
             e.RemoveTask(0);
         },
         "50, 25 pictures"},
        {"a file added after the list was cleared",
         [&](ff::IFFEncoder& e) {
             e.AddTask(otherClip, {"", " -ss 2"});
             e.ClearTasks();
             e.AddTask(clip, {"", " -ss 1"});
         },
         "25, 50 pictures"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecorder recorder;
        auto encoder = ff::MakeEncoder(&recorder);
        c.AddTasks(*encoder);
        ASSERT_EQ(encoder->TasksCount(), 1) << encoder->LastErrMsg();
        const std::string out = TempFolder("checked") + "/copy.mp4";
        ASSERT_EQ(encoder->SetOutput(0, out, {"", " -c copy"}), 0) << encoder->LastErrMsg();
        ASSERT_TRUE(encoder->StartTask(1));
        ASSERT_TRUE(recorder.WaitForEnd());
        ASSERT_FALSE(recorder.Terminations().empty());
        EXPECT_TRUE(recorder.Terminations()[0].Completed) << recorder.Terminations()[0].ErrorText;
        const std::string seen = std::to_string(FrameOfLevel(MeanLuma(out, 0))) + ", " +
                                 std::to_string(CountFrames(out, "v")) + " pictures";
        EXPECT_EQ(seen, c.Expected);
    }
}
