/*
 * Opens one file, takes what the join needs from its description and closes it again when the
 * source goes out of scope. MainStream picks the streams, but one without a size or rate counts as
 * absent, and its index becomes -1 so that JoinLeftOut reports it. The facts are reset only once
 * the file is open; a failed call leaves them as they were.
 */
#include "JoinFacts.h"

#include "FrameRate.h"
#include "PacketSource.h"
#include "PictureTurn.h"
#include "StreamPlan.h"

namespace ff {
bool ReadJoinFacts(const TJoinFile& file, const std::atomic<bool>* abort, TJoinFacts& facts,
                   std::string& error) {
    if (file.ForcedFormat == kJoinFormatName) {
        error = "A join cannot hold another join: \"" + file.FileName + "\"";
        return false;
    }
    auto source = OpenPacketSource(file.FileName, file.ForcedFormat, abort, error);
    if (!source)
        return false;
    const AVFormatContext& format = source->Format();
    facts = {};
    int video = MainStream(format, AVMEDIA_TYPE_VIDEO);
    if (video >= 0 && format.streams[video]->codecpar->width <= 0)
        video = -1;
    if (video >= 0) {
        const AVStream& stream = *format.streams[video];
        const AVCodecParameters& par = *stream.codecpar;
        // An unset pixel aspect counts as square. A 720x576 picture with 16:15 pixels is 768 wide
        // when shown; turned by a quarter, its sides swap to 576x768.
        const AVRational sar = par.sample_aspect_ratio.num > 0 ? par.sample_aspect_ratio : AVRational{1, 1};
        const int squareWidth = static_cast<int>(av_rescale(par.width, sar.num, sar.den));
        const bool sideways = QuarterTurns(stream) % 2 == 1;
        facts.HasVideo = true;
        facts.ShownWidth = sideways ? par.height : squareWidth;
        facts.ShownHeight = sideways ? squareWidth : par.height;
        facts.PixelFormat = static_cast<AVPixelFormat>(par.format);
        facts.FrameRate = CountingFrameRate(stream);
    }
    int audio = MainStream(format, AVMEDIA_TYPE_AUDIO);
    if (audio >= 0 && format.streams[audio]->codecpar->sample_rate <= 0)
        audio = -1;
    if (audio >= 0) {
        const AVCodecParameters& par = *format.streams[audio]->codecpar;
        facts.HasAudio = true;
        facts.SampleRate = par.sample_rate;
        facts.Channels = par.ch_layout.nb_channels > 0 ? par.ch_layout.nb_channels : 2;
        facts.SampleFormat = static_cast<AVSampleFormat>(par.format);
        if (const AVDictionaryEntry* language =
                av_dict_get(format.streams[audio]->metadata, "language", nullptr, 0))
            facts.SoundLanguage = language->value;
    }
    // An empty key with AV_DICT_IGNORE_SUFFIX matches each tag, and passing the last one back in
    // moves on to the next.
    for (const AVDictionaryEntry* tag = nullptr;
         (tag = av_dict_get(format.metadata, "", tag, AV_DICT_IGNORE_SUFFIX));)
        facts.Tags.emplace_back(tag->key, tag->value);
    // An unknown duration is AV_NOPTS_VALUE, which is negative, and becomes 0.
    facts.Duration = format.duration > 0 ? format.duration : 0;
    facts.LeftOut = JoinLeftOut(format, video, audio);
    return true;
}

} // namespace ff
