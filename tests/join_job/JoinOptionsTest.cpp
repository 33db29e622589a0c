// The output options of a join, byte for byte.
#include "join/JoinOptions.h"
#include "EncodeExample.h"

#include <gtest/gtest.h>

namespace {

// Takes the choices by value, so the change lands on a copy and each case starts from the plain
// example. The plain function pointer accepts only lambdas without a capture.
TEncodeChoices With(TEncodeChoices c, void (*change)(TEncodeChoices&)) {
    change(c);
    return c;
}

TEST(JoinOptionsText, WritesTheChoicesInTheTranscodersOrder) {
    struct TCase {
        const char* Name;
        TEncodeChoices Choices;
        int Processors;
        const char* Expected;
    };
    // With libx264 and 4 processors both -threads and -pix_fmt appear; with 1 processor -threads
    // drops out and -pix_fmt stays; with mpeg4 or libxvid neither is written, even with 4.
    // Channels "0" comes out as -ac 2, while "1" stays 1. Each expected text begins with a space.
    const TCase cases[] = {
        {"the example", ExampleEncodeChoices(), 4,
         " -c:v libx264 -b:v 1200k -r 25 -s 1280x720 -ar 44100 -b:a 128k -c:a libmp3lame -ac 2 -threads 4"
         " -pix_fmt yuv420p"},
        {"channels not set", With(ExampleEncodeChoices(), [](TEncodeChoices& c) { c.Channels = "0"; }), 4,
         " -c:v libx264 -b:v 1200k -r 25 -s 1280x720 -ar 44100 -b:a 128k -c:a libmp3lame -ac 2 -threads 4"
         " -pix_fmt yuv420p"},
        {"one channel", With(ExampleEncodeChoices(), [](TEncodeChoices& c) { c.Channels = "1"; }), 4,
         " -c:v libx264 -b:v 1200k -r 25 -s 1280x720 -ar 44100 -b:a 128k -c:a libmp3lame -ac 1 -threads 4"
         " -pix_fmt yuv420p"},
        {"another codec", With(ExampleEncodeChoices(), [](TEncodeChoices& c) { c.VideoEncoder = "mpeg4"; }),
         4, " -c:v mpeg4 -b:v 1200k -r 25 -s 1280x720 -ar 44100 -b:a 128k -c:a libmp3lame -ac 2"},
        {"one processor", ExampleEncodeChoices(), 1,
         " -c:v libx264 -b:v 1200k -r 25 -s 1280x720 -ar 44100 -b:a 128k -c:a libmp3lame -ac 2 -pix_fmt "
         "yuv420p"},
        {"a chosen size", With(ExampleEncodeChoices(), [](TEncodeChoices& c) { c.FrameSize = "640x360"; }), 2,
         " -c:v libx264 -b:v 1200k -r 25 -s 640x360 -ar 44100 -b:a 128k -c:a libmp3lame -ac 2 -threads 2"
         " -pix_fmt yuv420p"},
        {"64 kbit/s sound",
         With(ExampleEncodeChoices(),
              [](TEncodeChoices& c) {
                  // The bit rate is held as a bare number and gets its k on writing: "64" becomes
                  // -b:a 64k.
                  c.AudioBitRate = "64";
                  c.VideoEncoder = "libxvid";
                  c.SampleRate = "22050";
              }),
         4, " -c:v libxvid -b:v 1200k -r 25 -s 1280x720 -ar 22050 -b:a 64k -c:a libmp3lame -ac 2"},
    };
    // The video is 1280x720 in each case, so the 640x360 case shows that a chosen size wins over
    // it.
    for (const TCase& c : cases)
        EXPECT_EQ(JoinOptionsText(c.Choices, 1280, 720, c.Processors).toStdString(), c.Expected) << c.Name;
}

TEST(FreeJoinName, OffersTheNextFreeNumberAfterAnEarlierJoin) {
    struct TCase {
        const char* Current;
        QStringList Taken; // in the folder, with the extension
        const char* Offered;
    };
    // Digits count as a join number only behind the base name: A_join2 moves on to A_join3, but
    // holiday2024 gets a 2 of its own and becomes holiday20242. A free name is kept even if a
    // numbered one is taken, and a file with another extension takes nothing.
    const TCase cases[] = {
        {"A_join", {}, "A_join"},
        {"A_join", {"A_join.mp4"}, "A_join2"},
        {"A_join", {"A_join.mp4", "A_join2.mp4"}, "A_join3"},
        {"A_join2", {"A_join.mp4", "A_join2.mp4"}, "A_join3"},
        {"A_join", {"A_join.mkv"}, "A_join"},
        {"holiday", {"holiday.mp4"}, "holiday2"},
        {"holiday2024", {"holiday2024.mp4"}, "holiday20242"},
        {"A_join", {"A_join2.mp4"}, "A_join"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Current);
        // Drops the five characters of "/out/" and looks up the rest, so "/out/A_join.mp4" is
        // sought as "A_join.mp4". A path outside that folder counts as free.
        const auto taken = [&](const QString& path) {
            return path.startsWith("/out/") && c.Taken.contains(path.mid(5));
        };
        EXPECT_EQ(FreeJoinName(c.Current, "A_join", "/out/", ".mp4", taken), c.Offered);
    }
}

} // namespace
