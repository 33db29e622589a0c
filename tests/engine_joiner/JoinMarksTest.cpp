// What a joined file carries besides pictures and sound: the first file's tags and sound
// language, a chapter per joined file named after it from its first picture; and a song's cover
// picture is no video.
#include "JoinMedia.h"

#include "src/ComponentMakers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

using namespace join_test;
using transcoder_test::Lines;

namespace {

// The red clip with a title, a recording place and French sound.
std::string TaggedRedClip() {
    return MediaFixture("join_red_tagged.mkv",
                        "-i '" + RedClip() +
                            "' -c copy -metadata title=Trip -metadata "
                            "location=+48.8577+002.2950/ -metadata:s:a:0 language=fra");
}

// The red clip with a second, German sound track and a chapter.
std::string RedClipWithMore() {
    const std::string folder = TempFolder("join_more");
    const std::string chapters = folder + "/chapters.txt";
    std::FILE* file = std::fopen(chapters.c_str(), "w");
    std::fputs(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2000\ntitle=Red\n", file);
    std::fclose(file);
    const std::string clip = MediaFixture(
        "join_red_two_sounds.mkv", "-i '" + RedClip() + "' -f lavfi -i sine=f=660:d=2 -i '" + chapters +
                                       "' -map 0 -map 1 -map_chapters 2 -c:v copy -c:a aac "
                                       "-metadata:s:a:1 language=deu");
    std::filesystem::remove_all(folder);
    return clip;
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

struct TChapter {
    double Start = 0, End = 0;
    std::string Title;
};

std::vector<TChapter> Chapters(const std::string& file) {
    std::vector<TChapter> chapters;
    for (const std::string& line :
         Lines(ProbeText(file, "-show_entries chapter=start_time,end_time:chapter_tags=title"))) {
        TChapter chapter;
        char title[64] = {};
        EXPECT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%63s", &chapter.Start, &chapter.End, title), 3) << line;
        chapter.Title = title;
        chapters.push_back(chapter);
    }
    return chapters;
}

class JoinMarks : public ::testing::TestWithParam<const char*> {
protected:
    std::string folder_ = TempFolder("join_marks");
    void TearDown() override { std::filesystem::remove_all(folder_); }
};

TEST_P(JoinMarks, CarriesTheFirstFilesTagsSoundLanguageAndAChapterPerFile) {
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

    // The blue file's chapter starts at its first picture (blue beside its white box), the last
    // ends with the file.
    const auto pictures = SmallPictures(out);
    const auto firstBlue = std::find_if(pictures.begin(), pictures.end(), [](const TSmallPicture& p) {
        return Near(p.At(2, 12), {0, 0, 255});
    });
    ASSERT_NE(firstBlue, pictures.end());
    const double blueStart = 0.04 * static_cast<double>(firstBlue - pictures.begin());
    const double length = std::stod(ProbeText(out, "-show_entries format=duration"));
    const auto chapters = Chapters(out);
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_EQ(chapters[0].Title, "join_red_tagged");
    EXPECT_NEAR(chapters[0].Start, 0, 0.001);
    EXPECT_NEAR(chapters[0].End, chapters[1].Start, 0.001);
    EXPECT_EQ(chapters[1].Title, "join_blue");
    EXPECT_NEAR(chapters[1].Start, blueStart, 0.04);
    EXPECT_NEAR(chapters[1].End, length, 0.05);
}

// Ended in its third file, a join of 2 s files has chapters only for the files it began to write,
// the last ending where the file ends.
TEST_P(JoinMarks, AJoinEndedEarlyHasChaptersOnlyForWhatItWrote) {
    auto joiner = ff::MakeJoiner();
    for (int i = 0; i < 5; ++i)
        ASSERT_GE(joiner->AddFile(BlueClip(), {}), 0) << joiner->LastErrMsg();
    const std::string out = folder_ + "/ended." + GetParam();
    const auto run = RunJoin(*joiner, out, " -c:v libx264 -r 25 -s 320x240 -c:a aac -t 5");
    ASSERT_EQ(run.Error, "");
    ASSERT_TRUE(run.Task.Completed) << run.Task.ErrorText;
    const double length = std::stod(ProbeText(out, "-show_entries format=duration"));
    ASSERT_NEAR(length, 5, 0.1);
    const auto chapters = Chapters(out);
    ASSERT_EQ(chapters.size(), 3u);
    for (size_t i = 0; i < chapters.size(); ++i) {
        EXPECT_EQ(chapters[i].Title, "join_blue");
        EXPECT_NEAR(chapters[i].Start, 2.0 * static_cast<double>(i), 0.04) << i;
    }
    EXPECT_NEAR(chapters.back().End, length, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Containers, JoinMarks, ::testing::Values("mkv", "mp4", "mov"));

// A join carries one picture and one sound stream of each file: the rest is named in its end text,
// and the job still completes.
TEST(JoinLeftOut, TheStreamsAndChaptersAJoinDoesNotCarryAreNamed) {
    const std::string folder = TempFolder("join_left_out");
    auto joiner = ff::MakeJoiner();
    ASSERT_GE(joiner->AddFile(RedClipWithMore(), {}), 0) << joiner->LastErrMsg();
    ASSERT_GE(joiner->AddFile(BlueClip(), {}), 0) << joiner->LastErrMsg();
    ASSERT_GE(joiner->AddFile(SongWithCover(), {}), 0) << joiner->LastErrMsg();
    const std::string out = folder + "/joined.mkv";
    const auto run = RunJoin(*joiner, out, " -c:v libx264 -r 25 -s 320x240 -c:a aac");
    ASSERT_EQ(run.Error, "");
    ASSERT_TRUE(run.Task.Completed) << run.Task.ErrorText;
    EXPECT_FALSE(run.Task.Failed);
    EXPECT_EQ(run.Task.ErrorText,
              "Left out, as a join carries one picture and one sound stream of each file: "
              "join_red_two_sounds.mkv: sound track (aac, deu); chapters; "
              "join_song_cover.mp3: cover art (mjpeg)");
    std::filesystem::remove_all(folder);
}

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
