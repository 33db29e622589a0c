#include "Reader.h"

#include "ComponentMakers.h"
#include "FFError.h"
#include "KeyPicture.h"
#include "LocalFile.h"
#include "MediaFacts.h"
#include "PictureLimits.h"
#include "PictureTurn.h"
#include "VideoScaler.h"

#include <algorithm>
#include <limits>
#include <malloc.h>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace ff {
namespace {

// Must match AV_PIX_FMT_BGRA, the format CopyToBitmap converts to, since strides are computed from
// it.
constexpr int kBytesPerPixel = 4;
// How much a picture may cost before the video is taken for damaged: a stream whose pictures
// never decode must not be read to its end on the window's thread.
constexpr int kDecodePackets = 2000;
// 64 << 20 is 67,108,864 bytes. Whichever of the two limits is reached first ends the attempt.
constexpr int64_t kDecodeBytes = int64_t{64} << 20;

// Seek targets come from the windows unchecked; adding the start time must not overflow.
int64_t SaturatingAdd(int64_t a, int64_t b) {
    // A sum can overflow only when both operands have the same sign, so the sign of b tells which
    // end was passed: the largest target plus a start time of 1,400,000 stays at the maximum.
    int64_t sum;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

int64_t SaturatingSubtract(int64_t a, int64_t b) {
    // Here overflow needs operands of opposite signs, so a negative b means the result went past
    // the maximum.
    int64_t difference;
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return difference;
}

} // namespace

// A failed allocation is not reported here; LoadFile checks both pointers before it opens
// anything.
TDecoder::TDecoder() : packet_(MakePacket()), frame_(MakeFrame()) {}

TDecoder::~TDecoder() = default;

bool TDecoder::Fail(std::string text) {
    lastError_ = std::move(text);
    return false;
}

bool TDecoder::LoadFile(const std::string& fileName, const std::string& forcedFormat) {
    CloseFile();
    if (!packet_ || !frame_)
        return Fail(FFErrorText("Cannot open", AVERROR(ENOMEM), fileName));
    if (fileName.empty())
        return Fail("No file name given.");

    const AVInputFormat* inputFormat = nullptr;
    if (!forcedFormat.empty()) {
        inputFormat = av_find_input_format(forcedFormat.c_str());
        if (!inputFormat)
            return Fail("Unknown input format \"" + forcedFormat + "\".");
    }

    std::string error;
    if (!OpenLocalInput(fileName, inputFormat, nullptr, format_, error))
        return Fail(error);

    if (format_->nb_streams == 0) {
        format_.reset();
        return Fail("No audio or video stream in \"" + fileName + "\".");
    }
    fileName_ = fileName;
    lastError_.clear();
    return true;
}

void TDecoder::CloseFile() {
    const bool wasOpen = format_ != nullptr;
    pending_.clear();
    sws_.reset();
    codec_.reset();
    codecStream_ = -1;
    draining_ = false;
    if (frame_)
        av_frame_unref(frame_.get());
    hasFrame_ = false;
    format_.reset();
    fileName_.clear();
    // The decoder's picture buffers lie between long-lived allocations of the program (a join
    // list row each); without this, the freed pages stay resident: 150 KB more for every row.
    if (wasOpen)
        malloc_trim(0);
}

// Callers count time from 0 while the container's timestamps may start elsewhere: Seek adds this
// value and FrameTime subtracts it. With a start time of 1,400,000, a target of 2,000,000 µs is
// sought at 3,400,000.
int64_t TDecoder::Origin() const {
    return format_ && format_->start_time != AV_NOPTS_VALUE ? format_->start_time : 0;
}

bool TDecoder::IsVideoStream(int streamIndex) const {
    return format_ && streamIndex >= 0 && streamIndex < static_cast<int>(format_->nb_streams) &&
           format_->streams[streamIndex]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
}

int TDecoder::VideoStreamIndex() {
    return format_ ? DefaultVideoStream(*format_) : -1;
}

TVideoStreamInfo TDecoder::GetVideoStreamInfo(int streamIndex) {
    return format_ ? VideoFacts(*format_, streamIndex) : TVideoStreamInfo{};
}

TFileInfo TDecoder::GetFileInfo() {
    return format_ ? FileFacts(*format_) : TFileInfo{};
}

std::string TDecoder::FormatName() {
    return format_ ? format_->iformat->name : std::string();
}

int64_t TDecoder::FileSize() {
    return format_ ? InputFileSize(*format_) : 0;
}

// Packets read ahead and pictures inside the codec belong to the old position, so both are dropped
// before the demuxer moves. The codec is opened before the seek because the key frame scan works
// on codecStream_.
bool TDecoder::Seek(int64_t target, int flags) {
    if (!format_)
        return Fail("No file is open.");
    pending_.clear();
    FlushCodec();
    const int stream = VideoStreamIndex();
    if (stream >= 0 && stream != codecStream_ && !OpenCodec(stream))
        return false;

    // A byte offset is no time, so neither the origin nor a time base is applied to it.
    if (flags & AVSEEK_FLAG_BYTE) {
        const int ret = av_seek_frame(format_.get(), -1, target, flags);
        if (ret < 0)
            return Fail(FFErrorText("Cannot seek in", ret, fileName_));
        return StartAtKeyPacket();
    }
    // Seeking on the video stream makes "key frame" mean a picture that decodes on its own.
    int64_t timestamp = SaturatingAdd(target, Origin());
    // In a 1/90000 time base, 3,400,000 µs becomes 306,000 ticks. PASS_MINMAX lets the two extreme
    // values through unscaled, so a saturated target stays an extreme.
    if (stream >= 0)
        timestamp = av_rescale_q_rnd(timestamp, AV_TIME_BASE_Q, format_->streams[stream]->time_base,
                                     static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    // AVSEEK_FLAG_ANY accepts a landing on a picture that is not a key frame, so those seeks skip
    // the key frame search, here and below.
    if (stream >= 0 && (flags & AVSEEK_FLAG_BACKWARD) && !(flags & AVSEEK_FLAG_ANY))
        return SeekKeyFrameAtOrBefore(timestamp);
    const int ret = av_seek_frame(format_.get(), stream, timestamp, flags);
    if (ret < 0)
        return Fail(FFErrorText("Cannot seek in", ret, fileName_));
    if (stream < 0 || (flags & AVSEEK_FLAG_ANY))
        return true;
    return StartAtKeyPacket();
}

// Demuxers without an index (MPEG-PS/TS, raw streams) land on a byte position near the target,
// not on a key frame, and some indexes are coarse (ASF): so the packets are checked. The scan
// keeps the packets from the last key frame at or before the limit; when it starts past that
// key frame, the seek steps further back, doubling the step.
bool TDecoder::SeekKeyFrameAtOrBefore(int64_t timestamp) {
    const AVStream* stream = format_->streams[codecStream_];
    const int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // One second in the stream's ticks, at least 1. With 90,000 ticks a second, first at 0 and a
    // target of 450,000, the attempts start from 450,000, 360,000, 180,000 and finally 0.
    int64_t step = std::max<int64_t>(1, av_rescale_q(1, AVRational{1, 1}, stream->time_base));
    int64_t from = timestamp;
    while (true) {
        const bool last = from <= first;
        const int ret = av_seek_frame(format_.get(), codecStream_, last ? first : from, AVSEEK_FLAG_BACKWARD);
        // Only a failure at the target itself ends the search at once; a failure at an earlier
        // point leads to a step further back.
        if (ret < 0 && from == timestamp)
            return Fail(FFErrorText("Cannot seek in", ret, fileName_));
        if (ret >= 0) {
            // The limit stays the requested time on every attempt; only the starting point moves
            // back.
            const TKeyScanResult scan = ScanToKeyPacket(timestamp);
            switch (scan.Found) {
            case TKeyScan::AtOrBefore:
                return true;
            case TKeyScan::After:
                if (last)
                    return true; // nothing earlier: the file's first key frame
                break;
            case TKeyScan::NoKey:
                return Fail(NoKeyPictureText(fileName_, scan));
            }
        }
        if (last)
            return Fail("Cannot seek in \"" + fileName_ + "\".");
        int64_t distance;
        // The last step is cut to land exactly on first. Otherwise the distance exceeds step, or
        // is too large for 64 bits, so from - step stays above first and cannot underflow.
        from = !__builtin_sub_overflow(from, first, &distance) && distance <= step ? first : from - step;
        // Doubling stops before step could overflow.
        if (step <= std::numeric_limits<int64_t>::max() / 2)
            step *= 2;
    }
}

// After a forward or byte seek, decoding starts at the next key frame so the first picture is
// a whole one.
bool TDecoder::StartAtKeyPacket() {
    // Without a video codec there is no key frame to look for, and the position stands as it is.
    if (codecStream_ < 0)
        return true;
    // The lowest possible limit makes the scan independent of time: a key frame on either side of
    // it counts as success, and only finding none fails.
    const TKeyScanResult scan = ScanToKeyPacket(std::numeric_limits<int64_t>::min());
    return scan.Found != TKeyScan::NoKey || Fail(NoKeyPictureText(fileName_, scan));
}

// The scan consumes packets from the demuxer, so those to be decoded are kept in pending_, from
// which FeedCodec takes them first. The limit arrives in stream ticks and is handed on in
// microseconds.
TKeyScanResult TDecoder::ScanToKeyPacket(int64_t limit) {
    const auto read = [this](AVPacket* packet) { return av_read_frame(format_.get(), packet); };
    const int64_t limitTime =
        av_rescale_q_rnd(limit, format_->streams[codecStream_]->time_base, AV_TIME_BASE_Q,
                         static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    return ScanToKeyPicture(read, *format_, codecStream_, limitTime, false, pending_);
}

// After a drain the codec gives nothing but end of file until it is flushed. Clearing draining_
// together with the flush lets DecodeVideo feed it again.
void TDecoder::FlushCodec() {
    if (codec_)
        avcodec_flush_buffers(codec_.get());
    draining_ = false;
}

bool TDecoder::OpenCodec(int streamIndex) {
    pending_.clear();
    codec_.reset();
    codecStream_ = -1;
    draining_ = false;
    const AVStream* stream = format_->streams[streamIndex];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        return Fail(FFErrorText("No decoder for the video", 0, fileName_, streamIndex));
    CodecContextPtr codec = MakeCodecContext(decoder);
    if (!codec)
        return Fail(FFErrorText("Cannot decode", AVERROR(ENOMEM), fileName_, streamIndex));
    int ret = avcodec_parameters_to_context(codec.get(), stream->codecpar);
    if (ret >= 0) {
        codec->pkt_timebase = stream->time_base;
        codec->thread_count = 0; // as many as the machine has
        LimitPictureSize(*codec);
        // Threads share the slices of one picture: frame threads would decode several pictures
        // before handing out the first, and the reader wants single pictures.
        codec->thread_type = FF_THREAD_SLICE;
        ret = avcodec_open2(codec.get(), decoder, nullptr);
    }
    if (ret < 0)
        return Fail(FFErrorText("Cannot open the video decoder of", ret, fileName_, streamIndex));
    // The demuxer skips what we do not decode.
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        format_->streams[i]->discard = static_cast<int>(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    codec_ = std::move(codec);
    codecStream_ = streamIndex;
    return true;
}

// Gives the codec one packet, or starts the drain at the end of the file. True means only that
// DecodeVideo may ask for a picture again, not that one is ready.
bool TDecoder::FeedCodec() {
    // These packets were read before the demuxer's present position, so they have to go in ahead
    // of anything read now.
    if (!pending_.empty()) {
        PacketPtr packet = std::move(pending_.front());
        pending_.pop_front();
        return SendPacket(packet.get());
    }
    while (true) {
        const int ret = av_read_frame(format_.get(), packet_.get());
        // A read error with the input at its end counts as the end too, so a file that was cut
        // short still yields the pictures the codec holds.
        if (ret == AVERROR_EOF || (ret < 0 && format_->pb && avio_feof(format_->pb))) {
            draining_ = true;
            avcodec_send_packet(codec_.get(), nullptr);
            return true;
        }
        if (ret < 0)
            return Fail(FFErrorText("Cannot read", ret, fileName_));
        // Releases the packet at the end of each pass, after SendPacket has used it, so packet_
        // can take the next read.
        PacketUnref unref(packet_.get());
        if (packet_->stream_index == codecStream_)
            return SendPacket(packet_.get());
    }
}

bool TDecoder::SendPacket(AVPacket* packet) {
    // Counted before the send, so damaged packets use up the limits as well; otherwise a stream
    // made of them would be read to its end.
    ++sentPackets_;
    sentBytes_ += packet->size;
    const int sent = avcodec_send_packet(codec_.get(), packet);
    // A damaged packet costs its picture, not the whole decode.
    if (sent < 0 && sent != AVERROR_INVALIDDATA)
        return Fail(FFErrorText("Cannot decode", sent, fileName_, codecStream_));
    return true;
}

// A negative index means the default video stream. Each turn asks the codec for a picture before
// feeding it, since it may still hold some from earlier packets; repeated calls thus walk through
// the pictures in order.
bool TDecoder::DecodeVideo(int streamIndex) {
    if (!format_)
        return Fail("No file is open.");
    const int index = streamIndex < 0 ? VideoStreamIndex() : streamIndex;
    if (!IsVideoStream(index))
        return Fail("No video stream in \"" + fileName_ + "\".");
    if (index != codecStream_ && !OpenCodec(index))
        return false;

    // The previous picture is given up even if this call fails; hasFrame_ then keeps FrameTime and
    // CopyToBitmap from using an empty frame. The counters restart, so the limits hold for each
    // call.
    av_frame_unref(frame_.get());
    hasFrame_ = false;
    sentPackets_ = 0;
    sentBytes_ = 0;
    while (true) {
        const int ret = avcodec_receive_frame(codec_.get(), frame_.get());
        if (ret >= 0) {
            if (frame_->width > 0 && frame_->height > 0) {
                hasFrame_ = true;
                return true;
            }
            av_frame_unref(frame_.get());
            continue;
        }
        if (ret == AVERROR_EOF)
            return Fail("No more pictures in \"" + fileName_ + "\".");
        if (ret != AVERROR(EAGAIN) && ret != AVERROR_INVALIDDATA)
            return Fail(FFErrorText("Cannot decode", ret, fileName_, codecStream_));
        if (draining_)
            return Fail("No more pictures in \"" + fileName_ + "\".");
        // Reached only when the codec has no picture ready, so one from the last permitted packet
        // is still returned.
        if (sentPackets_ >= kDecodePackets || sentBytes_ >= kDecodeBytes)
            return Fail("No picture could be decoded from \"" + fileName_ + "\" in " +
                        std::to_string(sentPackets_) + " packets: the video is damaged.");
        if (!FeedCodec())
            return false;
    }
}

// The reverse of the sum in Seek: 306,000 ticks of 1/90000 s are 3,400,000 µs, less an origin of
// 1,400,000 gives 2,000,000. kNoTime stands for no picture or no timestamp.
int64_t TDecoder::FrameTime() {
    if (!hasFrame_ || frame_->best_effort_timestamp == AV_NOPTS_VALUE)
        return kNoTime;
    const AVRational timeBase = format_->streams[codecStream_]->time_base;
    return SaturatingSubtract(av_rescale_q(frame_->best_effort_timestamp, timeBase, AV_TIME_BASE_Q),
                              Origin());
}

bool TDecoder::CopyToBitmap(TRGBImage& image) {
    if (!hasFrame_)
        return Fail("No picture has been decoded.");
    // Pictures of non-square samples (PAL widescreen, 720x576 at 64:45) are widened to the
    // aspect they are shown at.
    const AVRational sar =
        av_guess_sample_aspect_ratio(format_.get(), format_->streams[codecStream_], frame_.get());
    const int width = ShownWidth(frame_->width, sar);
    const int height = frame_->height;
    const auto sourceFormat = static_cast<AVPixelFormat>(frame_->format);
    if (!sws_isSupportedInput(sourceFormat))
        return Fail(std::string("Cannot convert pictures of pixel format ") +
                    (av_get_pix_fmt_name(sourceFormat) ? av_get_pix_fmt_name(sourceFormat) : "unknown") +
                    ".");
    sws_.reset(sws_getCachedContext(sws_.release(), frame_->width, height, sourceFormat, width, height,
                                    AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!sws_)
        return Fail("Cannot convert the picture.");
    // The picture's own colour matrix and range, so HD sources do not shift colours.
    const int* coefficients = sws_getCoefficients(frame_->colorspace);
    const int* tableOut = sws_getCoefficients(SWS_CS_DEFAULT);
    const int fullRange = frame_->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    sws_setColorspaceDetails(sws_.get(), coefficients, fullRange, tableOut, 1, 0, 1 << 16, 1 << 16);

    // Converted as stored, then turned upright.
    converted_.Resize(width, height);
    const int rows = sws_scale(sws_.get(), frame_->data, frame_->linesize, 0, height, converted_.Planes(),
                               converted_.Strides());
    if (rows != height)
        return Fail("Cannot convert the picture.");
    const TPictureTurn turn = PictureTurnOf(*format_->streams[codecStream_]);
    image.Width = turn.Sideways() ? height : width;
    image.Height = turn.Sideways() ? width : height;
    image.Stride = image.Width * kBytesPerPixel;
    image.Pixels.resize(static_cast<size_t>(image.Stride) * image.Height);
    if (turn.None())
        converted_.CopyTo(image.Pixels.data(), image.Stride);
    else
        TurnPixels(converted_.Pixels(), width, height, converted_.Stride(), turn, image.Pixels.data(),
                   image.Stride);
    return true;
}

// The caller owns the decoder and has to load a file before using it.
std::unique_ptr<IFFDecoder> MakeDecoder() {
    return std::make_unique<TDecoder>();
}

} // namespace ff
