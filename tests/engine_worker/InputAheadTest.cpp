// A job's worker opens the input of the first task while the program checks it: whatever was
// opened ahead, each task reads the input and the options it was given.
#include "TranscoderMedia.h"
#include "engine/src/ComponentMakers.h"

#include <functional>
#include <gtest/gtest.h>

using namespace transcoder_test;

TEST(InputAhead, EachTaskReadsItsOwnInputWhateverWasOpenedAhead) {
    const std::string clip = NumberedClip("mp4"); // 75 pictures, a key picture every second
    const std::string otherClip = NumberedClip("mkv", 10);
    const struct {
        const char* Name;
        std::function<void(ff::IFFEncoder&)> AddTasks; // leaves one task
        std::string Expected;                          // the copy's first picture, and how many
    } cases[] = {
        {"the input opened ahead",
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
        const std::string out = TempFolder("ahead") + "/copy.mp4";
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
