#include "ReadLoop.h"

#include <algorithm>

namespace ff {

namespace {
constexpr int64_t kMaxQueuedBytes = 15 * 1024 * 1024;
constexpr auto kWaitStep = std::chrono::milliseconds(10);
constexpr int kMaxReadErrors = 32; // in a row

// A file cut off (a download that stopped) may still index pictures past its last byte. For a
// time among them: the last key frame whose data the file still holds, in µs of the stream's
// time line; kNoTime when the time is held, or the format keeps no index.
int64_t LastHeldKeyFrame(const TMediaInput& input, int64_t time) {
    if (input.VideoIndex < 0 || !input.Format->pb)
        return kNoTime;
    const int64_t fileSize = avio_size(input.Format->pb);
    AVStream* stream = input.Format->streams[input.VideoIndex];
    if (fileSize <= 0)
        return kNoTime;
    const int count = avformat_index_get_entries_count(stream);
    const AVIndexEntry* last = count > 0 ? avformat_index_get_entry(stream, count - 1) : nullptr;
    if (!last || last->pos + last->size <= fileSize) // the whole file is there
        return kNoTime;
    int64_t lastKey = kNoTime;
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
        const int64_t at = av_rescale_q(entry->timestamp, stream->time_base, AV_TIME_BASE_Q);
        if (entry->pos + entry->size > fileSize)
            return at <= time ? lastKey : kNoTime;
        if (entry->flags & AVINDEX_KEYFRAME)
            lastKey = at;
    }
    return kNoTime;
}

} // namespace

TDemuxer::TDemuxer(TMediaInput& input, TPlaybackState& state, std::function<void()> onSeekFailed)
    : input_(input), state_(state), onSeekFailed_(std::move(onSeekFailed)) {}

void TDemuxer::Run() {
    while (!state_.Abort) {
        if (const auto request = state_.Seeks.Take()) {
            Seek(*request);
            state_.Seeks.Done(request->Ticket);
            state_.RenderWake.Notify();
            continue;
        }
        if (ended_ || QueuesFull()) {
            state_.ReaderWake.WaitFor(kWaitStep);
            continue;
        }
        PacketPtr packet = MakePacket();
        if (!packet)
            return;
        const int ret = av_read_frame(input_.Format.get(), packet.get());
        if (ret == AVERROR(EAGAIN)) {
            state_.ReaderWake.WaitFor(kWaitStep);
            continue;
        }
        if (ret < 0) {
            // A damaged spot is read past; the end, a failing file or a spot that stays
            // unreadable ends the streams here until a seek moves elsewhere.
            AVIOContext* io = input_.Format->pb;
            const bool end = ret == AVERROR_EOF || (io && (avio_feof(io) || io->error));
            if (!end && ++readErrors_ < kMaxReadErrors)
                continue;
            if (input_.VideoIndex >= 0)
                state_.VideoPackets.PutEnd();
            if (input_.AudioIndex >= 0)
                state_.AudioPackets.PutEnd();
            ended_ = true;
            continue;
        }
        readErrors_ = 0;
        if (packet->stream_index == input_.VideoIndex)
            state_.VideoPackets.Put(std::move(packet));
        else if (packet->stream_index == input_.AudioIndex)
            state_.AudioPackets.Put(std::move(packet));
    }
}

void TDemuxer::Seek(const TSeekRequest& request) {
    AVFormatContext* format = input_.Format.get();
    int64_t target = std::max<int64_t>(request.Target, 0);
    int64_t dropBefore = kNoTime;
    int ret;
    if (request.Flags == 2) {
        ret = avformat_seek_file(format, -1, INT64_MIN, target, INT64_MAX, AVSEEK_FLAG_BYTE);
    } else {
        int64_t time; // targets come from the window unchecked
        if (__builtin_add_overflow(target, input_.StartTime, &time))
            time = INT64_MAX;
        const int64_t held = LastHeldKeyFrame(input_, time);
        if (held != kNoTime) { // the picture shown is the last key frame the file still holds
            time = held;
            target = held - input_.StartTime;
        }
        ret = avformat_seek_file(format, -1, INT64_MIN, time, time, 0); // the key frame at or before
        if (ret < 0)                                                    // before the first key frame
            ret = avformat_seek_file(format, -1, INT64_MIN, time, INT64_MAX, 0);
        // While only key frames are shown, the key frame is the picture for the target.
        if (request.Flags == 0 && !state_.KeyFramesOnly)
            dropBefore = target;
    }
    if (ret < 0) {
        if (onSeekFailed_)
            onSeekFailed_();
        return;
    }
    state_.VideoPackets.Flush(dropBefore);
    state_.AudioPackets.Flush(dropBefore);
    ended_ = false;
    readErrors_ = 0;
}

bool TDemuxer::QueuesFull() const {
    if (state_.VideoPackets.Bytes() + state_.AudioPackets.Bytes() > kMaxQueuedBytes)
        return true;
    return (input_.VideoIndex < 0 || state_.VideoPackets.HasEnough()) &&
           (input_.AudioIndex < 0 || state_.AudioPackets.HasEnough());
}

} // namespace ff
