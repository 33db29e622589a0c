// What the program knows about output media (formats, codecs, value lists, the encoding
// profile) and the small helpers every window uses. Tables are constant; lookups compare
// exactly and case-sensitively unless a function says otherwise. GUI thread only.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

struct TOutputFormat {
    QString Key;       // selects the codec lists the format offers
    QString Extension; // with its dot
    QString DisplayName;
    QString DefaultVideoEncoder;
    QString DefaultAudioEncoder;
};

struct TCodecName {
    QString DisplayName;
    QString EncoderName;
};

const QList<TOutputFormat>& OutputFormats();
const QList<TCodecName>& VideoCodecMap();
const QList<TCodecName>& AudioCodecMap();
// Display names of the codecs a format offers, by its Key; empty for an unknown key.
QStringList VideoCodecsOffered(const QString& formatKey);
QStringList AudioCodecsOffered(const QString& formatKey);

// Value lists, as shown (plain decimal text; sizes as "640x480").
QStringList VideoBitRates(); // "200" .. "3000"
QStringList FrameRates();    // "10" .. "30"
QStringList FrameSizes();
QStringList AudioBitRates();
QStringList SampleRates();

struct TEncodeProfile {
    QString Format;
    QString Extension;
    QString VideoCodec; // display name "|" encoder name
    QString VideoBitRate;
    QString FrameRate;
    QString FrameSize;
    QString AudioCodec;
    QString AudioBitRate;
    QString SampleRate;
    QString Channels;
    bool operator==(const TEncodeProfile&) const = default;
};

// The executable's folder with one trailing "/". Set once at start-up.
const QString& ProgramFolder();
QString ComputeProgramFolder();
void SetProgramFolder(const QString& folder);
// The user's home folder with one trailing "/": the default for every folder setting.
QString HomeFolder();
// The folder without its trailing "/"; the root "/" (and a drive root such as "C:/") keeps it.
QString WithoutTrailingSlash(const QString& folder);

constexpr int64_t kNoMediaTime = INT64_MIN; // the engine's "no time"

QString MediaTimeToText(int64_t microseconds);
QString CountToText(int64_t count);
QString ReplacePlaceholder(const QString& text, const QString& placeholder, const QString& value);
QString FormatExtension(const QString& formatDisplayName);
QString ResolveVideoCodec(const QString& formatDisplayName, const QString& codecDisplayName);
QString ResolveAudioCodec(const QString& formatDisplayName, const QString& codecDisplayName);
QString AutoVideoBitRate(int width, int height, int frameRate, const QString& videoCodec);
QString AutoAudioBitRate(); // "64"
QString AutoSampleRate();   // "44100"
QString CodecDisplayPart(const QString& codec);
QString CodecEncoderPart(const QString& codec);
void ParseFrameSize(const QString& text, int& width, int& height);
int VolumeFromSlider(int position);
// The source's file name without its folder and its last extension ("/v/a.b.mp4" gives "a.b").
// A leading dot belongs to the name (".clip" has no extension).
QString SourceBaseName(const QString& sourcePath);
// The last extension with its dot (".mp4"), empty when the name has none.
QString SourceExtension(const QString& sourcePath);
// Shows the folder picker starting at folder; true with the chosen folder in folder.
bool BrowseForFolder(const QString& title, const QString& root, QString& folder);
