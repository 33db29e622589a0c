/*
 * Holds the catalogue of output formats and codecs, the rules that replace automatic choices with
 * concrete values, and small helpers for paths, times, counts and volume. The static tables refer
 * to each other by text: a format's key leads to the codecs offered for it, a codec's display name
 * to its encoder name, and a format's default encoder back to a codec entry. Resolved codecs
 * travel as one "display|encoder" text, which CodecDisplayPart and CodecEncoderPart split again.
 * Lookups that find nothing return empty results. The program folder is the one piece of
 * changeable shared state, computed on first use unless it was set before.
 */
#include "media/UnitSelvaFunction.h"

#include "widgets/Seams.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {

// Halves go to the even neighbour, whatever the processor's rounding mode is set to.
double RoundHalfToEven(double value) {
    // floor() keeps the fraction between 0 and 1 for negative values as well. So 2.5 gives 2, 3.5
    // gives 4 and -2.5 gives -2.
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction > 0.5)
        return lower + 1;
    if (fraction < 0.5)
        return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

QStringList Numbers(std::initializer_list<int> values) {
    QStringList texts;
    for (int value : values)
        texts << QString::number(value);
    return texts;
}

struct TOfferedCodecs {
    QString FormatKey;
    QStringList Video;
    QStringList Audio;
};

// Keys must equal those in OutputFormats, and codec names must equal the display names in the
// codec maps letter for letter. A misspelt codec would still be listed, but ResolveCodec would
// quietly use the format's default instead.
const QList<TOfferedCodecs>& OfferedCodecs() {
    static const QList<TOfferedCodecs> table = {
        {"avi", {"H.264", "MPEG4", "XviD"}, {"AC3", "MP3"}},
        {"flv", {"H.264", "Sorenson H.263"}, {"MP3"}},
        {"mkv", {"H.264", "XviD"}, {"MP3"}},
        {"mov", {"H.264", "MPEG4", "XviD"}, {"MP3"}},
        {"mp4", {"H.264", "MPEG4", "XviD"}, {"MP3"}},
        {"mpg", {"MPEG-1 video", "MPEG-2 video"}, {"AC3"}},
        {"wmv", {"Media Video 7", "Media Video 8"}, {"MP3"}},
    };
    return table;
}

// The pointer leads into a static table, so it stays valid for the life of the program; null means
// the key is unknown.
const TOfferedCodecs* FindOffered(const QString& formatKey) {
    for (const TOfferedCodecs& row : OfferedCodecs())
        if (row.FormatKey == formatKey)
            return &row;
    return nullptr;
}

const TOutputFormat* FindFormat(const QString& displayName) {
    for (const TOutputFormat& format : OutputFormats())
        if (format.DisplayName == displayName)
            return &format;
    return nullptr;
}

// A codec chosen by display name wins; anything else ("Auto" in any language, empty) falls back
// to the format's default encoder. The result names the codec as display name "|" encoder name.
QString ResolveCodec(const QList<TCodecName>& map, const QString& formatDisplayName,
                     const QString& codecDisplayName, QString TOutputFormat::*defaultEncoder) {
    // For "AVI - AVI Movie" with "Auto", no display name matches, the default "libxvid" is taken,
    // and the last loop turns it into "XviD|libxvid". An unknown format without a known codec
    // leaves encoder empty and yields an empty result. Whether the format offers the chosen codec
    // is not checked here.
    QString encoder;
    for (const TCodecName& codec : map)
        if (codec.DisplayName == codecDisplayName)
            encoder = codec.EncoderName;
    if (encoder.isEmpty())
        if (const TOutputFormat* format = FindFormat(formatDisplayName))
            encoder = format->*defaultEncoder;
    for (const TCodecName& codec : map)
        if (!encoder.isEmpty() && codec.EncoderName == encoder)
            return codec.DisplayName + "|" + codec.EncoderName;
    return {};
}

bool IsRootFolder(const QString& folder) {
    if (folder == "/")
        return true;
    // Matches a drive root such as "C:/". The size test comes first so that the indexing stays in
    // range.
    return folder.size() == 3 && folder[0].isLetter() && folder[1] == ':' && folder[2] == '/';
}

QString& StoredProgramFolder() {
    static QString folder;
    return folder;
}

} // namespace

const QList<TOutputFormat>& OutputFormats() {
    // Each default encoder must appear in VideoCodecMap or AudioCodecMap, or an automatic choice
    // for that format would resolve to an empty codec.
    static const QList<TOutputFormat> table = {
        {"avi", ".avi", "AVI - AVI Movie", "libxvid", "libmp3lame"},
        {"flv", ".flv", "FLV - Flash Video", "libx264", "libmp3lame"},
        {"mkv", ".mkv", "MKV - MKV Video", "libx264", "libmp3lame"},
        {"mov", ".mov", "MOV - QuickTime", "libx264", "libmp3lame"},
        {"mp4", ".mp4", "MP4 - MP4 Video", "libx264", "libmp3lame"},
        {"mpg", ".mpeg", "MPG - MPEG Movie", "mpeg1video", "ac3"},
        {"wmv", ".wmv", "WMV - Windows Media Video", "wmv2", "libmp3lame"},
    };
    return table;
}

const QList<TCodecName>& VideoCodecMap() {
    static const QList<TCodecName> table = {
        {"H.264", "libx264"},
        {"XviD", "libxvid"},
        {"MPEG4", "mpeg4"},
        {"Sorenson H.263", "flv"},
        {"Media Video 7", "wmv1"},
        {"Media Video 8", "wmv2"},
        {"MPEG-1 video", "mpeg1video"},
        {"MPEG-2 video", "mpeg2video"},
    };
    return table;
}

const QList<TCodecName>& AudioCodecMap() {
    static const QList<TCodecName> table = {
        {"AC3", "ac3"},
        {"MP3", "libmp3lame"},
    };
    return table;
}

QStringList VideoCodecsOffered(const QString& formatKey) {
    const TOfferedCodecs* row = FindOffered(formatKey);
    return row ? row->Video : QStringList();
}

QStringList AudioCodecsOffered(const QString& formatKey) {
    const TOfferedCodecs* row = FindOffered(formatKey);
    return row ? row->Audio : QStringList();
}

QStringList VideoBitRates() {
    QStringList rates;
    // The range ends at 3000, which is also the highest value AutoVideoBitRate returns.
    for (int rate = 200; rate <= 3000; rate += 100)
        rates << QString::number(rate);
    return rates;
}

QStringList FrameRates() {
    return Numbers({10, 12, 15, 20, 25, 30});
}

QStringList FrameSizes() {
    return {"320x240", "352x288", "400x240", "400x300", "480x272",  "480x320", "480x360",
            "512x288", "512x384", "576x432", "640x360", "640x480",  "720x480", "720x576",
            "800x480", "800x600", "960x540", "960x640", "1024x768", "1280x720"};
}

QStringList AudioBitRates() {
    return Numbers({16, 32, 48, 64, 96, 128, 160, 192, 320});
}

QStringList SampleRates() {
    return Numbers({8000, 11025, 22050, 44100});
}

const QString& ProgramFolder() {
    QString& folder = StoredProgramFolder();
    // An empty text means not yet computed, so setting an empty folder makes the next call compute
    // it again.
    if (folder.isEmpty())
        folder = ComputeProgramFolder();
    return folder;
}

QString ComputeProgramFolder() {
    QString folder;
    if (QCoreApplication::instance()) {
        folder = QCoreApplication::applicationDirPath();
    } else {
#ifdef Q_OS_LINUX
        // Without the application object (some tools and tests) the kernel still knows the path.
        folder = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
#endif
    }
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

void SetProgramFolder(const QString& folder) {
    // Stored as given: unlike the computed folder, it gets no trailing "/" added. References
    // returned earlier by ProgramFolder see the new value.
    StoredProgramFolder() = folder;
}

QString HomeFolder() {
    QString folder = QDir::homePath();
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

QString WithoutTrailingSlash(const QString& folder) {
    QString result = folder;
    // "/video//" becomes "/video", while "/" and "C:/" keep their slash, without which they would
    // no longer name the root. Backslashes are not recognised.
    while (result.endsWith('/') && !IsRootFolder(result))
        result.chop(1);
    return result;
}

QString MediaTimeToText(int64_t microseconds) {
    if (microseconds == 0)
        return QStringLiteral("00:00:00:000");
    if (microseconds == kNoMediaTime)
        return QStringLiteral("N/A");
    // Shown times are 5 ms late before the milliseconds are cut, so 4,995,000 µs reads "00:00:05.000".
    constexpr int64_t shift = 5000;
    // The comparison avoids the addition itself, since signed overflow is undefined; times within
    // 5000 of the maximum are held at the maximum.
    const int64_t u = microseconds > std::numeric_limits<int64_t>::max() - shift
                          ? std::numeric_limits<int64_t>::max()
                          : microseconds + shift;
    const int64_t s = u / 1000000;
    const int64_t ms = (u % 1000000) * 1000 / 1000000;
    // Hours are not wrapped at a day and may grow beyond two digits. 3,723,456,000 µs becomes
    // 3,723,461,000 after the shift and reads "01:02:03.461".
    return QString::asprintf("%.2lld:%.2lld:%.2lld.%.3lld", static_cast<long long>(s / 60 / 60),
                             static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60),
                             static_cast<long long>(ms));
}

QString CountToText(int64_t count) {
    // Grouped on the magnitude so that a negative number keeps all of its groups.
    uint64_t n = count < 0 ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
    // Every group is padded to three digits, the first one included: 7 gives "007" and -1234567
    // gives "-001,234,567". Negating in unsigned arithmetic also handles the smallest 64-bit
    // value, which has no positive signed counterpart.
    QString text = QString::asprintf("%.3llu", static_cast<unsigned long long>(n % 1000));
    n /= 1000;
    while (n > 0) {
        text = QString::asprintf("%.3llu,", static_cast<unsigned long long>(n % 1000)) + text;
        n /= 1000;
    }
    return count < 0 ? "-" + text : text;
}

QString ReplacePlaceholder(const QString& text, const QString& placeholder, const QString& value) {
    // A value holding the placeholder would be replaced again and again.
    if (value.contains(placeholder))
        return text;
    QString result = text;
    // Each search starts from the front again, so a placeholder that forms where a value joins the
    // surrounding text is replaced too. An empty placeholder never gets here, because every value
    // contains the empty text.
    for (qsizetype at = result.indexOf(placeholder); at >= 0; at = result.indexOf(placeholder))
        result.replace(at, placeholder.size(), value);
    return result;
}

QString FormatExtension(const QString& formatDisplayName) {
    const TOutputFormat* format = FindFormat(formatDisplayName);
    return format ? format->Extension : QString();
}

QString ResolveVideoCodec(const QString& formatDisplayName, const QString& codecDisplayName) {
    return ResolveCodec(VideoCodecMap(), formatDisplayName, codecDisplayName,
                        &TOutputFormat::DefaultVideoEncoder);
}

QString ResolveAudioCodec(const QString& formatDisplayName, const QString& codecDisplayName) {
    return ResolveCodec(AudioCodecMap(), formatDisplayName, codecDisplayName,
                        &TOutputFormat::DefaultAudioEncoder);
}

QString AutoVideoBitRate(int width, int height, int frameRate, const QString& videoCodec) {
    struct TDivisor {
        const char* Encoder;
        double Divisor;
    };
    // Searched in this order: "mpeg4" must not be found before "libxvid" would be.
    static const TDivisor divisors[] = {
        {"libx264", 6490}, {"libxvid", 4626}, {"mpeg4", 3594},      {"flv", 2920},
        {"wmv1", 4200},    {"wmv2", 4200},    {"mpeg1video", 4200}, {"mpeg2video", 4200},
    };
    // A codec outside the map is estimated like the generic encoders rather than divided by zero.
    double divisor = 4200;
    for (const TDivisor& row : divisors) {
        // The whole "display|encoder" text is searched, with letter case significant, so a bare
        // encoder name works as well.
        if (videoCodec.contains(QLatin1String(row.Encoder))) {
            divisor = row.Divisor;
            break;
        }
    }
    const int64_t pixels = int64_t(width) * height;
    // A size of exactly 320x240 still has the lower cap. 1280x720 at 30 fps with libx264 works out
    // at 3408 and is cut to 3000. The 64-bit product above keeps large sizes from overflowing.
    const double cap = pixels > 320 * 240 ? 3000 : 1000;
    const double rate = RoundHalfToEven(double(pixels) * frameRate * 0.8 / divisor);
    return QString::number(static_cast<int64_t>(std::min(rate, cap)));
}

QString AutoAudioBitRate() {
    return QStringLiteral("64");
}

QString AutoSampleRate() {
    return QStringLiteral("44100");
}

QString CodecDisplayPart(const QString& codec) {
    return codec.section('|', 0, 0);
}

QString CodecEncoderPart(const QString& codec) {
    // Without a bar, both part functions return the whole text.
    const qsizetype bar = codec.indexOf('|');
    return bar < 0 ? codec : codec.mid(bar + 1);
}

void ParseFrameSize(const QString& text, int& width, int& height) {
    width = 0;
    height = 0;
    // Only a lower-case "x" separates the numbers. Each half is judged separately: "640xabc" gives
    // 640 and 0, and a text without "x" gives 0 and 0.
    const qsizetype x = text.indexOf('x');
    if (x < 0)
        return;
    bool ok = false;
    const int w = text.left(x).toInt(&ok);
    width = ok ? w : 0;
    const int h = text.mid(x + 1).toInt(&ok);
    height = ok ? h : 0;
}

int VolumeFromSlider(int position) {
    // A curve that rises slowly at first: position 64 gives 35.2, rounded to 35, and 128 gives the
    // full 128. Positions beyond that are held at 128.
    const double volume = RoundHalfToEven(position * (position * 0.9 / 128 + 0.1));
    return static_cast<int>(std::min(volume, 128.0));
}

bool BrowseForFolder(const QString& title, const QString& root, QString& folder) {
    // This changes the caller's text even if the picker is then cancelled: a folder that does not
    // exist comes back empty.
    if (!QFileInfo(folder).isDir())
        folder.clear();
    // The picker has no root of its own: it starts at the folder, else at the root, else at the
    // home folder (left to itself it would open in the program's working folder).
    const QString start = !folder.isEmpty() ? folder : !root.isEmpty() ? root : HomeFolder();
    const QString chosen = GetExistingFolder(QApplication::activeWindow(), title, start);
    if (chosen.isEmpty())
        return false;
    // Separators are converted first because WithoutTrailingSlash looks for "/" only.
    folder = WithoutTrailingSlash(QDir::fromNativeSeparators(chosen));
    return true;
}

namespace {

QString FileNamePart(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// Index of the dot that starts the extension in a file name, -1 when there is none.
qsizetype ExtensionDot(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place belongs to the name, so ".profile" has no extension. With several dots
    // the last one counts.
    return dot > 0 ? dot : -1;
}

} // namespace

// Together with SourceExtension this splits the file name without loss: "/v/my.clip.avi" gives
// "my.clip" and ".avi". A path ending in "/" gives two empty texts.
QString SourceBaseName(const QString& sourcePath) {
    const QString name = FileNamePart(sourcePath);
    const qsizetype dot = ExtensionDot(name);
    return dot < 0 ? name : name.left(dot);
}

QString SourceExtension(const QString& sourcePath) {
    const QString name = FileNamePart(sourcePath);
    const qsizetype dot = ExtensionDot(name);
    return dot < 0 ? QString() : name.mid(dot);
}
