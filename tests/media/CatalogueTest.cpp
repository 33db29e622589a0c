// The output media tables and the rules that fill in "Auto" values.
#include "media/UnitSelvaFunction.h"

#include <gtest/gtest.h>

namespace {

// Compares the format table field by field and in order, so reordering, adding or dropping a
// format fails here even when the remaining entries are right.
TEST(OutputFormats, AreTheSevenFormatsInListOrder) {
    const QList<TOutputFormat> expected = {
        {"avi", ".avi", "AVI - AVI Movie", "libxvid", "libmp3lame"},
        {"flv", ".flv", "FLV - Flash Video", "libx264", "libmp3lame"},
        {"mkv", ".mkv", "MKV - MKV Video", "libx264", "libmp3lame"},
        {"mov", ".mov", "MOV - QuickTime", "libx264", "libmp3lame"},
        {"mp4", ".mp4", "MP4 - MP4 Video", "libx264", "libmp3lame"},
        {"mpg", ".mpeg", "MPG - MPEG Movie", "mpeg1video", "ac3"},
        {"wmv", ".wmv", "WMV - Windows Media Video", "wmv2", "libmp3lame"},
    };
    // ASSERT rather than EXPECT: with a shorter table the loop below would index past its end, so
    // the test has to stop here.
    ASSERT_EQ(OutputFormats().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const TOutputFormat& got = OutputFormats()[i];
        // Adds the format's key to any failure message inside the loop; without it a mismatch
        // would not say which row it came from.
        SCOPED_TRACE(expected[i].Key.toStdString());
        EXPECT_EQ(got.Key, expected[i].Key);
        EXPECT_EQ(got.Extension, expected[i].Extension);
        EXPECT_EQ(got.DisplayName, expected[i].DisplayName);
        EXPECT_EQ(got.DefaultVideoEncoder, expected[i].DefaultVideoEncoder);
        EXPECT_EQ(got.DefaultAudioEncoder, expected[i].DefaultAudioEncoder);
    }
}

// Flattens a codec map into "display|encoder" strings, so one list comparison covers both names,
// the order and the count. The codec resolvers checked further down return the same joined form.
QStringList Pairs(const QList<TCodecName>& map) {
    QStringList pairs;
    for (const TCodecName& codec : map)
        pairs << codec.DisplayName + "|" + codec.EncoderName;
    return pairs;
}

TEST(CodecMaps, PairDisplayNamesWithEncoders) {
    EXPECT_EQ(Pairs(VideoCodecMap()),
              QStringList({"H.264|libx264", "XviD|libxvid", "MPEG4|mpeg4", "Sorenson H.263|flv",
                           "Media Video 7|wmv1", "Media Video 8|wmv2", "MPEG-1 video|mpeg1video",
                           "MPEG-2 video|mpeg2video"}));
    EXPECT_EQ(Pairs(AudioCodecMap()), QStringList({"AC3|ac3", "MP3|libmp3lame"}));
}

// Checks which codec display names go with a format key. List equality depends on order, and the
// offered order is not that of the codec map: avi expects MPEG4 before XviD, while the map has
// XviD first. An unknown or empty key must give empty lists, not a default.
TEST(CodecsOffered, FollowTheFormatKey) {
    struct Row {
        QString Key;
        QStringList Video;
        QStringList Audio;
    };
    const Row rows[] = {
        {"avi", {"H.264", "MPEG4", "XviD"}, {"AC3", "MP3"}},
        {"flv", {"H.264", "Sorenson H.263"}, {"MP3"}},
        {"mkv", {"H.264", "XviD"}, {"MP3"}},
        {"mov", {"H.264", "MPEG4", "XviD"}, {"MP3"}},
        {"mp4", {"H.264", "MPEG4", "XviD"}, {"MP3"}},
        {"mpg", {"MPEG-1 video", "MPEG-2 video"}, {"AC3"}},
        {"wmv", {"Media Video 7", "Media Video 8"}, {"MP3"}},
        {"MP4", {}, {}}, // keys compare with letter case
        {"", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Key.toStdString());
        EXPECT_EQ(VideoCodecsOffered(row.Key), row.Video);
        EXPECT_EQ(AudioCodecsOffered(row.Key), row.Audio);
    }
}

TEST(ValueLists, HoldTheOfferedValues) {
    QStringList bitRates;
    // Builds the expected list from its rule: 200 to 3000 in steps of 100, which is (3000 - 200) /
    // 100 + 1 = 29 entries.
    for (int rate = 200; rate <= 3000; rate += 100)
        bitRates << QString::number(rate);
    EXPECT_EQ(VideoBitRates(), bitRates);
    // The literal count and end values check the list independently of the loop above, so a slip
    // in the loop's bounds cannot go unnoticed.
    EXPECT_EQ(VideoBitRates().size(), 29);
    EXPECT_EQ(VideoBitRates().first(), "200");
    EXPECT_EQ(VideoBitRates().last(), "3000");
    EXPECT_EQ(FrameRates(), QStringList({"10", "12", "15", "20", "25", "30"}));
    // Sizes run by ascending width, then by ascending height within a width, as in 480x272,
    // 480x320, 480x360. A new size has to go in at its sorted place here as well.
    EXPECT_EQ(FrameSizes(),
              QStringList({"320x240", "352x288", "400x240", "400x300", "480x272",  "480x320", "480x360",
                           "512x288", "512x384", "576x432", "640x360", "640x480",  "720x480", "720x576",
                           "800x480", "800x600", "960x540", "960x640", "1024x768", "1280x720"}));
    EXPECT_EQ(AudioBitRates(), QStringList({"16", "32", "48", "64", "96", "128", "160", "192", "320"}));
    EXPECT_EQ(SampleRates(), QStringList({"8000", "11025", "22050", "44100"}));
    // Both automatic values are also entries of the lists checked just above, so a change to
    // either list should keep 64 and 44100 in it.
    EXPECT_EQ(AutoAudioBitRate(), "64");
    EXPECT_EQ(AutoSampleRate(), "44100");
}

// The lookup takes the full display name, not the key: "mp4" finds nothing although it is a valid
// key. Unknown and empty names give an empty string, and the extension can differ from the key, as
// ".mpeg" does for mpg.
TEST(FormatExtension, LooksUpTheDisplayName) {
    EXPECT_EQ(FormatExtension("MPG - MPEG Movie"), ".mpeg");
    EXPECT_EQ(FormatExtension("MP4 - MP4 Video"), ".mp4");
    EXPECT_EQ(FormatExtension("mp4"), "");
    EXPECT_EQ(FormatExtension("Ogg - Theora"), "");
    EXPECT_EQ(FormatExtension(""), "");
}

// A codec name found in the map wins; anything else, be it "Auto", a translated word, an empty
// string or a name in the wrong case, falls back to the format's default encoder, paired with its
// display name. For avi the default libxvid comes back as "XviD|libxvid". An unknown format has no
// default, so the result is empty.
TEST(ResolveCodec, PrefersTheNamedCodecElseTheFormatDefault) {
    struct Row {
        QString Format;
        QString Codec;
        QString Video;
        QString Audio;
    };
    // The same Codec text goes to both resolvers. "Sorenson H.263" is a video name only, so in the
    // first row the audio side finds no match and falls back to the flv default, MP3.
    const Row rows[] = {
        {"FLV - Flash Video", "Sorenson H.263", "Sorenson H.263|flv", "MP3|libmp3lame"},
        {"FLV - Flash Video", "Auto", "H.264|libx264", "MP3|libmp3lame"},
        {"MP4 - MP4 Video", "Auto", "H.264|libx264", "MP3|libmp3lame"},
        {"MP4 - MP4 Video", "", "H.264|libx264", "MP3|libmp3lame"},
        {"AVI - AVI Movie", "Auto", "XviD|libxvid", "MP3|libmp3lame"},
        {"AVI - AVI Movie", "h.264", "XviD|libxvid", "MP3|libmp3lame"}, // exact case only
        {"MPG - MPEG Movie", "Auto", "MPEG-1 video|mpeg1video", "AC3|ac3"},
        {"WMV - Windows Media Video", "自动", "Media Video 8|wmv2", "MP3|libmp3lame"},
        {"Ogg - Theora", "Auto", "", ""},
        {"", "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.Format + " / " + row.Codec).toStdString());
        EXPECT_EQ(ResolveVideoCodec(row.Format, row.Codec), row.Video);
        EXPECT_EQ(ResolveAudioCodec(row.Format, row.Codec), row.Audio);
    }
    // A codec of the map is found whatever the format.
    EXPECT_EQ(ResolveVideoCodec("Ogg - Theora", "MPEG4"), "MPEG4|mpeg4");
    // AC3 is not among the codecs offered for mp4, yet it resolves: resolving does not check a
    // codec against the format's offered list.
    EXPECT_EQ(ResolveAudioCodec("MP4 - MP4 Video", "AC3"), "AC3|ac3");
}

// The estimate is width x height x frame rate divided by a number that depends on the codec,
// rounded, then capped and returned as decimal text. The codec is passed in the "display|encoder"
// form that the resolvers return.
TEST(AutoVideoBitRate, EstimatesFromPixelRateWithCaps) {
    struct Row {
        int Width;
        int Height;
        int FrameRate;
        QString Codec;
        QString Expected;
    };
    // The generic divisor works out as 5250: 640 x 480 x 25 = 7680000, and 7680000 / 5250 =
    // 1462.9, giving 1463. The 25x21 rows are chosen to land on exact halves with it: 25 x 21 x 5
    // = 2625, and 2625 / 5250 = 0.5, which rounds to 0. Rounding halves upwards would give 1 there
    // and 3 in the 25 fps row.
    const Row rows[] = {
        {640, 480, 25, "H.264|libx264", "947"},
        {320, 240, 30, "XviD|libxvid", "398"},
        {320, 240, 60, "Sorenson H.263|flv", "1000"}, // 1262 capped at 1000
        {321, 240, 60, "Sorenson H.263|flv", "1266"}, // above 320 x 240 the cap is 3000
        {1920, 1080, 30, "H.264|libx264", "3000"},
        {640, 480, 25, "MPEG4|mpeg4", "1710"},
        {640, 480, 25, "Media Video 7|wmv1", "1463"},
        {640, 480, 25, "Media Video 8|wmv2", "1463"},
        {640, 480, 25, "MPEG-2 video|mpeg2video", "1463"},
        {640, 480, 25, "", "1463"}, // outside the map: the generic divisor
        // Exact halves go to the even neighbour: 0.5, 1.5, 2.5.
        {25, 21, 5, "MPEG-1 video|mpeg1video", "0"},
        {25, 21, 15, "MPEG-1 video|mpeg1video", "2"},
        {25, 21, 25, "MPEG-1 video|mpeg1video", "2"},
        {0, 0, 25, "H.264|libx264", "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QString("%1x%2@%3 %4")
                         .arg(row.Width)
                         .arg(row.Height)
                         .arg(row.FrameRate)
                         .arg(row.Codec)
                         .toStdString());
        EXPECT_EQ(AutoVideoBitRate(row.Width, row.Height, row.FrameRate, row.Codec), row.Expected);
    }
}

} // namespace
