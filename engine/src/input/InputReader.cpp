#include "InputReader.h"

#include "FFError.h"
#include "FrameRate.h"

#include <algorithm>

namespace ff {
namespace {

constexpr int kMaxSeekAttempts = 12;
constexpr int64_t kFirstBackoff = AV_TIME_BASE;    // µs
constexpr int64_t kSoundLookBack = 1000;           // µs before a key picture's decoding: an earlier one
constexpr int64_t kStampSlack = 60 * AV_TIME_BASE; // µs past the stated end that a stamp may still lie

// µs: the latest stamp a stream or file that starts at `start` and lasts `duration` (µs) may hold.
int64_t LatestStamp(int64_t start, int64_t duration) {
    return start + duration + std::max(kStampSlack, duration);
}

// An MPEG-1/2 picture's place in display order: its GOP's first picture plus its temporal
// reference. `gopStart` (pictures counted before the GOP header) is updated when the packet opens
// a GOP. -1 when the packet holds no picture header or no GOP was seen yet.
int64_t MpegDisplayIndex(const AVPacket& packet, int64_t decodeIndex, int64_t& gopStart) {
    for (int i = 0; i + 5 < packet.size; ++i) {
        const uint8_t* p = packet.data + i;
        if (p[0] != 0 || p[1] != 0 || p[2] != 1)
            continue;
        if (p[3] == 0xB8)
            gopStart = decodeIndex;
        else if (p[3] == 0)
            return gopStart < 0 ? -1 : gopStart + ((p[4] << 2) | (p[5] >> 6));
    }
    return -1;
}

} // namespace

bool StampedInDisplayOrder(const AVStream& stream) {
    const AVCodecID codec = stream.codecpar->codec_id;
    return codec == AV_CODEC_ID_MPEG1VIDEO || codec == AV_CODEC_ID_MPEG2VIDEO;
}

TInputReader::TInputReader(TPacketSource& source, int videoStream, std::string inputName)
    : source_(source), videoStream_(videoStream), inputName_(std::move(inputName)),
      hasTimestamps_(source.HasTimestamps()) {
    const AVFormatContext& format = source.Format();
    mediaStart_ = format.start_time == AV_NOPTS_VALUE ? 0 : format.start_time;
    // A length guessed from the bit rate is no bound; one the container states or its stamps show is.
    if (format.duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
        return;
    if (format.duration > 0)
        fileLatestStamp_ = LatestStamp(mediaStart_, format.duration);
    // A stream's own end bounds its stamps: the file's end may come from a stream that damage
    // made up, claiming hours.
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        const int64_t start = stream.start_time == AV_NOPTS_VALUE
                                  ? mediaStart_
                                  : av_rescale_q(stream.start_time, stream.time_base, AV_TIME_BASE_Q);
        const int64_t duration = av_rescale_q(stream.duration, stream.time_base, AV_TIME_BASE_Q);
        streamLatestStamps_.push_back(stream.duration > 0 ? LatestStamp(start, duration) : fileLatestStamp_);
    }
}

bool TInputReader::PastTheEnd(int64_t stamp, int streamIndex) const {
    const AVStream& stream = *source_.Format().streams[streamIndex];
    const int64_t latest = size_t(streamIndex) < streamLatestStamps_.size() ? streamLatestStamps_[streamIndex]
                                                                            : fileLatestStamp_;
    return stamp != AV_NOPTS_VALUE && latest != AV_NOPTS_VALUE &&
           av_compare_ts(stamp, stream.time_base, latest, AV_TIME_BASE_Q) > 0;
}

void TInputReader::MendStampsPastTheEnd(AVPacket& packet) {
    const AVStream& stream = *source_.Format().streams[packet.stream_index];
    if (nextDts_.size() <= size_t(packet.stream_index))
        nextDts_.resize(packet.stream_index + 1, AV_NOPTS_VALUE);
    int64_t& next = nextDts_[packet.stream_index];
    // A damaged stamp: filling the gap up to it would make hours of a one-second file. The packet
    // follows the one before it instead, keeping its own reorder lead.
    if (PastTheEnd(packet.dts, packet.stream_index)) {
        const int64_t lead = packet.pts != AV_NOPTS_VALUE ? packet.pts - packet.dts : 0;
        packet.dts = next;
        packet.pts = next == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : next + lead;
    }
    if (PastTheEnd(packet.pts, packet.stream_index))
        packet.pts = packet.dts;
    if (packet.dts == AV_NOPTS_VALUE)
        return;
    int64_t duration = packet.duration;
    if (duration <= 0 && stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
        duration = av_rescale_q(1, av_inv_q(CountingFrameRate(stream)), stream.time_base);
    next = packet.dts + std::max<int64_t>(duration, 1);
}

int TInputReader::ReadStamped(AVPacket* packet) {
    const int ret = source_.ReadPacket(packet);
    if (ret >= 0)
        MendStampsPastTheEnd(*packet);
    if (ret < 0 || hasTimestamps_ || packet->stream_index != videoStream_)
        return ret;
    const AVStream& stream = *source_.Format().streams[videoStream_];
    const AVRational frameDuration = av_inv_q(CountingFrameRate(stream));
    // Pictures reordered by the codec (B-pictures) are shown at their display place (the
    // demuxer's guesses put them in decoding order); decoding times then run one picture behind
    // so that none comes after its showing.
    int64_t shown = -1;
    int reorderDepth = 1;
    if (StampedInDisplayOrder(stream)) {
        shown = MpegDisplayIndex(*packet, countedPackets_, gopStart_);
    } else if (stream.codecpar->codec_id == AV_CODEC_ID_H264 && stream.codecpar->video_delay > 0) {
        if (!h264Order_)
            h264Order_ = std::make_unique<TH264Order>();
        shown = h264Order_->DisplayIndex(*packet, countedPackets_);
        reorderDepth = stream.codecpar->video_delay;
    }
    if (shown >= 0) {
        packet->pts = av_rescale_q(shown, frameDuration, stream.time_base);
        packet->dts = av_rescale_q(countedPackets_ - reorderDepth, frameDuration, stream.time_base);
        packet->duration = av_rescale_q(1, frameDuration, stream.time_base);
    } else if (packet->dts == AV_NOPTS_VALUE && packet->pts == AV_NOPTS_VALUE) {
        packet->dts = av_rescale_q(countedPackets_, frameDuration, stream.time_base);
        packet->duration = av_rescale_q(1, frameDuration, stream.time_base);
    }
    ++countedPackets_;
    return ret;
}

TKeyScanResult TInputReader::ScanToKeyFrame(int64_t target) {
    return ScanToKeyPicture([this](AVPacket* packet) { return ReadStamped(packet); }, source_.Format(),
                            videoStream_, mediaStart_ + target, true, pending_);
}

int TInputReader::Start(int64_t target, std::string& error) {
    pending_.clear();
    if (target <= 0)
        return 0; // the source is still at its start
    if (!hasTimestamps_)
        return videoStream_ >= 0 ? ScanFromHere(target, error) : 0; // sound alone is trimmed when decoded
    if (videoStream_ < 0)
        return Checked(source_.SeekTo(mediaStart_ + target), error);

    int64_t backoff = 0;
    for (int attempt = 0; attempt < kMaxSeekAttempts; ++attempt) {
        const int64_t at = std::max<int64_t>(0, target - backoff);
        TKeyScanResult scan;
        const int ret = TrySeek(at, target, scan);
        if (ret == AVERROR_EXIT)
            return Checked(ret, error);
        if (ret >= 0 && scan.Found == TKeyScan::NoKey)
            return NoKeyFrame(scan, error);
        if (ret < 0 && attempt == 0 && ret != AVERROR_EOF)
            return ScanFromHere(target, error); // the container cannot seek: read up to the target
        if (ret >= 0 && scan.Found == TKeyScan::AtOrBefore)
            return TakeSoundBeforeKey(at, target, scan, error);
        if (at == 0)
            return Checked(ret, error); // nothing earlier to try: start with what the file begins with
        const int64_t overshoot = scan.KeyTime != AV_NOPTS_VALUE ? scan.KeyTime - (mediaStart_ + target) : 0;
        backoff = std::max({backoff * 2, kFirstBackoff, backoff + overshoot});
    }
    return 0;
}

int TInputReader::TrySeek(int64_t at, int64_t target, TKeyScanResult& scan) {
    pending_.clear();
    nextDts_.clear(); // what came before the seek leads nowhere
    const int ret = source_.SeekTo(mediaStart_ + at);
    if (ret < 0)
        return ret;
    // Containers with a coarse index (Matroska cues per cluster) land on an earlier key frame
    // than needed: the scan restarts from every later key frame up to the target.
    scan = ScanToKeyFrame(target);
    return scan.Error == AVERROR_EOF ? 0 : scan.Error;
}

int TInputReader::ScanFromHere(int64_t target, std::string& error) {
    // Keep the packets from the last key frame at or before the target; hand them out first.
    const TKeyScanResult scan = ScanToKeyFrame(target);
    if (scan.Found == TKeyScan::NoKey)
        return NoKeyFrame(scan, error);
    return Checked(scan.Error == AVERROR_EOF ? 0 : scan.Error, error);
}

int TInputReader::Checked(int ret, std::string& error) const {
    if (ret < 0)
        error = FFErrorText("Cannot seek in the input file", ret, inputName_);
    return ret < 0 ? ret : 0;
}

int TInputReader::NoKeyFrame(const TKeyScanResult& scan, std::string& error) const {
    error = NoKeyPictureText(inputName_, scan);
    return AVERROR_INVALIDDATA;
}

int TInputReader::TakeSoundBeforeKey(int64_t at, int64_t target, const TKeyScanResult& first,
                                     std::string& error) {
    if (first.SoundFrom == AV_NOPTS_VALUE)
        return 0;
    bool sound = false;
    for (const PacketPtr& packet : pending_) {
        const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (packet->stream_index == videoStream_ || time == AV_NOPTS_VALUE)
            continue;
        if (av_rescale_q(time, source_.Format().streams[packet->stream_index]->time_base, AV_TIME_BASE_Q) <=
            first.SoundFrom)
            return 0; // held
        sound = true;
    }
    const int64_t earlier = first.SoundFrom - mediaStart_ - kSoundLookBack;
    if (!sound || earlier < 0 || earlier >= at)
        return 0;
    TKeyScanResult again;
    if (TrySeek(earlier, target, again) >= 0 && again.Found == TKeyScan::AtOrBefore &&
        again.KeyTime == first.KeyTime)
        return 0;
    return Checked(TrySeek(at, target, again), error); // another key picture: back to the first landing
}

int TInputReader::Read(AVPacket* packet) {
    if (!pending_.empty()) {
        av_packet_move_ref(packet, pending_.front().get());
        pending_.pop_front();
        return 0;
    }
    return ReadStamped(packet);
}

} // namespace ff
