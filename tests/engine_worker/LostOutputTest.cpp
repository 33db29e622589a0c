// A task whose output file lost its name before the end (its folder removed, the file deleted or
// renamed) has written a file nobody finds under the name asked for: it fails, saying so, and
// leaves a renamed file where the user put it.
#include "TranscoderMedia.h"
#include "engine/src/ComponentMakers.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace transcoder_test;
namespace fs = std::filesystem;

namespace {

TEST(LostOutput, ATaskWhoseFileLostItsNameFailsSayingSo) {
    const struct {
        const char* Case;
        std::function<void(const std::string& folder, const std::string& out)> Lose;
        const char* Left; // what is left in the folder afterwards
    } cases[] = {
        {"folder removed", [](const std::string& folder, const std::string&) { fs::remove_all(folder); }, ""},
        {"file deleted", [](const std::string&, const std::string& out) { fs::remove(out); }, ""},
        {"file renamed",
         [](const std::string& folder, const std::string& out) { fs::rename(out, folder + "/moved.mp4"); },
         "moved.mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const std::string folder = TempFolder("lost");
        const std::string out = folder + "/copy.mp4";
        TRecorder recorder;
        auto encoder = ff::MakeEncoder(&recorder);
        const int task = encoder->AddTask(NumberedClip("mp4"), {});
        ASSERT_GE(task, 0) << encoder->LastErrMsg();
        ASSERT_EQ(encoder->SetOutput(task, out, {"", " -c copy"}), 0) << encoder->LastErrMsg();
        c.Lose(folder, out); // the file is made; the task writes it through its descriptor
        ASSERT_TRUE(encoder->StartTask(1)) << encoder->LastErrMsg();
        ASSERT_TRUE(recorder.WaitForEnd());
        const auto ends = recorder.Terminations();
        ASSERT_EQ(ends.size(), 2u);
        EXPECT_TRUE(ends[0].Failed);
        EXPECT_FALSE(ends[0].Completed);
        EXPECT_EQ(ends[0].ErrorText,
                  "The output file \"" + out + "\" was removed or renamed while it was written");
        std::string left;
        if (fs::exists(folder))
            for (const auto& entry : fs::directory_iterator(folder))
                left += entry.path().filename().string();
        EXPECT_EQ(left, c.Left);
    }
}

} // namespace
