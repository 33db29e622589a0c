// What a joined file carries besides pictures and sound: the first file's tags and sound
// language; and a song's cover picture is no video.
#include "JoinMedia.h"

#include "src/ComponentMakers.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace join_test;

namespace {

// The red clip with a title, a recording place and French sound.
std::string TaggedRedClip() {
    return MediaFixture("join_red_tagged.mkv",
                        "-i '" + RedClip() +
                            "' -c copy -metadata title=Trip -metadata "
                            "location=+48.8577+002.2950/ -metadata:s:a:0 language=fra");
}

// A song with its cover picture, 2 s.
std::string SongWithCover() {
    return MediaFixture("join_song_cover.mp3",
                        "-f lavfi -i sine=d=2 -f lavfi -i testsrc2=s=64x64:d=0.04 -map 0 "
                        "-map 1 -c:a libmp3lame -c:v mjpeg -disposition:v attached_pic");
}

std::string ProbeText(const std::string& file, const std::string& entries) {
    return CommandOutput("ffprobe -v error " + entries + " -of csv=p=0 '" + file + "' 2>/dev/null");
}

class JoinMarks : public ::testing::TestWithParam<const char*> {
protected:
    std::string folder_ = TempFolder("join_marks");
    void TearDown() override { std::filesystem::remove_all(folder_); }
};

TEST_P(JoinMarks, CarriesTheFirstFilesTagsAndSoundLanguage) {
    auto joiner = ff::MakeJoiner();
    ASSERT_GE(joiner->AddFile(TaggedRedClip(), {}), 0) << joiner->LastErrMsg();
    ASSERT_GE(joiner->AddFile(BlueClip(), {}), 0) << joiner->LastErrMsg();
    const std::string out = folder_ + "/joined." + GetParam();
    const auto run = RunJoin(*joiner, out, " -c:v libx264 -r 25 -s 320x240 -c:a aac");
    ASSERT_EQ(run.Error, "");
    ASSERT_TRUE(run.Task.Completed) << run.Task.ErrorText;
    EXPECT_EQ(run.Task.ErrorText, "");
    EXPECT_EQ(ProbeText(out, "-show_entries format_tags=title"), "Trip\n");
    EXPECT_EQ(ProbeText(out, "-select_streams a:0 -show_entries stream_tags=language"), "fra\n");
}

INSTANTIATE_TEST_SUITE_P(Containers, JoinMarks, ::testing::Values("mkv", "mp4", "mov"));

TEST(JoinCoverArt, ASongsCoverPictureIsNotItsVideo) {
    const std::string folder = TempFolder("join_cover");
    auto joiner = ff::MakeJoiner();
    ASSERT_GE(joiner->AddFile(SongWithCover(), {}), 0) << joiner->LastErrMsg();
    ASSERT_GE(joiner->AddFile(RedClip(), {}), 0) << joiner->LastErrMsg();
    ASSERT_TRUE(joiner->SetPadColor("violet"));
    const std::string out = folder + "/joined.mp4";
    const auto run = RunJoin(*joiner, out, " -c:v libx264 -r 25 -s 320x240 -c:a aac");
    ASSERT_EQ(run.Error, "");
    ASSERT_TRUE(run.Task.Completed) << run.Task.ErrorText;
    const auto pictures = SmallPictures(out);
    ASSERT_GE(pictures.size(), 90u);
    // The song's two seconds are bars of the pad colour, not its cover; the clip follows.
    EXPECT_TRUE(Near(pictures[25].At(16, 12), {238, 130, 238}));
    EXPECT_TRUE(Near(pictures[75].At(2, 2), {255, 0, 0}));
    std::filesystem::remove_all(folder);
}

} // namespace
