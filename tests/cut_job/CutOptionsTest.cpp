// The texts of a cut job without a window: seconds, option texts, output names, frame rate and
// the overall percentage.
#include "cut/CutOptions.h"
#include "EncodeExample.h"

#include <QSet>
#include <gtest/gtest.h>

#include <ostream>

// Checks the helpers that turn a cut job into text and numbers, without a window or a transcoder.
// Most tests run a table of inputs and expected results through one helper and name the failing
// row. Times are whole microseconds, and for a source read by position the same fields hold byte
// offsets. The option tests build their choices with Recode and FastCut, vary them through With,
// and compare the input and output option texts separately, because a clip's start may be split
// between the two. PrintTo makes a failed comparison show a QString as readable text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Microseconds in one second, the unit of the times in the progress table.
constexpr int64_t kSecond = 1000000;

TEST(SecondsText, WholeMicrosecondsAsPlainDecimals) {
    const std::pair<int64_t, const char*> cases[] = {
        {14500000, "14.5"},   {3000000, "3"},
        {40000, "0.04"},      {0, "0"},
        {1, "0.000001"},      {123456789, "123.456789"},
        {10000000, "10"},     {2500000, "2.5"},
        {-2500000, "-2.5"},   {86400000000, "86400"},
        {999999, "0.999999"},
    };
    for (const auto& [micros, text] : cases)
        EXPECT_EQ(cut::SecondsText(micros), text) << micros;
}

// The re-encoding choices of the worked example: H.264 and MP3 into MP4, source size kept.
TCutChoices Recode() {
    TCutChoices c;
    // Assigning through the base reference replaces only the encoding part; what TCutChoices adds
    // keeps its defaults until the lines below set it.
    static_cast<TEncodeChoices&>(c) = ExampleEncodeChoices();
    c.StreamCopy = false;
    c.Extension = ".mp4";
    return c;
}

// Everything but StreamCopy keeps its default, so ExactStart is off here and the exact rows have
// to switch it on.
TCutChoices FastCut() {
    TCutChoices c;
    c.StreamCopy = true;
    return c;
}

// One row: the clip as start, end and known key frame in microseconds, then the choices, the
// processor count and the two expected texts. A key frame of 0 means that none is known. Each
// option begins with a blank, so the expected texts do as well.
struct TOptionCase {
    const char* Name;
    cut::TClipRange Clip;
    TCutChoices Choices;
    int Processors;
    const char* Input;
    const char* Output;
};

// Takes the choices by value, so a row changes its own copy. The change is a plain function
// pointer, which only a lambda without captures converts to.
TCutChoices With(TCutChoices c, void (*change)(TCutChoices&)) {
    change(c);
    return c;
}

TEST(CutOptionTexts, TimedSourceTable) {
    // Start 10.5 s, end 25 s, key frame 8 s. The length is 25 - 10.5 = 14.5. A fast cut seeks the
    // input straight to 10.5, while re-encoding seeks it to the key frame at 8 and skips the other
    // 2.5 s on the output side; the two seeks must add up to the start.
    const cut::TClipRange example{10500000, 25000000, 8000000};
    // The second seek depends on whether a key frame is known, not on the distance to it: a key
    // frame exactly at the start still writes "-ss 0", while a key frame of 0 writes no output
    // seek and the input goes to the start itself.
    const TOptionCase cases[] = {
        {"fast cut of the example clip", example, FastCut(), 4, " -ss 10.5", " -c copy -t 14.5"},
        {"exact fast cut", example, With(FastCut(), [](TCutChoices& c) { c.ExactStart = true; }), 4,
         " -ss 10.5", " -c copy -t 14.5 -exact_start 1"},
        {"re-encoding of the example clip on four processors", example, Recode(), 4, " -ss 8",
         " -c:v libx264 -b:v 1200k -r 25 -ar 44100 -b:a 128k -c:a libmp3lame -ac 2 -threads 4 -pix_fmt "
         "yuv420p "
         "-ss 2.5 -t 14.5"},
        {"fast cut ignores a known key frame",
         {5000000, 6000000, 4000000},
         FastCut(),
         4,
         " -ss 5",
         " -c copy -t 1"},
        {"clip at 0",
         {0, 3000000, 0},
         Recode(),
         4,
         " -ss 0",
         " -c:v libx264 -b:v 1200k -r 25 -ar 44100 -b:a 128k -c:a libmp3lame -ac 2 -threads 4 -pix_fmt "
         "yuv420p "
         "-t 3"},
        {"key frame exactly at the start",
         {5000000, 5040000, 5000000},
         Recode(),
         4,
         " -ss 5",
         " -c:v libx264 -b:v 1200k -r 25 -ar 44100 -b:a 128k -c:a libmp3lame -ac 2 -threads 4 -pix_fmt "
         "yuv420p "
         "-ss 0 -t 0.04"},
        {"no key frame found",
         {7000000, 9000000, 0},
         Recode(),
         4,
         " -ss 7",
         " -c:v libx264 -b:v 1200k -r 25 -ar 44100 -b:a 128k -c:a libmp3lame -ac 2 -threads 4 -pix_fmt "
         "yuv420p "
         "-t 2"},
        {"channels not set", example, With(Recode(), [](TCutChoices& c) { c.Channels = "0"; }), 4, " -ss 8",
         " -c:v libx264 -b:v 1200k -r 25 -ar 44100 -b:a 128k -c:a libmp3lame -threads 4 -pix_fmt yuv420p "
         "-ss 2.5 -t 14.5"},
        {"one channel", example, With(Recode(), [](TCutChoices& c) { c.Channels = "1"; }), 4, " -ss 8",
         " -c:v libx264 -b:v 1200k -r 25 -ar 44100 -b:a 128k -c:a libmp3lame -ac 1 -threads 4 -pix_fmt "
         "yuv420p "
         "-ss 2.5 -t 14.5"},
        {"another frame size", example, With(Recode(), [](TCutChoices& c) { c.FrameSize = "640x360"; }), 4,
         " -ss 8",
         " -c:v libx264 -b:v 1200k -r 25 -s 640x360 -ar 44100 -b:a 128k -c:a libmp3lame -ac 2 -threads 4 "
         "-pix_fmt yuv420p -ss 2.5 -t 14.5"},
        {"another video encoder", example,
         With(Recode(),
              [](TCutChoices& c) {
                  // Leaving libx264 drops both -threads and -pix_fmt from the expected text. The
                  // LIBX264 row loses them too, so the comparison is case sensitive. With one
                  // processor only -threads goes and -pix_fmt stays.
                  c.VideoEncoder = "mpeg4";
                  c.AudioEncoder = "aac";
              }),
         4, " -ss 8", " -c:v mpeg4 -b:v 1200k -r 25 -ar 44100 -b:a 128k -c:a aac -ac 2 -ss 2.5 -t 14.5"},
        {"encoder names compare exactly", example,
         With(Recode(), [](TCutChoices& c) { c.VideoEncoder = "LIBX264"; }), 4, " -ss 8",
         " -c:v LIBX264 -b:v 1200k -r 25 -ar 44100 -b:a 128k -c:a libmp3lame -ac 2 -ss 2.5 -t 14.5"},
        {"one processor", example, Recode(), 1, " -ss 8",
         " -c:v libx264 -b:v 1200k -r 25 -ar 44100 -b:a 128k -c:a libmp3lame -ac 2 -pix_fmt yuv420p -ss 2.5 "
         "-t 14.5"},
    };
    for (const TOptionCase& c : cases) {
        // The input text depends on StreamCopy as well as on the clip: the same example clip seeks
        // to 10.5 when copied and to 8 when re-encoded. The last argument is false for a source
        // measured in time.
        EXPECT_EQ(cut::InputOptionsText(c.Clip, c.Choices.StreamCopy, false), c.Input) << c.Name;
        EXPECT_EQ(cut::OutputOptionsText(c.Clip, c.Choices, c.Processors, false), c.Output) << c.Name;
    }
}

// The clip's numbers are byte offsets here and go into the text unchanged, not divided into
// seconds. As the input is already limited to the range, the output needs neither -ss nor -t.
TEST(CutOptionTexts, ByteOffsetSourceIsReadByItsByteRange) {
    const cut::TClipRange clip{1000000, 3500000, 0};
    EXPECT_EQ(cut::InputOptionsText(clip, true, true), " -start_byte 1000000 -end_byte 3500000");
    EXPECT_EQ(cut::InputOptionsText(clip, false, true), " -start_byte 1000000 -end_byte 3500000");
    EXPECT_EQ(cut::OutputOptionsText(clip, FastCut(), 4, true), " -c copy");
    // Read by position, the clip has no start time to meet exactly.
    EXPECT_EQ(
        cut::OutputOptionsText(clip, With(FastCut(), [](TCutChoices& c) { c.ExactStart = true; }), 4, true),
        " -c copy");
    // The key frame at 900000 must have no effect on a source read by position: no output seek
    // appears, and the encoding options stay as they are for a timed source.
    EXPECT_EQ(cut::OutputOptionsText({1000000, 3500000, 900000}, Recode(), 2, true),
              " -c:v libx264 -b:v 1200k -r 25 -ar 44100 -b:a 128k -c:a libmp3lame -ac 2 -threads 2 -pix_fmt "
              "yuv420p");
}

// Three digits are a minimum width, not a limit: 1234 must come out whole, or a long series would
// repeat earlier names.
TEST(OutputNames, ThreeDigits) {
    const std::pair<int, const char*> cases[] = {{1, "001"}, {12, "012"}, {123, "123"}, {1234, "1234"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(cut::ThreeDigits(n), text);
}

// The last dot of the file name divides it, so x.tar.gz gives x.tar and .gz. A dot in a folder
// name does not count, and a leading dot belongs to the base name. The extension keeps its dot and
// its case.
TEST(OutputNames, BaseNameAndExtension) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/v/trip.mp4", "trip", ".mp4"}, {"/v/a.b.mp4", "a.b", ".mp4"}, {"/v/trip", "trip", ""},
        {"/my.dir/clip", "clip", ""},    {"/v/.hidden", ".hidden", ""}, {"/v/x.tar.gz", "x.tar", ".gz"},
        {"trip.MKV", "trip", ".MKV"},
    };
    for (const auto& [path, base, extension] : cases) {
        EXPECT_EQ(SourceBaseName(path), base) << path;
        EXPECT_EQ(SourceExtension(path), extension) << path;
    }
}

TEST(OutputNames, FirstFreeNumberIsTaken) {
    QSet<QString> taken{"/out/trip_clip001.mp4", "/out/trip_clip002.mp4", "/out/trip_clip004.mp4"};
    auto isTaken = [&](const QString& path) { return taken.contains(path); };
    // The numbers are tried upwards from 001, and the first free one wins: 001 and 002 are taken,
    // so the gap at 003 is used although 004 exists.
    EXPECT_EQ(cut::MakeOutputName("/out/", "/v/trip.mp4", "_clip", ".mp4", isTaken), "/out/trip_clip003.mp4");
    // The whole path is tested, extension included, so the taken .mp4 names do not block 001 for
    // .avi.
    EXPECT_EQ(cut::MakeOutputName("/out/", "/v/trip.mp4", "_clip", ".avi", isTaken), "/out/trip_clip001.avi");
    EXPECT_EQ(cut::MakeOutputName("/out/", "/v/a.b.mp4", "_part", ".mp4", isTaken), "/out/a.b_part001.mp4");
    EXPECT_EQ(cut::MakeOutputName("/out/", "/v/trip", "_clip", "", isTaken), "/out/trip_clip001");
}

// Exact halves go to the even neighbour: 25/2 = 12.5 gives 12, but 27/2 = 13.5 gives 14. A zero
// denominator must give 0 instead of dividing.
TEST(SourceFacts, FrameRateRoundsHalvesToEven) {
    const std::tuple<int, int, int> cases[] = {{25, 1, 25}, {30000, 1001, 30}, {24000, 1001, 24},
                                               {25, 2, 12}, {27, 2, 14},       {51, 2, 26},
                                               {0, 1, 0},   {25, 0, 0},        {1, 3, 0}};
    for (const auto& [num, den, rate] : cases)
        EXPECT_EQ(cut::RoundedFrameRate(num, den), rate) << num << "/" << den;
}

// Each finished task counts 100 and the current one its own truncated percentage; the sum is
// divided by the number of tasks and rounded, halves to even. Task 1 of 3 at half way is (100 +
// 50) / 3 = 50. The clip's share stops at 100, otherwise 20 s written of 10 s in the last of three
// tasks would give 133.
TEST(RunProgress, OverallPercentTable) {
    struct TCase {
        // Task counts from 0. Written and Total may be in any unit as long as both use the same
        // one.
        int Task, Count;
        int64_t Written, Total;
        int Percent;
    };
    const TCase cases[] = {
        {1, 3, 6 * kSecond, 12 * kSecond, 50}, // the worked example: Round(150 / 3)
        {0, 1, 6 * kSecond, 12 * kSecond, 50},
        {0, 2, 5 * kSecond, 10 * kSecond, 25},
        {0, 2, 3 * kSecond, 0, 50}, // no length given: the task counts as done
        {0, 2, 3 * kSecond, -1, 50},
        {0, 4, 10, 100, 2},                      // 10 / 4 = 2.5 rounds to 2
        {0, 4, 30, 100, 8},                      // 30 / 4 = 7.5 rounds to 8
        {0, 1, 999, 1000, 99},                   // the clip share truncates: 99.9 gives 99
        {2, 3, 20 * kSecond, 10 * kSecond, 100}, // written past the length
        {0, 1, 0, 10 * kSecond, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(cut::OverallPercent(c.Task, c.Count, c.Written, c.Total), c.Percent)
            << c.Task << " of " << c.Count << ": " << c.Written << " of " << c.Total;
}

// The count depends on the machine, so only its lower bound can be checked. A 0 would be no usable
// value for the -threads option.
TEST(RunProgress, ProcessorCountIsAtLeastOne) {
    EXPECT_GE(cut::ProcessorCount(), 1);
}

} // namespace
