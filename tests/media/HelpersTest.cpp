// The text, parsing and volume helpers every window uses, and the program folder.
#include "media/UnitSelvaFunction.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Pins the small conversion helpers with tables of input and expected output: times, counts,
// placeholders, codec strings, frame sizes, slider volume and folder paths. The rows lean towards
// the edges, such as zero, negative numbers, the ends of the integer range and malformed text. The
// helpers need no set-up; the program folder is stored state, and the test that changes it puts it
// back.
TEST(MediaTimeToText, ShowsHoursMinutesSecondsMilliseconds) {
    // The rows fit 5000 microseconds added before the rest below a millisecond is cut: 999,999,999
    // becomes 1,000,004,999, which is 16 minutes, 40 seconds and 4 ms. Zero and kNoMediaTime have
    // fixed texts, zero with a colon before its milliseconds. The largest value has no room for
    // the addition and shows its own 54.775 seconds.
    const struct {
        int64_t Microseconds;
        const char* Expected;
    } rows[] = {
        {0, "00:00:00:000"},
        {kNoMediaTime, "N/A"},
        {1, "00:00:00.005"},
        {4'995'000, "00:00:05.000"},
        {999'999'999, "00:16:40.004"},
        {1'234'567'890, "00:20:34.572"},
        {360'000'000'000, "100:00:00.005"},
        {-1, "00:00:00.004"},
        {3'599'994'999, "00:59:59.999"},
        {3'599'995'000, "01:00:00.000"},
        {std::numeric_limits<int64_t>::max(), "2562047788:00:54.775"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Microseconds);
        EXPECT_EQ(MediaTimeToText(row.Microseconds), row.Expected);
    }
}

TEST(CountToText, GroupsEveryThreeDigitsLeadingGroupToo) {
    // The lowest int64_t has no positive counterpart, so its digits cannot be had by simply
    // negating the count.
    const struct {
        int64_t Count;
        const char* Expected;
    } rows[] = {
        {0, "000"},
        {5, "005"},
        {999, "999"},
        {1000, "001,000"},
        {1234567, "001,234,567"},
        {1'000'000'000, "001,000,000,000"},
        {-1234, "-001,234"},
        {std::numeric_limits<int64_t>::min(), "-009,223,372,036,854,775,808"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Count);
        EXPECT_EQ(CountToText(row.Count), row.Expected);
    }
}

TEST(ReplacePlaceholder, ReplacesEveryOccurrenceUnlessTheValueHoldsIt) {
    // A value that contains its own placeholder would keep a repeated replacement going for ever,
    // so the text stays as it is. In "11%%" the first pass leaves "11%", which holds the mark
    // again, and the second gives "11".
    const struct {
        const char* Text;
        const char* Placeholder;
        const char* Value;
        const char* Expected;
    } rows[] = {
        {"1% of 2%", "1%", "3", "3 of 2%"},
        {"1% of 2%", "2%", "7", "1% of 7"},
        {"1% and 1%", "1%", "x", "x and x"},
        {"1% of 2%", "1%", "a1%b", "1% of 2%"}, // value holds the placeholder: untouched
        {"no mark here", "1%", "3", "no mark here"},
        {"11%%", "1%", "1", "11"}, // a replacement that forms a new occurrence is replaced too
        {"1% items", "1%", "", " items"},
        {"text", "", "v", "text"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(ReplacePlaceholder(row.Text, row.Placeholder, row.Value), row.Expected);
    }
}

TEST(CodecParts, SplitAtTheFirstBar) {
    // Without a bar both parts are the whole text. With several, the later bars stay in the
    // encoder part.
    const struct {
        const char* Codec;
        const char* Display;
        const char* Encoder;
    } rows[] = {
        {"MP3|libmp3lame", "MP3", "libmp3lame"},
        {"libx264", "libx264", "libx264"},
        {"a|b|c", "a", "b|c"},
        {"|x", "", "x"},
        {"", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Codec);
        EXPECT_EQ(CodecDisplayPart(row.Codec), row.Display);
        EXPECT_EQ(CodecEncoderPart(row.Codec), row.Encoder);
    }
}

TEST(ParseFrameSize, ReadsWidthAndHeightAroundTheFirstX) {
    // A part that is no number counts as 0: "1x2x3" splits into "1" and "2x3", giving 1 and 0.
    // Without a small x both are 0.
    const struct {
        const char* Text;
        int Width;
        int Height;
    } rows[] = {
        {"720x576", 720, 576}, {"720", 0, 0},   {"x576", 0, 576}, {"720x", 720, 0},
        {"axb", 0, 0},         {"1x2x3", 1, 0}, {"", 0, 0},       {"720X576", 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Text);
        // No row expects -1, so an output the parser leaves unwritten is noticed.
        int width = -1;
        int height = -1;
        ParseFrameSize(row.Text, width, height);
        EXPECT_EQ(width, row.Width);
        EXPECT_EQ(height, row.Height);
    }
}

TEST(VolumeFromSlider, IsGentleAtTheBottomAndFullAtTheTop) {
    const struct {
        int Position;
        int Volume;
    } rows[] = {{0, 0}, {10, 2}, {64, 35}, {100, 80}, {128, 128}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Position);
        EXPECT_EQ(VolumeFromSlider(row.Position), row.Volume);
    }
    // The samples above fix five points; this loop covers the steps between them, where the volume
    // must not fall or pass 128.
    for (int position = 1; position <= 128; ++position) {
        EXPECT_GE(VolumeFromSlider(position), VolumeFromSlider(position - 1));
        EXPECT_LE(VolumeFromSlider(position), 128);
    }
}

TEST(Folders, ProgramFolderIsTheExecutablesFolderWithOneSlash) {
    const QString computed = ComputeProgramFolder();
    EXPECT_EQ(computed, QCoreApplication::applicationDirPath() + "/");
    EXPECT_EQ(ProgramFolder(), computed);

    SetProgramFolder("/opt/orvia/");
    EXPECT_EQ(ProgramFolder(), "/opt/orvia/");
    // The folder is shared by the whole process, so later tests need the real one back.
    SetProgramFolder(computed);
}

TEST(Folders, HomeFolderEndsInOneSlash) {
    EXPECT_EQ(HomeFolder(), QDir::homePath() + "/");
    EXPECT_FALSE(HomeFolder().endsWith("//"));
}

TEST(Folders, TrailingSlashIsDroppedExceptAtARoot) {
    // The slash stays where it is the root itself, as in "/" and "C:/". Elsewhere repeated slashes
    // go together, so "/a//" gives "/a".
    const struct {
        const char* Folder;
        const char* Expected;
    } rows[] = {
        {"/home/me/", "/home/me"},
        {"/home/me", "/home/me"},
        {"/", "/"},
        {"//", "/"},
        {"/a//", "/a"},
        {"C:/", "C:/"},
        {"C:/x/", "C:/x"},
        {"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Folder);
        EXPECT_EQ(WithoutTrailingSlash(row.Folder), row.Expected);
    }
}

} // namespace
