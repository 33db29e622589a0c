// The option language on its own: every row of the table, the value forms, and the refusals.
#include "engine/src/base/TaskOptions.h"

#include <cctype>
#include <gtest/gtest.h>

using namespace ff;

namespace {

// Test names from a text: its letters and digits, with the row number to keep them apart.
std::string RowName(const std::string& text, size_t index) {
    std::string name;
    // GoogleTest accepts only letters, digits and underscores in a parameterized test's name, so
    // the dashes, blanks, colons and dots of the option texts are dropped. The cast matters
    // because std::isalnum is undefined for negative char values.
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    // Names must also be unique and not empty: the refusals of " -r 0" and " -t 0" both reduce to
    // "0" and become "0_3" and "0_9", and the empty option text still yields "_9".
    return name + "_" + std::to_string(index);
}

// The check is a plain function pointer, so the lambdas in the table must not capture anything.
struct OutputCase {
    const char* text;
    void (*check)(const TOutputSettings&);
};
// GoogleTest finds this by argument-dependent lookup and uses it to describe the row. The quotes
// make leading blanks and the empty text visible.
void PrintTo(const OutputCase& row, std::ostream* os) {
    *os << '"' << row.text << '"';
}

const OutputCase kOutputCases[] = {
    {" -c copy -t 14.5",
     [](const TOutputSettings& s) {
         EXPECT_EQ(s.VideoCodec, "copy");
         // A bare -c sets both codecs, while -c:v and -c:a set one each.
         EXPECT_EQ(s.AudioCodec, "copy");
         // Times are whole microseconds: 14.5 s is 14.5 * 1000000.
         EXPECT_EQ(s.Duration, 14500000);
     }},
    {" -c:v libx264 -b:v 1200k -r 25 -ar 44100 -b:a 128k -c:a libmp3lame -ac 2 -threads 4 -pix_fmt yuv420p "
     "-ss 2.5 -t 14.5",
     [](const TOutputSettings& s) {
         EXPECT_EQ(s.VideoCodec, "libx264");
         // The suffix k is decimal: 1200 * 1000, not 1200 * 1024.
         EXPECT_EQ(s.VideoBitRate, 1200000);
         EXPECT_EQ(s.FrameRate.num, 25);
         EXPECT_EQ(s.FrameRate.den, 1);
         EXPECT_EQ(s.SampleRate, 44100);
         EXPECT_EQ(s.AudioBitRate, 128000);
         EXPECT_EQ(s.AudioCodec, "libmp3lame");
         EXPECT_EQ(s.Channels, 2);
         // Threads stays text because the option also takes the word "auto".
         EXPECT_EQ(s.Threads, "4");
         EXPECT_EQ(s.PixelFormat, AV_PIX_FMT_YUV420P);
         EXPECT_EQ(s.StartTime, 2500000);
         EXPECT_EQ(s.Duration, 14500000);
     }},
    {" -s 1280x720 -r 30000/1001",
     [](const TOutputSettings& s) {
         EXPECT_EQ(s.Width, 1280);
         EXPECT_EQ(s.Height, 720);
         // The rate stays a fraction, since 30000/1001 has no exact decimal form.
         EXPECT_EQ(s.FrameRate.num, 30000);
         EXPECT_EQ(s.FrameRate.den, 1001);
     }},
    {" -t 00:01:02.500 -ss 0:05",
     [](const TOutputSettings& s) {
         // 1 * 60 + 2.5 = 62.5 s. The next check covers the form without hours, where 0:05 means
         // minutes and seconds.
         EXPECT_EQ(s.Duration, 62500000);
         EXPECT_EQ(s.StartTime, 5000000);
     }},
    {" -ss 0.04 -t 3",
     [](const TOutputSettings& s) {
         EXPECT_EQ(s.StartTime, 40000);
         EXPECT_EQ(s.Duration, 3000000);
     }},
    {" -vn -c:a ac3 -b:a 1.5M",
     [](const TOutputSettings& s) {
         EXPECT_TRUE(s.NoVideo);
         EXPECT_FALSE(s.NoAudio);
         EXPECT_EQ(s.AudioBitRate, 1500000);
     }},
    {" -an -threads auto -f avi",
     [](const TOutputSettings& s) {
         EXPECT_TRUE(s.NoAudio);
         EXPECT_EQ(s.Threads, "auto");
         EXPECT_EQ(s.Format, "avi");
     }},
    {" -c copy -t 14.5 -exact_start 1",
     [](const TOutputSettings& s) {
         EXPECT_TRUE(s.ExactStart);
         EXPECT_EQ(s.Duration, 14500000);
     }},
    {" -exact_start 0", [](const TOutputSettings& s) { EXPECT_FALSE(s.ExactStart); }},
    {"",
     [](const TOutputSettings& s) {
         EXPECT_EQ(s.VideoCodec, "");
         // Without -t the length is the marker kNoLength. A written zero is no substitute for it:
         // " -t 0" is among the refusals.
         EXPECT_EQ(s.Duration, kNoLength);
         EXPECT_EQ(s.StartTime, 0);
         EXPECT_FALSE(s.ExactStart);
     }},
};

class OutputOptionRows : public testing::TestWithParam<OutputCase> {};

TEST_P(OutputOptionRows, ParseIntoTheirFields) {
    TOutputSettings settings;
    std::string error;
    // Stops here on a refusal, so the row's check never runs on settings that were not fully
    // parsed.
    ASSERT_TRUE(ParseOutputOptions(GetParam().text, settings, error)) << error;
    GetParam().check(settings);
}

INSTANTIATE_TEST_SUITE_P(Table, OutputOptionRows, testing::ValuesIn(kOutputCases),
                         [](const auto& info) { return RowName(info.param.text, info.index); });

struct RefusalCase {
    const char* text;
    // True sends the text to ParseInputOptions, false to ParseOutputOptions.
    bool input;
    const char* named; // the option or value the message must name
};
void PrintTo(const RefusalCase& row, std::ostream* os) {
    *os << '"' << row.text << '"';
}

// The rows cover unknown options, missing values, malformed or out-of-range values, a word without
// an option and an unclosed quote. In " -ar -44100" the dash does not make the value an option:
// the message must name -44100. " -c copy" is refused only as input text; the output table accepts
// it.
const RefusalCase kRefusals[] = {
    {" -foo 1", false, "-foo"},
    {" -c:v", false, "-c:v"},
    {" -b:v fast", false, "fast"},
    {" -r 0", false, "0"},
    {" -r abc", false, "abc"},
    {" -s 640", false, "640"},
    {" -ar -44100", false, "-44100"},
    {" -ac two", false, "two"},
    {" -pix_fmt yuv999", false, "yuv999"},
    {" -t 0", false, "0"},
    {" -t -3", false, "-3"},
    {" -ss 1:xx", false, "1:xx"},
    {" -threads many", false, "many"},
    {" -exact_start 2", false, "2"},
    {" -exact_start yes", false, "yes"},
    {" libx264", false, "libx264"},
    {" -c:v \"lib x264", false, "quote"},
    {" -ss abc", true, "abc"},
    {" -c copy", true, "-c"},
    {" -t", true, "-t"},
};

class OptionRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(OptionRefusals, NameWhatIsWrong) {
    std::string error;
    bool ok;
    if (GetParam().input) {
        TInputSettings settings;
        ok = ParseInputOptions(GetParam().text, settings, error);
    } else {
        TOutputSettings settings;
        ok = ParseOutputOptions(GetParam().text, settings, error);
    }
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(GetParam().named), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Table, OptionRefusals, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return RowName(info.param.named, info.index); });

TEST(InputOptions, SeekFormatAndLength) {
    TInputSettings settings;
    std::string error;
    ASSERT_TRUE(ParseInputOptions(" -ss 10.5", settings, error)) << error;
    EXPECT_EQ(settings.SeekTime, 10500000);
    // The same settings object is parsed into again, so the new seek must replace the 10.5 s left
    // by the first call. This text also has no leading blank.
    ASSERT_TRUE(ParseInputOptions("-f ffjoin -ss 00:00:08 -t 2", settings, error)) << error;
    EXPECT_EQ(settings.Format, "ffjoin");
    EXPECT_EQ(settings.SeekTime, 8000000);
    EXPECT_EQ(settings.Duration, 2000000);
}

TEST(OptionText, QuotesKeepBlanksInsideOneWord) {
    std::vector<std::string> words;
    std::string error;
    ASSERT_TRUE(SplitOptionText("  -f 'my format' -t \"1.5\"  ", words, error));
    // The quotes themselves are removed, either kind works, and the outer blanks produce no empty
    // words.
    EXPECT_EQ(words, (std::vector<std::string>{"-f", "my format", "-t", "1.5"}));
}

TEST(TimeText, SecondsAndClockFormsAreExact) {
    int64_t us = 0;
    ASSERT_TRUE(ParseTimeText("14.5", us));
    EXPECT_EQ(us, 14500000);
    ASSERT_TRUE(ParseTimeText("01:02:03.250", us));
    // 1 * 3600 + 2 * 60 + 3.25 = 3723.25 s.
    EXPECT_EQ(us, 3723250000);
    // One microsecond is the smallest step the result can hold, and it must not be rounded away to
    // 0.
    ASSERT_TRUE(ParseTimeText("0.000001", us));
    EXPECT_EQ(us, 1);
    EXPECT_FALSE(ParseTimeText("", us));
    EXPECT_FALSE(ParseTimeText("-1", us));
}

} // namespace
