#include "OutputStream.h"

#include "FFError.h"
#include "FrameRate.h"

#include <algorithm>
#include <cstring>

namespace ff {

int TStreamWriter::Write(AVPacket* packet, AVRational from, AVStream& to, bool isVideo, std::string& error) {
    av_packet_rescale_ts(packet, from, to.time_base);
    packet->stream_index = to.index;
    if (isVideo && !picturesOpened_) {
        const int ret = OpenPictures(*packet, to, error);
        if (ret < 0)
            return ret;
    }
    // Muxers need increasing decoding times; sources with gaps in their stamps get nudged forward.
    if (packet->dts != AV_NOPTS_VALUE && lastDts_ != AV_NOPTS_VALUE) {
        const int64_t least = lastDts_ + ((file_.Context()->oformat->flags & AVFMT_TS_NONSTRICT) ? 0 : 1);
        if (packet->dts < least) {
            if (packet->pts != AV_NOPTS_VALUE && packet->pts >= packet->dts)
                packet->pts = std::max(packet->pts, least);
            packet->dts = least;
        }
    }
    if (packet->dts != AV_NOPTS_VALUE)
        lastDts_ = packet->dts;
    const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    const bool shown = ts == AV_NOPTS_VALUE || ts >= 0;
    if (ts != AV_NOPTS_VALUE) {
        const int64_t end =
            av_rescale_q(ts + std::max<int64_t>(packet->duration, 0), to.time_base, AV_TIME_BASE_Q);
        lastEnd_ = std::max(lastEnd_, end);
        if (end > progress_.OutputTime.load())
            progress_.OutputTime.store(end);
    }
    if (isVideo) {
        size_t size = 0;
        if (const uint8_t* stats = av_packet_get_side_data(packet, AV_PKT_DATA_QUALITY_STATS, &size);
            stats && size >= 4) {
            int32_t quality = 0;
            std::memcpy(&quality, stats, 4);
            progress_.Quality.store(static_cast<float>(quality) / FF_QP2LAMBDA);
        }
    }
    const int ret = file_.Write(packet, error);
    if (ret < 0)
        return ret;
    if (shown)
        ++shownPackets_;
    if (isVideo)
        progress_.Frames.fetch_add(1);
    progress_.Bytes.store(file_.BytesWritten());
    return 0;
}

int TStreamWriter::OpenPictures(const AVPacket& first, AVStream& to, std::string& error) {
    picturesOpened_ = true;
    // A file that places packets one after another shows its first picture in the slot of its
    // decoding time, reordered pictures that many slots later; without a decoding time the
    // muxer counts the reorder delay back from the showing time.
    const int64_t slot = DecodingTime(to, first);
    if (slot == AV_NOPTS_VALUE)
        return 0;
    file_.SetPictureStart(av_rescale_q(slot, to.time_base, AV_TIME_BASE_Q));
    if (!file_.PlaysStreamsFromFirstPacket())
        return 0;
    // Pictures that start after the clip (the first key picture comes late): empty frames fill
    // the slots before them, so they keep their time.
    PacketPtr empty = MakePacket();
    if (!empty) {
        error = FFErrorText("Cannot fill the start of the pictures", AVERROR(ENOMEM));
        return AVERROR(ENOMEM);
    }
    for (int64_t at = 0; at < slot; ++at) {
        empty->stream_index = to.index;
        empty->pts = at;
        empty->dts = at;
        lastDts_ = at;
        const int ret = file_.Write(empty.get(), error);
        if (ret < 0)
            return ret;
    }
    return 0;
}

} // namespace ff
