/*
 * Copies one stream's packets to the output undecoded, with an optional re-encoded head before
 * them and tail after them. Handle fills in missing times and offers the packet to the head until
 * that is done; Copy then feeds the tail and drops, writes or ends. Whatever is written goes
 * through Pass, which moves it to the output clock. StartExactly and EndExactly come before Setup,
 * which builds the stream from what they stored. Finish, called from outside or by Copy at the
 * end, flushes head, held key frame, tail and filter in that order.
 */
#include "StreamCopy.h"

#include "FFError.h"
#include "FrameRate.h"
#include "StreamPlan.h"

#include <algorithm>
#include <cstring>

namespace ff {
namespace {

// Containers that keep H.264/HEVC as start-code streams and do not convert by themselves.
bool WantsStartCodes(const AVOutputFormat& format) {
    for (const char* name : {"avi", "mpeg", "vob", "dvd", "svcd", "vcd", "h264", "hevc", "asf", "asf_stream"})
        if (std::strcmp(format.name, name) == 0)
            return true;
    return false;
}

// The avcC and hvcC headers open with version byte 1, while start-code extradata opens with zero
// bytes, so the first byte tells the layouts apart. Null means the packets go out as they are,
// which includes streams without extradata.
const char* StartCodeFilter(const AVCodecParameters& par) {
    const bool lengthPrefixed = par.extradata_size > 0 && par.extradata[0] == 1;
    if (!lengthPrefixed)
        return nullptr;
    if (par.codec_id == AV_CODEC_ID_H264)
        return "h264_mp4toannexb";
    if (par.codec_id == AV_CODEC_ID_HEVC)
        return "hevc_mp4toannexb";
    return nullptr;
}

// The source's codec tag when the container reads it as the same codec, else 0 (the muxer picks).
unsigned int CopiedCodecTag(const AVOutputFormat& format, const AVCodecParameters& par) {
    unsigned int tag = 0;
    // The source's tag stays when the container has no tag table, when its table maps the tag to
    // the same codec, or when the table has no tag for this codec. The looked-up value itself is
    // not used, only whether one was found.
    if (!format.codec_tag || av_codec_get_id(format.codec_tag, par.codec_tag) == par.codec_id ||
        !av_codec_get_tag2(format.codec_tag, par.codec_id, &tag))
        return par.codec_tag;
    return 0;
}

} // namespace

std::string CopyDoubt(const AVOutputFormat& format, const AVCodecParameters& par) {
    if (avformat_query_codec(&format, par.codec_id, FF_COMPLIANCE_NORMAL) != 0)
        return {}; // listed, or the muxer keeps no list
    return "The container " + std::string(format.name) + " cannot hold the input's " +
           avcodec_get_name(par.codec_id) + " stream without re-encoding";
}

TStreamCopy::TStreamCopy(const AVStream& input, const TTimeWindow& window, TStreamWriter writer)
    : TOutputStream(input.index, input.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !IsCoverArt(input),
                    writer),
      input_(input), window_(window), filtered_(MakePacket()), heldKey_(MakePacket()) {
    paces_ = RunsThroughTheClip(input);
}

void TStreamCopy::StartExactly(int64_t copyFrom, std::shared_ptr<TReencodedRun> head, TBytes codecHeader,
                               TBytes sequenceHeader) {
    // With a head, AV_NOPTS_VALUE here means that the head makes the whole clip, and Handle then
    // ends it by decoding time.
    copyFrom_ = copyFrom;
    head_ = std::move(head);
    codecHeader_ = std::move(codecHeader);
    sequenceHeader_ = std::move(sequenceHeader);
}

void TStreamCopy::EndExactly(int64_t endPts, std::shared_ptr<TReencodedRun> tail, int64_t stopCopyAt,
                             int64_t tailFrom) {
    // Without a tail, only endPts has an effect: Copy looks at the other two times only when there
    // is a tail.
    endPts_ = endPts;
    tail_ = std::move(tail);
    stopCopyAt_ = stopCopyAt;
    tailFrom_ = tailFrom;
}

int TStreamCopy::Start(std::string& error) {
    const int ret = head_ ? head_->Start(error) : 0;
    return ret < 0 || !tail_ ? ret : tail_->Start(error);
}

bool TStreamCopy::Setup(TOutputFile& file, std::string& error) {
    const AVOutputFormat& format = *file.Context()->oformat;
    const AVCodecParameters& par = *input_.codecpar;
    file_ = &file;
    output_ = file.AddStream(error);
    if (!output_)
        return false;
    int ret = avcodec_parameters_copy(output_->codecpar, &par);
    // Players turn the copied pictures as they turned the source's.
    size_t matrixSize = 0;
    // The matrix is read from the stream's side data, not from the parameters just copied, so it
    // needs a copy of its own. The new buffer belongs to the output stream.
    if (const uint8_t* matrix = av_stream_get_side_data(&input_, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize);
        ret >= 0 && matrix) {
        uint8_t* copy = av_stream_new_side_data(output_, AV_PKT_DATA_DISPLAYMATRIX, matrixSize);
        if (copy)
            std::memcpy(copy, matrix, matrixSize);
        else
            ret = AVERROR(ENOMEM);
    }
    if (ret >= 0 && WantsStartCodes(format)) {
        if (const char* name = StartCodeFilter(par)) {
            const AVBitStreamFilter* filter = av_bsf_get_by_name(name);
            if (!filter) {
                error = std::string("The FFmpeg libraries lack the filter ") + name +
                        " that this container needs for the copied stream";
                return false;
            }
            AVBSFContext* raw = nullptr;
            ret = av_bsf_alloc(filter, &raw);
            // Owned at once, so the filter context is freed whichever later step fails.
            bsf_.reset(raw);
            if (ret >= 0)
                ret = avcodec_parameters_copy(bsf_->par_in, &par);
            if (ret >= 0) {
                // Input parameters and time base must be set before av_bsf_init, which fills
                // par_out from them. That holds the parameter sets in start-code form and so
                // replaces the source's parameters on the output.
                bsf_->time_base_in = input_.time_base;
                ret = av_bsf_init(bsf_.get());
            }
            if (ret >= 0)
                ret = avcodec_parameters_copy(output_->codecpar, bsf_->par_out);
        }
    }
    if (ret < 0) {
        error = FFErrorText("Cannot prepare the copy of the input stream", ret, {}, input_.index);
        return false;
    }
    if (!codecHeader_.empty()) {
        AVCodecParameters& out = *output_->codecpar;
        // The joint header replaces whatever extradata the source or the filter left. The size is
        // cleared along with the pointer, so that a failed allocation does not leave a length
        // without data.
        av_freep(&out.extradata);
        out.extradata_size = 0;
        // The parameters free this buffer themselves, so it must come from FFmpeg's allocator; the
        // zeroed padding is there for parsers that read past the end.
        out.extradata = static_cast<uint8_t*>(av_mallocz(codecHeader_.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!out.extradata) {
            error =
                FFErrorText("Cannot prepare the copy of the input stream", AVERROR(ENOMEM), {}, input_.index);
            return false;
        }
        std::memcpy(out.extradata, codecHeader_.data(), codecHeader_.size());
        out.extradata_size = static_cast<int>(codecHeader_.size());
    }
    // Set after the parameter copies, as each of them brings a tag along that would overwrite this
    // one.
    output_->codecpar->codec_tag = CopiedCodecTag(format, par);
    // Only a hint, since a muxer may choose another time base when it writes its header. Pass
    // therefore names the input's time base with each packet.
    output_->time_base = input_.time_base;
    output_->avg_frame_rate = input_.avg_frame_rate;
    output_->r_frame_rate = input_.r_frame_rate;
    output_->sample_aspect_ratio = input_.sample_aspect_ratio;
    return true;
}

int TStreamCopy::Handle(AVPacket* packet, std::string& error) {
    PacketUnref release(packet);
    if (finished_)
        return 0;
    // Done before the head sees the packet, so that the predicted time keeps counting through the
    // packets the head takes.
    FillTimes(*packet);
    if (head_ && !head_->Done()) {
        // A head that makes the whole clip has had every picture shown before the end once a
        // packet is decoded at or after it.
        if (copyFrom_ == AV_NOPTS_VALUE && packet->dts != AV_NOPTS_VALUE &&
            av_rescale_q(packet->dts, input_.time_base, AV_TIME_BASE_Q) >= window_.End)
            return Finish(error);
        const int taken = head_->Handle(
            packet, [this, &error](AVPacket* p) { return Pass(p, error); }, error);
        // The head has decoded this key frame, but its copy must wait until the leading pictures
        // are written. It needs a reference of its own because `release` drops the caller's on
        // return.
        if (taken == TReencodedRun::kCopyAfterHead)
            return heldKey_ ? av_packet_ref(heldKey_.get(), packet) : AVERROR(ENOMEM);
        // Turns the head's 1 for a packet it took into 0 and lets a negative error through.
        if (taken != 0)
            return std::min(taken, 0);
        // The head is complete, so the held key frame goes out before the current packet, which
        // follows it in decoding order. Copying it may already end the clip, and then the current
        // packet is not wanted.
        if (const int ret = CopyHeldKeyFrame(error); ret < 0 || finished_)
            return ret;
    }
    return Copy(packet, error);
}

int TStreamCopy::CopyHeldKeyFrame(std::string& error) {
    // The reference is dropped after copying, so a second call finds no data and does nothing.
    if (!heldKey_ || !heldKey_->data)
        return 0;
    PacketUnref release(heldKey_.get());
    return Copy(heldKey_.get(), error);
}

int TStreamCopy::Copy(AVPacket* packet, std::string& error) {
    if (endPts_ != AV_NOPTS_VALUE && packet->pts != AV_NOPTS_VALUE) {
        const bool key = packet->flags & AV_PKT_FLAG_KEY;
        // Without a tail, the first packet shown at or after the end closes the stream and is
        // itself not written.
        if (!tail_ && packet->pts >= endPts_)
            return Finish(error); // nothing decoded later is shown before the end
        // Both flags stay set once their packet has come, because packets after it in decoding
        // order may be shown earlier. With stopCopyAt_ at 40 and the order 30, 40, 34, 37, only 30
        // is still copied; 34 and 37 are left to the tail.
        tailFed_ = tailFed_ || (tail_ && key && packet->pts == tailFrom_);
        copyStopped_ = copyStopped_ || (tail_ && packet->pts == stopCopyAt_);
        if (tailFed_) {
            // Between the tail's key frame and the stop, a packet is both decoded by the tail and
            // copied below, so the tail must leave its data intact.
            const int ret = tail_->Handle(
                packet, [this, &error](AVPacket* p) { return Pass(p, error); }, error);
            if (ret < 0)
                return ret;
        }
        if (copyStopped_) {
            // Reading goes on after the copy has stopped so that the tail gets the pictures it
            // needs; Finish writes out its rest once decoding time reaches the window's end.
            const int64_t time = av_rescale_q(packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts,
                                              input_.time_base, AV_TIME_BASE_Q);
            return time >= window_.End ? Finish(error) : 0;
        }
    }
    const int64_t ts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    if (ts != AV_NOPTS_VALUE) {
        const int64_t time = av_rescale_q(ts, input_.time_base, AV_TIME_BASE_Q);
        // Decoding time decides, since a picture shown past the end may be needed by ones shown
        // before it. With the end at 10 s and no exact end set, a packet decoded at 9.9 s and
        // shown at 10.1 s is still written.
        if (time >= window_.End) {
            return Finish(error);
        }
        const int64_t shown = packet->pts != AV_NOPTS_VALUE
                                  ? av_rescale_q(packet->pts, input_.time_base, AV_TIME_BASE_Q)
                                  : time;
        // Leaves started_ unset, so a key frame dropped here does not open the video; the pictures
        // after it wait for the next key frame.
        if (shown < window_.DropBefore)
            return 0;
    }
    // Before the copy's key frame, and after it those shown before it: the head's pictures, or
    // pictures before the clip.
    if (isVideo_ &&
        ((!started_ && !(packet->flags & AV_PKT_FLAG_KEY)) ||
         (copyFrom_ != AV_NOPTS_VALUE && packet->pts != AV_NOPTS_VALUE && packet->pts < copyFrom_)))
        return 0;
    // Checked only until the first packet gets through, so that no gap is cut into sound already
    // running.
    if (!isVideo_ && !started_ && (HeardEarly(*packet) || BeforeSoundStart(*packet)))
        return 0;
    // The header goes out once, before the first copied picture. This path passes by the filter,
    // which is set up only for H.264 and HEVC.
    if (isVideo_ && !started_ && !sequenceHeader_.empty()) {
        started_ = true;
        return PassWithSequenceHeader(*packet, error);
    }
    started_ = true;
    if (!bsf_)
        return Pass(packet, error);
    // The filter takes over the packet's data and may return none, one or several packets for it,
    // so it is drained until it asks for more.
    int ret = av_bsf_send_packet(bsf_.get(), packet);
    while (ret >= 0) {
        ret = av_bsf_receive_packet(bsf_.get(), filtered_.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return 0;
        if (ret >= 0)
            ret = Pass(filtered_.get(), error);
    }
    // A failed Pass may already have given its reason, which is kept.
    if (error.empty())
        error = FFErrorText("Cannot convert the copied stream", ret, {}, input_.index);
    return ret;
}

bool TStreamCopy::HeardEarly(const AVPacket& packet) const {
    if (!file_->PlaysStreamsFromFirstPacket() || packet.pts == AV_NOPTS_VALUE)
        return false;
    // Such a file starts with the clip's first picture, or at the clip's start when the pictures
    // come later; sound before that would be heard early. The packet nearest to it opens the sound.
    const int64_t pictureStart = file_->PictureStart();
    // Pictures starting at -40000 µs let the sound start there too; a start at 80000 µs, or none
    // known, counts as 0.
    const int64_t start = pictureStart == AV_NOPTS_VALUE ? 0 : std::min<int64_t>(pictureStart, 0);
    const int64_t time = av_rescale_q(packet.pts, input_.time_base, AV_TIME_BASE_Q) - window_.Start;
    const int64_t halfDuration = av_rescale_q(packet.duration, input_.time_base, AV_TIME_BASE_Q) / 2;
    // The packet's middle is compared: with a start of 0 and 20 ms packets, one at -12 ms has its
    // middle at -2 ms and is dropped, while one at -8 ms has it at 2 ms and opens the sound.
    return time + halfDuration < start;
}

bool TStreamCopy::BeforeSoundStart(const AVPacket& packet) const {
    // Copy asks this for streams other than video, so subtitles must be let through here.
    // INT64_MIN stands for no limit.
    if (input_.codecpar->codec_type != AVMEDIA_TYPE_AUDIO || packet.pts == AV_NOPTS_VALUE ||
        window_.SoundFrom == INT64_MIN)
        return false;
    // Stays on the source clock, as SoundFrom does, whereas HeardEarly compares on the output
    // clock.
    const int64_t time = av_rescale_q(packet.pts, input_.time_base, AV_TIME_BASE_Q);
    const int64_t halfDuration = av_rescale_q(packet.duration, input_.time_base, AV_TIME_BASE_Q) / 2;
    return time + halfDuration < window_.SoundFrom;
}

void TStreamCopy::FillTimes(AVPacket& packet) {
    // Program streams leave out times on some packets: continue from the last one, as the muxer
    // needs every packet timed.
    if (packet.dts == AV_NOPTS_VALUE && packet.pts != AV_NOPTS_VALUE && input_.codecpar->video_delay == 0)
        packet.dts = packet.pts;
    // Before the first timed packet there is no prediction either, and the packet stays untimed.
    // With reordered pictures a missing pts is not derived from the dts, as the two may differ.
    if (packet.dts == AV_NOPTS_VALUE)
        packet.dts = nextDts_;
    if (packet.pts == AV_NOPTS_VALUE && input_.codecpar->video_delay == 0)
        packet.pts = packet.dts;
    if (packet.dts == AV_NOPTS_VALUE)
        return;
    int64_t duration = packet.duration;
    // Without a duration, one picture or one audio frame is assumed: in a 1/90000 time base, 25
    // pictures a second give 3600, and 1024 samples at 48000 Hz give 1920.
    if (duration <= 0) {
        const AVCodecParameters& par = *input_.codecpar;
        const AVRational rate = StreamFrameRate(input_);
        if (isVideo_ && rate.num > 0)
            duration = av_rescale_q(1, av_inv_q(rate), input_.time_base);
        else if (!isVideo_ && par.frame_size > 0 && par.sample_rate > 0)
            duration = av_rescale_q(par.frame_size, {1, par.sample_rate}, input_.time_base);
    }
    // At least one tick is added, so that predicted times still advance when no duration is known.
    nextDts_ = packet.dts + std::max<int64_t>(duration, 1);
}

int TStreamCopy::Pass(AVPacket* packet, std::string& error) {
    // Head and tail packets arrive on the source clock too, so one shift lines them up with the
    // copied ones. A start of 2 s is 180000 ticks of 1/90000, which moves a pts of 183600 to 3600.
    // The packet is changed in place and must pass only once.
    const int64_t shift = av_rescale_q(window_.Start, AV_TIME_BASE_Q, input_.time_base);
    if (packet->pts != AV_NOPTS_VALUE)
        packet->pts -= shift;
    if (packet->dts != AV_NOPTS_VALUE)
        packet->dts -= shift;
    return writer_.Write(packet, input_.time_base, *output_, isVideo_, error);
}

int TStreamCopy::PassWithSequenceHeader(const AVPacket& packet, std::string& error) {
    // The picture data after the header stays the source's, byte for byte.
    PacketPtr out = MakePacket();
    const int size = static_cast<int>(sequenceHeader_.size()) + packet.size;
    int ret = out ? av_new_packet(out.get(), size) : AVERROR(ENOMEM);
    // Carries over times, flags and side data; the payload is filled in below.
    if (ret >= 0)
        ret = av_packet_copy_props(out.get(), &packet);
    if (ret < 0) {
        error = FFErrorText("Cannot copy the input stream", ret, {}, input_.index);
        return ret;
    }
    std::memcpy(out->data, sequenceHeader_.data(), sequenceHeader_.size());
    std::memcpy(out->data + sequenceHeader_.size(), packet.data, packet.size);
    return Pass(out.get(), error);
}

int TStreamCopy::Finish(std::string& error) {
    if (finished_)
        return 0;
    const auto write = [this, &error](AVPacket* p) { return Pass(p, error); };
    if (head_ && !head_->Done()) {
        int ret = head_->Finish(write, error);
        if (ret >= 0)
            ret = CopyHeldKeyFrame(error);
        // Copying the held key frame can reach the window's end and run Finish from within Copy;
        // the outer call then has nothing left to do.
        if (ret < 0 || finished_)
            return ret;
    }
    if (tail_ && !tail_->Done()) {
        const int ret = tail_->Finish(write, error);
        if (ret < 0)
            return ret;
    }
    // Set only after head and tail are flushed; from here on Handle ignores packets.
    finished_ = true;
    if (!bsf_ || !started_)
        return 0;
    // A null packet tells the filter that the stream has ended, so that it gives out what it still
    // holds.
    int ret = av_bsf_send_packet(bsf_.get(), nullptr);
    while (ret >= 0) {
        ret = av_bsf_receive_packet(bsf_.get(), filtered_.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return 0;
        if (ret >= 0)
            ret = Pass(filtered_.get(), error);
    }
    return ret;
}

} // namespace ff
