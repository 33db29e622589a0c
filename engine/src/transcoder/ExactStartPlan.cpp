#include "ExactStartPlan.h"

#include "FrameRate.h"
#include "H264FieldCoding.h"
#include "MpegVideoHeaders.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace ff {
namespace {

// Pictures after a key frame, or after the first one shown past the end, that are checked for
// reaching behind it (reordered pictures come right after it in decoding order).
constexpr int kLeadingPictureCheck = 32;

struct THeadScan {
    // Showing time of the key frame at or before the tag, or of the first one when the tag lies
    // before it: where the plain fast cut starts.
    int64_t KeyBefore = AV_NOPTS_VALUE;
    bool Found = false;     // a key frame to copy from lies inside the clip
    bool KeyInside = false; // any key frame does
    int64_t CopyPts = AV_NOPTS_VALUE;
    int64_t CopyDts = AV_NOPTS_VALUE;
    int64_t FirstShown = AV_NOPTS_VALUE; // the clip's first picture: the first shown at or after the tag
    TBytes CopyData;                     // that key frame's packet, for the parameter sets it carries
    TBytes KeyBeforeData;                // H.264: the packet at `KeyBefore`, for its field coding
    // MPEG-2/MPEG-4: the last sequence header or VOL up to that key frame; several pictures in
    // one packet.
    TBytes SequenceHeader;
    bool Packed = false;
    TMpeg2Pictures Mpeg2Pictures; // of every packet read
};

enum class TLanding { Found, TooLate, NotFound };

bool IsHevc(const AVCodecParameters& par) {
    return par.codec_id == AV_CODEC_ID_HEVC;
}

// Bytes of the length before each NAL unit of a codec header record; 0 when malformed.
int RecordLengthSize(const AVCodecParameters& par) {
    return IsHevc(par) ? HvcCLengthSize(par.extradata, par.extradata_size)
                       : NalLengthSize(par.extradata, par.extradata_size);
}

bool IsHevcCra(const AVCodecParameters& par, const uint8_t* data, int size) {
    return IsHevc(par) && HoldsHevcCraPicture(data, size, RecordLengthSize(par));
}

// Whether copying may start at this key frame: an H.264 one must be an IDR picture, as the
// pictures after another kind may refer to the head's place; an HEVC one must start a new
// sequence, or be a CRA picture, which does after the head's end of sequence.
bool StartsAfresh(const AVStream& video, const AVPacket& key) {
    const AVCodecParameters& par = *video.codecpar;
    if (IsHevc(par))
        return StartsHevcSequence(key.data, key.size, RecordLengthSize(par)) ||
               IsHevcCra(par, key.data, key.size);
    if (par.codec_id != AV_CODEC_ID_H264)
        return true; // MPEG-2/MPEG-4: only B-pictures, left to the head, refer past an intra picture
    return HasIdrPicture(key.data, key.size, RecordLengthSize(par));
}

// Reads on from where a seek landed. Times in the stream's time base. At the file's start the
// first key frame is never too late: the tag lies before the first picture.
TLanding ScanFromLanding(AVFormatContext& format, const AVStream& video, int64_t tag, int64_t end,
                         bool fileStart, THeadScan& scan) {
    const int index = video.index;
    const bool mpeg = IsMpegVideo(video.codecpar->codec_id);
    PacketPtr packet = MakePacket();
    bool candidate = false;
    // The leading pictures of an HEVC or MPEG-2/MPEG-4 key frame (decoded after it, shown before
    // it) are the head's and not copied; they come right after it. One shown before it after a
    // later picture would be copied and refer behind it.
    const bool leadingPicturesLeftOut = IsHevc(*video.codecpar) || mpeg;
    bool trailing = false;
    int after = 0;
    int past = 0;
    while (packet && av_read_frame(&format, packet.get()) >= 0) {
        PacketUnref release(packet.get());
        if (packet->stream_index != index || packet->pts == AV_NOPTS_VALUE)
            continue;
        const bool key = packet->flags & AV_PKT_FLAG_KEY;
        if (mpeg) {
            scan.Packed = scan.Packed || (video.codecpar->codec_id == AV_CODEC_ID_MPEG4 &&
                                          Mpeg4PictureCount(packet->data, packet->size) > 1);
            if (video.codecpar->codec_id == AV_CODEC_ID_MPEG2VIDEO) {
                const TMpeg2Pictures pictures = ReadMpeg2Pictures(packet->data, packet->size);
                scan.Mpeg2Pictures.Fields = scan.Mpeg2Pictures.Fields || pictures.Fields;
                scan.Mpeg2Pictures.RepeatsFields = scan.Mpeg2Pictures.RepeatsFields || pictures.RepeatsFields;
            }
            if (!candidate)
                if (TBytes header =
                        LeadingSequenceHeader(video.codecpar->codec_id, packet->data, packet->size);
                    !header.empty())
                    scan.SequenceHeader = std::move(header);
        }
        if (scan.KeyBefore == AV_NOPTS_VALUE) {
            if (!key)
                continue;
            if (packet->pts > tag && !fileStart)
                return TLanding::TooLate;
        }
        if (packet->pts >= tag && packet->pts < end &&
            (scan.FirstShown == AV_NOPTS_VALUE || packet->pts < scan.FirstShown))
            scan.FirstShown = packet->pts;
        if (candidate) {
            if (key || ++after >= kLeadingPictureCheck) {
                scan.Found = true;
                return TLanding::Found;
            }
            if (packet->pts < scan.CopyPts && (trailing || !leadingPicturesLeftOut))
                candidate = false; // the pictures after that key frame reach behind it
            trailing = trailing || packet->pts > scan.CopyPts;
        }
        if (key) {
            if (packet->pts <= tag || scan.KeyBefore == AV_NOPTS_VALUE) {
                scan.KeyBefore = packet->pts;
                if (video.codecpar->codec_id == AV_CODEC_ID_H264)
                    scan.KeyBeforeData.assign(packet->data, packet->data + packet->size);
            }
            scan.KeyInside = scan.KeyInside || (packet->pts >= tag && packet->pts < end);
            if (!candidate && packet->pts >= tag && packet->pts < end && StartsAfresh(video, *packet)) {
                candidate = true;
                trailing = false;
                after = 0;
                scan.CopyPts = packet->pts;
                scan.CopyDts = packet->dts;
                scan.CopyData.assign(packet->data, packet->data + packet->size);
            }
        }
        // Pictures decoded later may still be shown before the end: the clip's first among them.
        if (!candidate && packet->pts >= end &&
            ((packet->dts != AV_NOPTS_VALUE && packet->dts >= end) || ++past >= kLeadingPictureCheck))
            return TLanding::NotFound;
    }
    scan.Found = candidate; // the file ends inside a group that starts cleanly
    return scan.Found ? TLanding::Found : TLanding::NotFound;
}

THeadScan ScanHead(const std::string& fileName, const AVStream& video, int64_t tag, int64_t end) {
    THeadScan scan;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, fileName.c_str(), nullptr, nullptr) < 0)
        return scan;
    FormatInputPtr format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0 ||
        video.index >= static_cast<int>(format->nb_streams) ||
        format->streams[video.index]->codecpar->codec_id != video.codecpar->codec_id)
        return scan;
    const int64_t second = av_rescale_q(AV_TIME_BASE, AV_TIME_BASE_Q, video.time_base);
    // Containers without an index may land after the tag: further back, then from the start.
    for (const int64_t back : {int64_t{0}, 2 * second, 10 * second, int64_t{-1}}) {
        scan = {};
        const int ret = back < 0
                            ? av_seek_frame(format.get(), -1,
                                            format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time,
                                            AVSEEK_FLAG_BACKWARD)
                            : av_seek_frame(format.get(), video.index, tag - back, AVSEEK_FLAG_BACKWARD);
        if (ret < 0)
            continue;
        if (ScanFromLanding(*format, video, tag, end, back < 0, scan) != TLanding::TooLate)
            return scan;
    }
    return {};
}

struct TTailScan {
    // A picture shown before the end is decoded after one shown at or after it.
    bool Reordered = false;
    // The first packet in decoding order that is not copied: every one before it is shown before
    // `FirstShown`, the tail's first picture, and every picture from there to the end is the tail's.
    int64_t CutPts = AV_NOPTS_VALUE;
    int64_t CutDts = AV_NOPTS_VALUE;
    int64_t FirstShown = AV_NOPTS_VALUE;
    // The key frame the tail is decoded from, at or before the cut and shown no later than the
    // tail's first picture; none when it lies before the copy's first.
    int64_t DecodeFrom = AV_NOPTS_VALUE;
    TBytes DecodeKeyData;
};

struct TScannedPacket {
    int64_t Pts;
    int64_t Dts;
    bool Key;
};

// Where the copy must stop so that the pictures it leaves out are all shown after those it
// copies: from the first packet shown at or after the end, moved back while a picture left out is
// shown before one copied. `packets`: decoding order, from a key frame on.
void PlaceCut(const std::vector<TScannedPacket>& packets, int64_t limit, TTailScan& scan) {
    const auto firstPast = std::find_if(packets.begin(), packets.end(),
                                        [limit](const TScannedPacket& p) { return p.Pts >= limit; });
    size_t cut = static_cast<size_t>(firstPast - packets.begin());
    int64_t first = INT64_MAX;
    for (size_t i = cut; i < packets.size(); ++i)
        if (packets[i].Pts < limit)
            first = std::min(first, packets[i].Pts);
    scan.Reordered = first != INT64_MAX;
    if (!scan.Reordered)
        return;
    for (;;) {
        size_t moved = 0;
        while (moved < cut && packets[moved].Pts < first)
            ++moved;
        if (moved == cut)
            break;
        cut = moved;
        for (size_t i = cut; i < packets.size(); ++i)
            if (packets[i].Pts < limit)
                first = std::min(first, packets[i].Pts);
    }
    scan.CutPts = packets[cut].Pts;
    scan.CutDts = packets[cut].Dts;
    scan.FirstShown = first;
    for (size_t i = cut + 1; i-- > 0;)
        if (packets[i].Key && packets[i].Pts <= first) {
            scan.DecodeFrom = packets[i].Pts;
            return;
        }
}

// Reads from the key frame the copy starts with (`copyFrom`) past the end; `limit`: the pictures
// shown from here on are not the clip's. Times in the stream's time base.
TTailScan ScanTail(const std::string& fileName, const AVStream& video, int64_t copyFrom, int64_t limit) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, fileName.c_str(), nullptr, nullptr) < 0)
        return {};
    FormatInputPtr format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0 ||
        video.index >= static_cast<int>(format->nb_streams))
        return {};
    const int64_t second = av_rescale_q(AV_TIME_BASE, AV_TIME_BASE_Q, video.time_base);
    PacketPtr packet = MakePacket();
    // Containers without an index may land after the copy's key frame: then further back.
    for (const int64_t back : {int64_t{0}, 2 * second, 10 * second}) {
        if (!packet || av_seek_frame(format.get(), video.index, copyFrom - back, AVSEEK_FLAG_BACKWARD) < 0)
            continue;
        // The last two groups before the end and what follows: a cut moved back for an open
        // group's leading pictures lands in the group before.
        std::vector<TScannedPacket> packets;
        size_t lastKey = 0;
        std::map<int64_t, TBytes> keyData;
        bool reached = false;
        bool past = false;
        int after = 0;
        while (av_read_frame(format.get(), packet.get()) >= 0) {
            PacketUnref release(packet.get());
            if (packet->stream_index != video.index || packet->pts == AV_NOPTS_VALUE)
                continue;
            const bool key = packet->flags & AV_PKT_FLAG_KEY;
            if (!reached && !(key && packet->pts == copyFrom)) {
                if (packet->pts > copyFrom)
                    break;
                continue;
            }
            reached = true;
            past = past || packet->pts >= limit;
            if (key && !past && !packets.empty()) {
                packets.erase(packets.begin(), packets.begin() + static_cast<std::ptrdiff_t>(lastKey));
                while (!keyData.empty() && keyData.begin()->first < packets.front().Pts)
                    keyData.erase(keyData.begin());
            }
            if (key && !past) {
                lastKey = packets.size();
                keyData[packet->pts].assign(packet->data, packet->data + packet->size);
            }
            packets.push_back({packet->pts, packet->dts, key});
            if (past &&
                (++after >= kLeadingPictureCheck || (packet->dts != AV_NOPTS_VALUE && packet->dts >= limit)))
                break;
        }
        if (!reached)
            continue;
        TTailScan scan;
        PlaceCut(packets, limit, scan);
        if (const auto found = keyData.find(scan.DecodeFrom); found != keyData.end())
            scan.DecodeKeyData = std::move(found->second);
        return scan;
    }
    return {};
}

bool IsInterlaced(const AVCodecParameters& par) {
    return par.field_order != AV_FIELD_UNKNOWN && par.field_order != AV_FIELD_PROGRESSIVE;
}

bool IsContainer(const AVOutputFormat& container, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (std::strcmp(container.name, name) == 0)
            return true;
    return false;
}

// MPEG-2 and MPEG-4 carry their headers in the stream, the head's beside the source's: the
// container needs no codec header of its own for them.
std::string MpegVideoRefusal(const AVStream& video, const AVOutputFormat& container) {
    const AVCodecParameters& par = *video.codecpar;
    const bool mpeg2 = par.codec_id == AV_CODEC_ID_MPEG2VIDEO;
    const char* name = mpeg2 ? "MPEG-2" : "MPEG-4";
    if (par.format != AV_PIX_FMT_YUV420P)
        return std::string("the pixel format of its ") + name + " pictures cannot be matched";
    // AVI keeps no showing times of reordered pictures; in program streams the copied pictures
    // after the head do not decode.
    if (!IsContainer(container, {"mpegts", "mp4", "mov", "matroska"}))
        return std::string("the container ") + container.name + " cannot carry its " + name +
               " pictures re-encoded beside the copied ones";
    if (StreamFrameRate(video).num <= 0)
        return "its frame rate is unknown";
    if (mpeg2)
        return {};
    const TMpeg4Vol vol = ReadMpeg4Vol(par.extradata, par.extradata_size);
    if (vol.Sprites)
        return "its MPEG-4 pictures use global motion compensation";
    if (vol.Interlaced)
        return "its MPEG-4 pictures are interlaced";
    if (!vol.Read || !vol.Rectangular || vol.NotEightBit)
        return "its MPEG-4 header cannot be matched";
    return {};
}

// Why the source's pictures cannot get a matching head in this container; empty when they can.
std::string Refusal(const AVStream& video, const AVOutputFormat& container) {
    const AVCodecParameters& par = *video.codecpar;
    if (IsMpegVideo(par.codec_id))
        return MpegVideoRefusal(video, container);
    if (par.codec_id != AV_CODEC_ID_H264 && !IsHevc(par))
        return std::string("its pictures are ") + avcodec_get_name(par.codec_id) +
               ", not H.264, HEVC, MPEG-2 or MPEG-4";
    const bool matchable =
        par.format == AV_PIX_FMT_YUV420P ||
        (IsHevc(par) ? par.format == AV_PIX_FMT_YUV420P10LE : par.format == AV_PIX_FMT_YUVJ420P);
    if (!matchable)
        return "its pixel format cannot be matched";
    // H.264 fields are matched by the runs' encoder, see H264FieldOrder.
    if (IsHevc(par) && IsInterlaced(par))
        return "its pictures are interlaced";
    const bool inBand = IsContainer(container, {"mpegts"});
    const bool holdsCodecHeader = IsContainer(container, {"mp4", "mov", "matroska"});
    if (!inBand && !holdsCodecHeader)
        return std::string("the container ") + container.name + " cannot carry two parameter sets";
    const bool avcc = IsAvcC(par.extradata, par.extradata_size);
    if (holdsCodecHeader && (!avcc || RecordLengthSize(par) != 4))
        return "its codec header has an unusual form";
    if (inBand && avcc)
        return "its pictures are stored length-prefixed";
    if (StreamFrameRate(video).num <= 0)
        return "its frame rate is unknown";
    return {};
}

// Whether an H.264 source's runs are coded interlaced, and with which field first until their
// frames' own flags say: as the first of the key frames they are decoded from and the copy starts
// with that tells; why they cannot match the source, else empty.
std::string H264FieldOrder(const AVCodecParameters& par, std::initializer_list<const TBytes*> keys,
                           AVFieldOrder& order) {
    order = AV_FIELD_PROGRESSIVE;
    for (const TBytes* key : keys) {
        const TH264FieldCoding coding = ReadH264FieldCoding(par, key->data(), static_cast<int>(key->size()));
        // The runs code frames: a packet holding a field may hold its pair or leave it to the next.
        if (coding.Read && coding.SingleField)
            return "its pictures are coded as separate fields";
        if (order == AV_FIELD_PROGRESSIVE && coding.Read &&
            (coding.Order == AV_FIELD_TT || coding.Order == AV_FIELD_BB))
            order = coding.Order;
    }
    if (order == AV_FIELD_PROGRESSIVE && IsInterlaced(par)) {
        if (par.field_order != AV_FIELD_TT && par.field_order != AV_FIELD_BB)
            return "its field order cannot be matched";
        order = par.field_order;
    }
    return {};
}

std::string FallbackText(const std::string& why, const THeadScan& scan, const AVStream& video,
                         int64_t mediaStart) {
    std::string where = "the key frame before the start tag";
    if (scan.KeyBefore != AV_NOPTS_VALUE) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f",
                      (av_rescale_q(scan.KeyBefore, video.time_base, AV_TIME_BASE_Q) - mediaStart) / 1e6);
        where = std::string("the key frame at ") + seconds + " s";
    }
    return "The clip does not start exactly at its start tag (" + why + "): it starts at " + where;
}

} // namespace

TExactStart PlanExactStart(const std::string& fileName, const AVStream& video,
                           const AVOutputFormat& container, const TTimeWindow& window, int64_t mediaStart) {
    TExactStart plan;
    plan.VideoStream = video.index;
    const AVRational rate = CountingFrameRate(video);
    TRunSpan& head = plan.Head;
    head.Duration = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), video.time_base));
    // Rounded up, so that the pictures kept are those a re-encoded clip keeps: from the first shown
    // at or after the tag to the last shown before the end.
    const auto inStream = [&](int64_t time) {
        return av_rescale_q_rnd(time, AV_TIME_BASE_Q, video.time_base, AV_ROUND_UP);
    };
    const int64_t tag = inStream(window.Start);
    const int64_t end = window.Open() ? INT64_MAX : inStream(window.End);
    const THeadScan scan = ScanHead(fileName, video, tag, end);
    auto fallBack = [&](const std::string& why) {
        plan.Fallback = FallbackText(why, scan, video, mediaStart);
        return plan;
    };
    if (scan.KeyBefore == AV_NOPTS_VALUE)
        return fallBack("no key frame was found before it");
    head.CopyFrom = scan.CopyPts;
    head.KeepUntil = scan.CopyPts;
    plan.FirstPicture = av_rescale_q(scan.FirstShown, video.time_base, AV_TIME_BASE_Q);
    // When the first picture is a key frame the copy simply starts there.
    const bool needsHead = !scan.Found || scan.CopyPts != scan.FirstShown;
    const std::string refusal = scan.Packed ? "its MPEG-4 pictures are packed several to a packet"
                                : scan.Mpeg2Pictures.Fields ? "its MPEG-2 pictures are coded as single fields"
                                : scan.Mpeg2Pictures.RepeatsFields ? "its MPEG-2 pictures repeat fields"
                                                                   : Refusal(video, container);
    if (needsHead && !refusal.empty())
        return fallBack(refusal);
    // A clip inside one group is shorter than the group: it is made anew whole.
    const bool whole = !scan.Found && !scan.KeyInside && !window.Open() && scan.FirstShown != AV_NOPTS_VALUE;
    if (!scan.Found && !whole)
        return fallBack("no key frame to copy from lies inside the clip");

    const AVCodecParameters& par = *video.codecpar;
    const bool mpeg = IsMpegVideo(par.codec_id);
    const bool inBandSets = !IsAvcC(par.extradata, par.extradata_size);
    TParameterSetIds ids;
    const auto collect = [&](const uint8_t* data, int size, int lengthSize) {
        if (!mpeg)
            (IsHevc(par) ? CollectHevcParameterSetIds : CollectParameterSetIds)(data, size, lengthSize, ids);
    };
    collect(par.extradata, par.extradata_size, 0);
    collect(scan.CopyData.data(), static_cast<int>(scan.CopyData.size()), inBandSets ? 0 : 4);
    const TTailScan tail =
        window.Open() || whole ? TTailScan{} : ScanTail(fileName, video, scan.CopyPts, end);
    collect(tail.DecodeKeyData.data(), static_cast<int>(tail.DecodeKeyData.size()), inBandSets ? 0 : 4);
    AVFieldOrder fieldOrder = AV_FIELD_PROGRESSIVE;
    std::string fieldRefusal =
        par.codec_id == AV_CODEC_ID_H264
            ? H264FieldOrder(par, {&scan.KeyBeforeData, &scan.CopyData, &tail.DecodeKeyData}, fieldOrder)
            : "";
    // Read back from Matroska by FFmpeg, or from MPEG-TS by our player, the copied pictures after
    // an interlaced head are lost up to the next key frame.
    if (fieldRefusal.empty() && fieldOrder != AV_FIELD_PROGRESSIVE && !IsContainer(container, {"mp4", "mov"}))
        fieldRefusal = std::string("the container ") + container.name +
                       " cannot carry its interlaced pictures re-encoded beside the copied ones";
    if (!fieldRefusal.empty() && (needsHead || whole))
        return fallBack(fieldRefusal);
    head.FieldOrder = fieldOrder;
    if (ids.Sps.empty())
        ids.Sps.insert(0);
    // HEVC runs share the one number they can take: their sets must then be alike.
    const int hevcId = FreeHevcParameterSetId(ids);
    // Each run gets a number of its own and its sets listed beside the source's.
    auto prepare = [&](TRunSpan& span, std::shared_ptr<TReencodedRun>& run) -> std::string {
        span.InBandSets = inBandSets;
        if (mpeg) {
            // Each run's pictures follow a header of their own, in the stream.
            auto opened = std::make_shared<TReencodedRun>();
            std::string why;
            if (!opened->Open(video, span, why))
                return why;
            run = std::move(opened);
            return {};
        }
        span.ParameterSetId = IsHevc(par) ? hevcId : FreeParameterSetId(ids);
        if (span.ParameterSetId < 0)
            return IsHevc(par) ? "it uses the parameter set number 15 that the re-encoded pictures need"
                               : "it uses every parameter set number";
        ids.Sps.insert(span.ParameterSetId);
        ids.Pps.insert(span.ParameterSetId);
        auto opened = std::make_shared<TReencodedRun>();
        std::string why;
        if (!opened->Open(video, span, why))
            return why;
        if (inBandSets) {
            run = std::move(opened);
            return {};
        }
        const bool first = plan.CodecHeader.empty();
        TBytes merged = (IsHevc(par) ? MergeHvcC : MergeAvcC)(
            first ? par.extradata : plan.CodecHeader.data(),
            first ? par.extradata_size : static_cast<int>(plan.CodecHeader.size()), opened->Sets(),
            opened->SetsSize());
        if (merged.empty())
            return "its codec header cannot list another parameter set";
        plan.CodecHeader = std::move(merged);
        run = std::move(opened);
        return {};
    };
    if (whole) {
        head.CopyFrom = AV_NOPTS_VALUE;
        head.KeepFrom = scan.FirstShown;
        head.KeepUntil = end;
        if (const std::string why = prepare(head, plan.HeadRun); !why.empty())
            return fallBack(why);
        plan.Note = "The clip is re-encoded whole, as no key frame lies inside it to copy from";
        return plan;
    }
    if (needsHead) {
        head.KeepFrom = scan.FirstShown;
        head.DtsLead =
            scan.CopyDts != AV_NOPTS_VALUE ? scan.CopyPts - scan.CopyDts : par.video_delay * head.Duration;
        head.DtsLead = std::max<int64_t>(0, head.DtsLead);
        head.EndsSequence = IsHevcCra(par, scan.CopyData.data(), static_cast<int>(scan.CopyData.size()));
        if (const std::string why = prepare(head, plan.HeadRun); !why.empty())
            return fallBack(why);
        // The copied pictures are read with the source's header again, not the head's.
        if (mpeg &&
            LeadingSequenceHeader(par.codec_id, scan.CopyData.data(), static_cast<int>(scan.CopyData.size()))
                .empty()) {
            plan.SequenceHeader = LeadingSequenceHeader(par.codec_id, par.extradata, par.extradata_size);
            if (plan.SequenceHeader.empty())
                plan.SequenceHeader = scan.SequenceHeader;
            if (plan.SequenceHeader.empty())
                return fallBack("its sequence header was not found");
        }
    }
    if (window.Open())
        return plan;
    plan.ExactEnd = true;
    plan.EndPts = end;
    if (!tail.Reordered)
        return plan;
    auto plainEnd = [&](const std::string& why) {
        plan.ExactEnd = false;
        plan.Note = "The clip does not end exactly at its end tag (" + why +
                    "): it ends with the pictures decoded before the end tag";
        return plan;
    };
    if (!refusal.empty() || !fieldRefusal.empty())
        return plainEnd(refusal.empty() ? fieldRefusal : refusal);
    if (tail.DecodeFrom == AV_NOPTS_VALUE)
        return plainEnd("no key frame was found before it inside the clip");
    TRunSpan& run = plan.Tail;
    run.Duration = head.Duration;
    run.FieldOrder = fieldOrder;
    run.KeepFrom = tail.FirstShown;
    run.KeepUntil = plan.EndPts;
    // The tail's first picture takes the decoding time of the first packet not copied.
    const int64_t cutDts =
        tail.CutDts != AV_NOPTS_VALUE ? tail.CutDts : tail.CutPts - par.video_delay * run.Duration;
    run.DtsLead = std::max<int64_t>(0, tail.FirstShown - cutDts);
    if (const std::string why = prepare(run, plan.TailRun); !why.empty())
        return plainEnd(why);
    plan.StopCopyAt = tail.CutPts;
    plan.TailDecodeFrom = tail.DecodeFrom;
    return plan;
}

} // namespace ff
