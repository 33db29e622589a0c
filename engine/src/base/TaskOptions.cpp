/*
 * Turns option text such as "-ss 10 -t 5" into input or output settings. SplitOptionText cuts the
 * text into words, ParseWithTable looks each name up in a table of rows, ParseValue checks and
 * converts the word after it according to the row's kind, and the row's Store function writes the
 * result into the settings. Work is done on a fresh settings object that is copied to the caller
 * only when everything was accepted, so a failed parse changes nothing but the error text. A new
 * option normally needs just a new table row.
 */
#include "TaskOptions.h"

#include "PictureLimits.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

extern "C" {
#include <libavutil/eval.h>
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
}

namespace ff {
namespace {

// Selects the check in ParseValue and thereby which field of TOptionValue is filled; a row's Store
// function must read the field that belongs to its kind.
enum class TValueKind {
    Flag,        // no value
    Time,        // >= 0 µs
    Length,      // > 0 µs
    BitRate,     // "1200k" -> bit/s
    FrameRate,   // "25", "30000/1001", "ntsc"
    FrameSize,   // "640x480", "hd720"
    Count,       // whole number > 0
    Threads,     // whole number >= 0 or "auto"
    PixelFormat, // "yuv420p"
    Name,        // codec or format name, taken as written
    ByteOffset,  // whole number of bytes >= 0
    Switch,      // "0" or "1"
};

// Carries one converted value from ParseValue to a Store function. Text always holds the word as
// written, and the other fields keep their defaults unless the kind fills them. A Flag row gets
// the object untouched.
struct TOptionValue {
    int64_t Number = 0;
    AVRational Rate{0, 1};
    int Width = 0;
    int Height = 0;
    AVPixelFormat PixelFormat = AV_PIX_FMT_NONE;
    std::string Text;
};

// Store is a plain function pointer, so the lambdas in the tables must not capture anything. The
// Settings parameter keeps input rows out of the output table and the reverse.
template <class Settings> struct TOptionRow {
    std::string_view Name;
    TValueKind Kind;
    void (*Store)(Settings&, const TOptionValue&);
};

const TOptionRow<TInputSettings> kInputOptions[] = {
    {"-ss", TValueKind::Time, [](TInputSettings& s, const TOptionValue& v) { s.SeekTime = v.Number; }},
    {"-t", TValueKind::Length, [](TInputSettings& s, const TOptionValue& v) { s.Duration = v.Number; }},
    {"-f", TValueKind::Name, [](TInputSettings& s, const TOptionValue& v) { s.Format = v.Text; }},
    {"-start_byte", TValueKind::ByteOffset,
     [](TInputSettings& s, const TOptionValue& v) { s.StartByte = v.Number; }},
    {"-end_byte", TValueKind::ByteOffset,
     [](TInputSettings& s, const TOptionValue& v) { s.EndByte = v.Number; }},
};

// Options are applied from left to right, so "-c copy -c:a aac" ends with video "copy" and audio
// "aac", while the reverse order gives "copy" for both.
void StoreBothCodecs(TOutputSettings& s, const TOptionValue& v) {
    s.VideoCodec = v.Text;
    s.AudioCodec = v.Text;
}
void StoreVideoCodec(TOutputSettings& s, const TOptionValue& v) {
    s.VideoCodec = v.Text;
}
void StoreAudioCodec(TOutputSettings& s, const TOptionValue& v) {
    s.AudioCodec = v.Text;
}
void StoreVideoBitRate(TOutputSettings& s, const TOptionValue& v) {
    s.VideoBitRate = v.Number;
}
void StoreAudioBitRate(TOutputSettings& s, const TOptionValue& v) {
    s.AudioBitRate = v.Number;
}

const TOptionRow<TOutputSettings> kOutputOptions[] = {
    {"-c", TValueKind::Name, StoreBothCodecs},
    {"-codec", TValueKind::Name, StoreBothCodecs},
    {"-c:v", TValueKind::Name, StoreVideoCodec},
    {"-codec:v", TValueKind::Name, StoreVideoCodec},
    {"-vcodec", TValueKind::Name, StoreVideoCodec},
    {"-c:a", TValueKind::Name, StoreAudioCodec},
    {"-codec:a", TValueKind::Name, StoreAudioCodec},
    {"-acodec", TValueKind::Name, StoreAudioCodec},
    {"-vn", TValueKind::Flag, [](TOutputSettings& s, const TOptionValue&) { s.NoVideo = true; }},
    {"-an", TValueKind::Flag, [](TOutputSettings& s, const TOptionValue&) { s.NoAudio = true; }},
    {"-b:v", TValueKind::BitRate, StoreVideoBitRate},
    {"-vb", TValueKind::BitRate, StoreVideoBitRate},
    {"-b:a", TValueKind::BitRate, StoreAudioBitRate},
    {"-ab", TValueKind::BitRate, StoreAudioBitRate},
    {"-r", TValueKind::FrameRate, [](TOutputSettings& s, const TOptionValue& v) { s.FrameRate = v.Rate; }},
    {"-s", TValueKind::FrameSize,
     [](TOutputSettings& s, const TOptionValue& v) {
         s.Width = v.Width;
         s.Height = v.Height;
     }},
    {"-ar", TValueKind::Count,
     [](TOutputSettings& s, const TOptionValue& v) { s.SampleRate = static_cast<int>(v.Number); }},
    {"-ac", TValueKind::Count,
     [](TOutputSettings& s, const TOptionValue& v) { s.Channels = static_cast<int>(v.Number); }},
    {"-threads", TValueKind::Threads, [](TOutputSettings& s, const TOptionValue& v) { s.Threads = v.Text; }},
    {"-pix_fmt", TValueKind::PixelFormat,
     [](TOutputSettings& s, const TOptionValue& v) { s.PixelFormat = v.PixelFormat; }},
    {"-ss", TValueKind::Time, [](TOutputSettings& s, const TOptionValue& v) { s.StartTime = v.Number; }},
    {"-t", TValueKind::Length, [](TOutputSettings& s, const TOptionValue& v) { s.Duration = v.Number; }},
    {"-f", TValueKind::Name, [](TOutputSettings& s, const TOptionValue& v) { s.Format = v.Text; }},
    {"-exact_start", TValueKind::Switch,
     [](TOutputSettings& s, const TOptionValue& v) { s.ExactStart = v.Number == 1; }},
};

// The whole text must be one decimal number: "12x" stops before the end and fails, as do an empty
// text, a leading space or plus, and a number beyond 64 bits. A minus is accepted, so callers
// check the range.
bool ParseWholeNumber(const std::string& text, int64_t& number) {
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, number);
    return ec == std::errc() && stop == end;
}

bool ParseBitRate(const std::string& text, int64_t& bitsPerSecond) {
    // Only a digit or a point may come first, which keeps out signs, spaces and words like "inf"
    // that the number parser might take.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.'))
        return false;
    char* end = nullptr;
    const double value = av_strtod(text.c_str(), &end); // takes the SI suffixes k, M, G
    // Written as !(value >= 1) so that NaN is refused as well. "1200k" becomes 1200000 and ".5M"
    // 500000, while "0.5" is too small and "12q" leaves text behind.
    if (!end || *end != '\0' || !(value >= 1) || value > 1e12)
        return false;
    bitsPerSecond = std::llround(value);
    return true;
}

// Returns false for a value the kind does not allow; `value` may be partly filled by then and must
// not be used.
bool ParseValue(TValueKind kind, const std::string& text, TOptionValue& value) {
    value.Text = text;
    switch (kind) {
    case TValueKind::Flag:
    case TValueKind::Name:
        return !text.empty();
    case TValueKind::Time:
        return ParseTimeText(text, value.Number);
    case TValueKind::Length:
        return ParseTimeText(text, value.Number) && value.Number > 0;
    case TValueKind::BitRate:
        return ParseBitRate(text, value.Number);
    case TValueKind::FrameRate:
        return av_parse_video_rate(&value.Rate, text.c_str()) >= 0 && value.Rate.num > 0 &&
               value.Rate.den > 0;
    case TValueKind::FrameSize:
        // The file name is left empty because only whether there is a refusal matters here, not
        // its text. Sizes that could not be opened later, such as 8193x100, are thus refused
        // already as an option.
        return av_parse_video_size(&value.Width, &value.Height, text.c_str()) >= 0 && value.Width > 0 &&
               value.Height > 0 && PictureSizeRefusal(value.Width, value.Height, {}).empty();
    case TValueKind::Count:
        // The upper bound also lets the Store functions cast the number to int without loss.
        return ParseWholeNumber(text, value.Number) && value.Number > 0 && value.Number <= 1000000;
    case TValueKind::Threads:
        // Number stays 0 for "auto"; the row stores Text, which tells "auto" and "0" apart.
        if (text == "auto")
            return true;
        return ParseWholeNumber(text, value.Number) && value.Number >= 0 && value.Number <= 1024;
    case TValueKind::ByteOffset:
        return ParseWholeNumber(text, value.Number) && value.Number >= 0;
    case TValueKind::Switch:
        value.Number = text == "1";
        return text == "0" || text == "1";
    case TValueKind::PixelFormat:
        value.PixelFormat = av_get_pix_fmt(text.c_str());
        return value.PixelFormat != AV_PIX_FMT_NONE;
    }
    return false;
}

// Reads the words as names, each followed by a value unless its row is a Flag. On success all of
// `settings` is replaced, so an option missing from the text goes back to its default rather than
// keeping the caller's earlier value.
template <class Settings, size_t N>
bool ParseWithTable(const TOptionRow<Settings> (&table)[N], const char* side, const std::string& text,
                    Settings& settings, std::string& error) {
    std::vector<std::string> words;
    if (!SplitOptionText(text, words, error))
        return false;
    Settings parsed;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& name = words[i];
        const TOptionRow<Settings>* row = nullptr;
        // Names must match exactly, including case.
        for (const auto& candidate : table)
            if (candidate.Name == name)
                row = &candidate;
        if (!row) {
            error = name.starts_with('-') ? std::string("Unknown ") + side + " option \"" + name + "\""
                                          : "Unexpected text \"" + name + "\" in the " + side + " options";
            return false;
        }
        TOptionValue value;
        if (row->Kind != TValueKind::Flag) {
            if (i + 1 >= words.size()) {
                error = "The option \"" + name + "\" needs a value";
                return false;
            }
            // Takes the next word as the value even if it looks like an option, and moves the loop
            // past it. "-t -an" therefore fails with an invalid value for "-t".
            const std::string& text = words[++i];
            if (!ParseValue(row->Kind, text, value)) {
                error = "Invalid value \"" + text + "\" for the option \"" + name + "\"";
                return false;
            }
        }
        // A repeated option overwrites the earlier one: "-r 25 -r 30" gives 30.
        row->Store(parsed, value);
    }
    settings = parsed;
    return true;
}

} // namespace

// Splits at blanks outside quotes. Quotes are removed and may start in mid-word, so a" b"c is the
// single word a bc. Inside one kind of quote the other kind is ordinary text, and a backslash is
// never special, which leaves Windows paths intact.
bool SplitOptionText(const std::string& text, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (char c : text) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            // Set at the opening quote, so that "" counts as an empty word instead of vanishing;
            // the option before it then gets an empty value and not the next option's name.
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inWord)
                words.push_back(std::move(word));
            // The string was perhaps moved from, which leaves its content unspecified; clearing
            // makes it fit for the next word.
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote) {
        error = std::string("A quote (") + quote + ") is not closed in the options";
        return false;
    }
    // The last word has no blank after it to push it.
    if (inWord)
        words.push_back(std::move(word));
    return true;
}

bool ParseTimeText(const std::string& text, int64_t& microseconds) {
    // av_parse_time accepts signed durations, so signs are refused beforehand; this also catches
    // "-0".
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return false;
    int64_t value = 0;
    // The last argument 1 asks for a duration instead of a date: "90" and "00:01:30" both give
    // 90000000 µs.
    if (av_parse_time(&value, text.c_str(), 1) < 0 || value < 0)
        return false;
    microseconds = value;
    return true;
}

bool ParseInputOptions(const std::string& text, TInputSettings& settings, std::string& error) {
    TInputSettings parsed;
    if (!ParseWithTable(kInputOptions, "input", text, parsed, error))
        return false;
    // Only a seek time above 0 conflicts, so "-ss 0" may stand beside a byte range.
    if (parsed.HasByteRange() && parsed.SeekTime > 0) {
        error = "The input option \"-ss\" cannot be combined with \"-start_byte\" or \"-end_byte\"";
        return false;
    }
    // The range must hold at least one byte: "-start_byte 500 -end_byte 500" fails and an end of
    // 501 passes. max() makes a negative StartByte count as 0.
    if (parsed.EndByte != kNoByte && parsed.EndByte <= std::max<int64_t>(parsed.StartByte, 0)) {
        error = "The option \"-end_byte\" must lie after \"-start_byte\"";
        return false;
    }
    settings = parsed;
    return true;
}

bool ParseOutputOptions(const std::string& text, TOutputSettings& settings, std::string& error) {
    return ParseWithTable(kOutputOptions, "output", text, settings, error);
}

} // namespace ff
