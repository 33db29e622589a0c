/*
 * Turns an encoding profile into the transcoder's output options. EncodeChoicesOf reduces the
 * codecs to their encoder part and drops a size equal to the source's; EncodeOptionsText then
 * writes the choices out as one string. The values pass through as text, without a check.
 */
#include "media/EncodeChoices.h"

#include <algorithm>
#include <thread>

TEncodeChoices EncodeChoicesOf(const TEncodeProfile& profile, int width, int height) {
    TEncodeChoices choices;
    choices.VideoEncoder = CodecEncoderPart(profile.VideoCodec);
    choices.VideoBitRate = profile.VideoBitRate;
    choices.FrameRate = profile.FrameRate;
    // The source's own size needs no scaling option.
    if (profile.FrameSize != FrameSizeText(width, height))
        choices.FrameSize = profile.FrameSize;
    choices.AudioEncoder = CodecEncoderPart(profile.AudioCodec);
    choices.AudioBitRate = profile.AudioBitRate;
    choices.SampleRate = profile.SampleRate;
    choices.Channels = profile.Channels;
    return choices;
}

QString FrameSizeText(int width, int height) {
    // EncodeChoicesOf compares this as a string, so the profile has to use the same small "x" and
    // no blanks: "640x480".
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

QString EncodeOptionsText(const TEncodeChoices& choices, int processorCount) {
    QString options;
    const auto add = [&options](const QString& option) { options += QLatin1Char(' ') + option; };
    const bool x264 = choices.VideoEncoder == QLatin1String("libx264");
    add(QStringLiteral("-c:v ") + choices.VideoEncoder);
    // The value is in thousands of bits, hence the "k": "1500" gives "-b:v 1500k".
    add(QStringLiteral("-b:v ") + choices.VideoBitRate + QLatin1Char('k'));
    add(QStringLiteral("-r ") + choices.FrameRate);
    if (!choices.FrameSize.isEmpty())
        add(QStringLiteral("-s ") + choices.FrameSize);
    add(QStringLiteral("-ar ") + choices.SampleRate);
    add(QStringLiteral("-b:a ") + choices.AudioBitRate + QLatin1Char('k'));
    add(QStringLiteral("-c:a ") + choices.AudioEncoder);
    // Without "-ac" the transcoder settles the channel count itself.
    if (choices.Channels != QLatin1String("0"))
        add(QStringLiteral("-ac ") + choices.Channels);
    if (x264 && processorCount > 1)
        add(QStringLiteral("-threads ") + QString::number(processorCount));
    if (x264)
        add(QStringLiteral("-pix_fmt yuv420p"));
    return options;
}

int LogicalProcessors() {
    // hardware_concurrency gives 0 when the count is unknown; 1u matches its unsigned type, which
    // std::max needs.
    return std::max(1u, std::thread::hardware_concurrency());
}
