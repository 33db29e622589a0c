/*
 * Decides how a source's streams are used: copied, encoded, converted, attached or left out, going
 * by the stream's parameters, the user's choice and what the container takes. PlanStreams first
 * asks MainStream for the one picture and one sound stream that get special treatment, then walks
 * the streams in order with the help of the small container tests. Streams it refuses get a name
 * from StreamName, which LeftOutText later strings into one line. JoinLeftOut does the same for a
 * join, from stream numbers instead of a plan. Nothing here keeps state or changes the source.
 */
#include "StreamPlan.h"

#include <cstring>

namespace ff {
namespace {

// Compares the muxer's whole name, so "matroska" does not also cover "webm", which is a muxer of
// its own.
bool NamedOneOf(const AVOutputFormat& container, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (std::strcmp(container.name, name) == 0)
            return true;
    return false;
}

// 1: the container's list has the codec, 0: it has not, < 0: the muxer keeps no list.
int ListsCodec(const AVOutputFormat& container, AVCodecID codec) {
    return avformat_query_codec(&container, codec, FF_COMPLIANCE_NORMAL);
}

bool HoldsSubtitles(const AVOutputFormat& container, AVCodecID codec) {
    const int listed = ListsCodec(container, codec);
    if (listed >= 0)
        return listed == 1;
    // Program and transport streams keep no list: their own picture subtitles only.
    return codec == container.subtitle_codec ||
           (codec == AV_CODEC_ID_DVD_SUBTITLE && NamedOneOf(container, {"mpeg", "vob", "dvd", "svcd"})) ||
           ((codec == AV_CODEC_ID_DVB_SUBTITLE || codec == AV_CODEC_ID_DVB_TELETEXT) &&
            NamedOneOf(container, {"mpegts"}));
}

bool IsTextSubtitle(AVCodecID codec) {
    // An id without a descriptor, AV_CODEC_ID_NONE among them, counts as no text, which lets
    // TextFormatOf try a container's missing default without a check of its own.
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec);
    return descriptor && (descriptor->props & AV_CODEC_PROP_TEXT_SUB);
}

// The container's own text format that our encoders write, else none.
AVCodecID TextFormatOf(const AVOutputFormat& container) {
    // The container's preferred format is tried first, the two widespread ones after it. Each must
    // be text, be on the container's list with a plain yes, and have an encoder in the linked
    // FFmpeg; a muxer without a list therefore gets no conversion.
    for (const AVCodecID codec : {container.subtitle_codec, AV_CODEC_ID_MOV_TEXT, AV_CODEC_ID_SUBRIP})
        if (IsTextSubtitle(codec) && ListsCodec(container, codec) == 1 && avcodec_find_encoder(codec))
            return codec;
    return AV_CODEC_ID_NONE;
}

// Containers that show cover art (an attached picture) as such.
bool HoldsCoverArt(const AVOutputFormat& container) {
    return NamedOneOf(container, {"mp4", "ipod", "mp3"});
}

// Files of their own inside the container: fonts of the subtitles, cover pictures and the like.
bool HoldsAttachments(const AVOutputFormat& container) {
    return NamedOneOf(container, {"matroska"});
}

// FLV carries one picture and one sound stream.
bool HoldsOnlyOneOfEach(const AVOutputFormat& container) {
    return NamedOneOf(container, {"flv"});
}

std::string StreamName(const AVStream& stream) {
    const AVMediaType type = stream.codecpar->codec_type;
    // Cover art is asked about first because its codec type is video as well. A finished name
    // reads like "sound track (aac, eng)"; tags the stream lacks are skipped.
    std::string name = IsCoverArt(stream)                ? "cover art"
                       : type == AVMEDIA_TYPE_VIDEO      ? "picture stream"
                       : type == AVMEDIA_TYPE_AUDIO      ? "sound track"
                       : type == AVMEDIA_TYPE_SUBTITLE   ? "subtitles"
                       : type == AVMEDIA_TYPE_ATTACHMENT ? "attachment"
                                                         : "data stream";
    name += std::string(" (") + avcodec_get_name(stream.codecpar->codec_id);
    for (const char* key : {"language", "filename"})
        if (const AVDictionaryEntry* tag = av_dict_get(stream.metadata, key, nullptr, 0))
            name += std::string(", ") + tag->value;
    return name + ")";
}

} // namespace

TCoverFile CoverFileOf(AVCodecID codec) {
    if (codec == AV_CODEC_ID_MJPEG)
        return {"cover.jpg", "image/jpeg"};
    if (codec == AV_CODEC_ID_PNG)
        return {"cover.png", "image/png"};
    return {};
}

bool IsCoverArt(const AVStream& stream) {
    return stream.disposition & AV_DISPOSITION_ATTACHED_PIC;
}

bool RunsThroughTheClip(const AVStream& stream) {
    const AVMediaType type = stream.codecpar->codec_type;
    return (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) && !IsCoverArt(stream);
}

int MainStream(const AVFormatContext& format, AVMediaType type) {
    int best = -1;
    // Starts below zero so that a stream of unknown size, scoring 0, is still found when there is
    // no better one.
    int64_t bestScore = -1;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        const AVCodecParameters& par = *stream.codecpar;
        if (par.codec_type != type || IsCoverArt(stream))
            continue;
        const int64_t size =
            type == AVMEDIA_TYPE_VIDEO ? int64_t(par.width) * par.height : par.ch_layout.nb_channels;
        // The default mark adds 2^40, far more than a picture's area: a marked 1280x720 stream
        // scores 921,600 on top of it and beats an unmarked 3840x2160 one with 8,294,400. Two
        // marked streams are still ranked by size, and on a tie the earlier one stays, since only
        // a higher score replaces it.
        const int64_t score = size + ((stream.disposition & AV_DISPOSITION_DEFAULT) ? int64_t(1) << 40 : 0);
        if (score > bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

std::vector<TPlannedStream> PlanStreams(const AVFormatContext& source, const AVOutputFormat& container,
                                        const TStreamChoice& choice) {
    const int mainVideo = MainStream(source, AVMEDIA_TYPE_VIDEO);
    const int mainAudio = MainStream(source, AVMEDIA_TYPE_AUDIO);
    std::vector<TPlannedStream> plan;
    for (unsigned i = 0; i < source.nb_streams; ++i) {
        const AVStream& stream = *source.streams[i];
        const AVCodecID codec = stream.codecpar->codec_id;
        const AVMediaType type = stream.codecpar->codec_type;
        TPlannedStream planned;
        planned.InputIndex = static_cast<int>(i);
        planned.Main = planned.InputIndex == mainVideo || planned.InputIndex == mainAudio;
        const bool copy = type == AVMEDIA_TYPE_VIDEO ? choice.CopyVideo : choice.CopyAudio;
        // What the container cannot hold, the muxer is still asked about for the main streams:
        // a muxer may take more than its list says.
        const bool held = planned.Main || ListsCodec(container, codec) != 0;
        bool keep = false;
        if (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) {
            const bool video = type == AVMEDIA_TYPE_VIDEO;
            // Skipped without an entry, so that LeftOutText does not report what the user switched
            // off.
            if (!(video ? choice.Video : choice.Audio))
                continue;
            if ((video ? container.video_codec : container.audio_codec) == AV_CODEC_ID_NONE)
                continue; // e.g. the pictures of a film cut into a sound file: what the user asked for
            if (IsCoverArt(stream)) {
                // Cover art is never encoded: it is copied where the container shows it, or
                // attached as a file, which needs both a file name for its codec and the picture's
                // bytes already read by the demuxer.
                if (HoldsCoverArt(container) && ListsCodec(container, codec) != 0) {
                    keep = true;
                    planned.Use = TStreamUse::Copy;
                } else if (HoldsAttachments(container) && CoverFileOf(codec).Name &&
                           stream.attached_pic.size > 0) {
                    keep = true;
                    planned.Use = TStreamUse::Attach;
                }
            } else {
                planned.Use = copy ? TStreamUse::Copy : TStreamUse::Encode;
                // A stream the demuxer could not describe (no size, no rate) would make the muxer
                // refuse the whole file.
                const bool described = video ? stream.codecpar->width > 0 : stream.codecpar->sample_rate > 0;
                // A copied track must be held by the container, while a re-encoded one gets a new
                // codec, so its old one does not matter. With sound copied, a second track whose
                // codec the container's list lacks is left out, but the main track stays in the
                // plan even then.
                if (HoldsOnlyOneOfEach(container) || (video && !copy))
                    keep = planned.Main; // only the main picture stream is re-encoded
                else
                    keep = (!copy || held) && (planned.Main || described);
            }
        } else if (type == AVMEDIA_TYPE_SUBTITLE) {
            if (HoldsSubtitles(container, codec)) {
                keep = true;
                planned.Use = TStreamUse::Copy;
            } else if (IsTextSubtitle(codec) &&
                       (planned.TextCodec = TextFormatOf(container)) != AV_CODEC_ID_NONE) {
                keep = true;
                planned.Use = TStreamUse::ConvertText;
            }
        } else if (type == AVMEDIA_TYPE_ATTACHMENT) {
            keep = HoldsAttachments(container);
            planned.Use = TStreamUse::Copy;
        }
        // Data streams match no branch and end here too. Use may already say Copy or Encode and
        // must be reset, as LeftOutText goes by it alone.
        if (!keep) {
            planned.Use = TStreamUse::LeaveOut;
            planned.What = StreamName(stream);
        }
        plan.push_back(planned);
    }
    return plan;
}

std::string JoinLeftOut(const AVFormatContext& format, int video, int audio) {
    std::string what;
    // An index of -1 matches no stream, so a picture or sound stream that is not used is named
    // like the others.
    for (unsigned i = 0; i < format.nb_streams; ++i)
        if (static_cast<int>(i) != video && static_cast<int>(i) != audio)
            what += (what.empty() ? "" : "; ") + StreamName(*format.streams[i]);
    if (format.nb_chapters > 0)
        what += what.empty() ? "chapters" : "; chapters";
    return what;
}

bool HoldsChapters(const AVOutputFormat& container) {
    return NamedOneOf(container, {"matroska", "webm", "mp4", "mov", "ipod", "3gp", "3g2", "asf", "ogg"});
}

std::string LeftOutText(const std::vector<TPlannedStream>& plan, bool chapters,
                        const AVOutputFormat& container) {
    std::string what;
    for (const TPlannedStream& planned : plan)
        if (planned.Use == TStreamUse::LeaveOut)
            what += (what.empty() ? "" : "; ") + planned.What;
    if (chapters)
        what += what.empty() ? "chapters" : "; chapters";
    if (what.empty())
        return {};
    return "Left out, as the container " + std::string(container.name) + " cannot hold them: " + what;
}

} // namespace ff
