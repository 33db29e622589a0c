/*
 * Presents several media files as one packet source whose packets carry decoded pictures and PCM
 * sound. MakeJoinSource plans the layout, builds the source and describes its streams; nothing is
 * decoded until the first ReadPacket, which starts a thread. That thread runs Decode, which takes
 * the files in order through TJoinSegment, and the finished frames go through Offer into a bounded
 * queue that ReadPacket empties. One mutex and one condition variable tie the two sides together.
 * EndReading stops and joins the thread before it ends the claim on a live join.
 */
#include "JoinSource.h"

#include "FFError.h"
#include "JoinMarks.h"
#include "JoinSegment.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <thread>

extern "C" {
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
}

namespace ff {
namespace {

// The bound counts pictures and sound frames together. It also bounds memory: twelve 1920x1080
// pictures in 8-bit 4:2:0 take 12 * 3,110,400 bytes, about 37 MB.
constexpr size_t kFramesAhead = 12; // decoded frames kept ready for the task

// The data pointer is the AVFrame itself, as ReadPacket wrapped it, not pixel bytes, so it has to
// go through av_frame_free to drop the picture's own references too.
void FreeWrappedFrame(void* /*opaque*/, uint8_t* data) {
    auto* frame = reinterpret_cast<AVFrame*>(data);
    av_frame_free(&frame);
}

// One picture of the join's size filled with PadColor, in the join's pixel format.
FramePtr MakePadPicture(const TJoinLayout& layout, std::string& error) {
    // The colour is painted in RGBA, where a pixel is four plain bytes, and a filter chain then
    // converts it to the join's format. A null result may leave the error text empty; Decode puts
    // in a general one.
    FramePtr colour = MakeFrame();
    if (!colour)
        return nullptr;
    colour->format = AV_PIX_FMT_RGBA;
    colour->width = layout.Width;
    colour->height = layout.Height;
    uint8_t rgba[4] = {};
    if (av_frame_get_buffer(colour.get(), 0) < 0 ||
        av_parse_color(rgba, layout.PadColor.c_str(), -1, nullptr) < 0)
        return nullptr;
    // Rows lie linesize bytes apart, which may be more than Width * 4: with a linesize of 256,
    // pixel x = 3 of row y = 2 starts at byte 2 * 256 + 12 = 524.
    for (int y = 0; y < layout.Height; ++y)
        for (int x = 0; x < layout.Width; ++x)
            std::copy(rgba, rgba + 4, colour->data[0] + y * colour->linesize[0] + x * 4);
    colour->pts = 0;
    TFilterGraph convert;
    if (convert.BuildChain(*colour, AV_TIME_BASE_Q,
                           std::string("format=pix_fmts=") + av_get_pix_fmt_name(layout.PixelFormat),
                           error) < 0 ||
        convert.Push(colour.get()) < 0)
        return nullptr;
    FramePtr picture = MakeFrame();
    if (!picture || convert.Pull(picture.get()) < 0)
        return nullptr;
    return picture;
}

class TJoinSource final : public TPacketSource {
public:
    TJoinSource(TJoinRecord record, std::vector<TJoinFacts> facts, TJoinLayout layout,
                std::unique_ptr<TJoinClaim> claim, const std::atomic<bool>* abort)
        : record_(std::move(record)), facts_(std::move(facts)), layout_(std::move(layout)),
          claim_(std::move(claim)), abort_(abort) {}
    ~TJoinSource() override { EndReading(); }

    // Has to succeed before Format is called, since format_ is null until then; MakeJoinSource
    // sees to it before handing the source out.
    bool Describe(std::string& error);
    const AVFormatContext& Format() const override { return *format_; }
    std::string FormatName() const override { return kJoinFormatName; }
    bool HasTimestamps() const override { return true; }
    int ReadPacket(AVPacket* packet) override;
    // Nothing is moved here: a target at or before zero is accepted as it is, a later one refused,
    // as frames come only in the order they are decoded.
    int SeekTo(int64_t target) override { return target <= 0 ? 0 : AVERROR(ENOSYS); }
    std::string Notes() const override {
        std::lock_guard lock(lock_);
        return notes_;
    }
    // Tells only the claim; the decoding thread is started by ReadPacket, which calls this first.
    void StartReading() override {
        if (claim_)
            claim_->StartReading();
    }
    std::string LeftOut() const override { return JoinLeftOutText(record_, facts_); }
    std::vector<TSourcePart> PartsRead() const override {
        std::lock_guard lock(lock_);
        return partsRead_;
    }
    void EndReading() override;

private:
    struct TReadyFrame {
        FramePtr Frame;
        bool Video = false;
        std::optional<TSourcePart> Starts; // the first frame of a file
    };

    void Decode();
    bool Offer(TReadyFrame ready);
    void Note(const std::string& text);
    // Joins the source's own stop with the caller's abort flag, which may be null and otherwise
    // has to outlive the source.
    bool Stopped() const { return stop_.load() || (abort_ && abort_->load()); }

    const TJoinRecord record_;
    const std::vector<TJoinFacts> facts_;
    const TJoinLayout layout_;
    std::unique_ptr<TJoinClaim> claim_; // null for a join rebuilt from its record
    const std::atomic<bool>* abort_;
    struct TFormatDeleter {
        void operator()(AVFormatContext* c) const { avformat_free_context(c); }
    };
    std::unique_ptr<AVFormatContext, TFormatDeleter> format_;

    // Guards the queue, partsRead_, ended_, failed_ and notes_, which the decoding thread and the
    // caller's side share. Mutable so that the const getters can lock it.
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<TReadyFrame> ready_;
    std::vector<TSourcePart> partsRead_; // a file counts once its first frame is handed out
    bool ended_ = false;                 // the thread handed out its last frame
    bool failed_ = false;                // the join cannot be read at all
    std::string notes_;
    // Atomic because Decode and the segments, which get its address, read it without holding
    // lock_.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    bool started_ = false;
};

bool TJoinSource::Describe(std::string& error) {
    format_.reset(avformat_alloc_context());
    if (!format_) {
        error = FFErrorText("Cannot describe the join", AVERROR(ENOMEM));
        return false;
    }
    if (layout_.HasVideo) {
        // Created before the sound stream and so given index 0; ReadPacket relies on this order
        // when it sets stream_index.
        AVStream* stream = avformat_new_stream(format_.get(), nullptr);
        if (!stream)
            return false;
        AVCodecParameters& par = *stream->codecpar;
        par.codec_type = AVMEDIA_TYPE_VIDEO;
        par.codec_id = AV_CODEC_ID_WRAPPED_AVFRAME;
        par.width = layout_.Width;
        par.height = layout_.Height;
        par.format = layout_.PixelFormat;
        par.sample_aspect_ratio = {1, 1};
        stream->time_base = AV_TIME_BASE_Q;
        stream->avg_frame_rate = stream->r_frame_rate = layout_.FrameRate;
        stream->sample_aspect_ratio = {1, 1};
        stream->start_time = 0;
        stream->duration = layout_.Duration;
    }
    AVStream* sound = nullptr;
    if (layout_.HasAudio) {
        AVStream* stream = sound = avformat_new_stream(format_.get(), nullptr);
        if (!stream)
            return false;
        AVCodecParameters& par = *stream->codecpar;
        par.codec_type = AVMEDIA_TYPE_AUDIO;
        // The -1 asks for the machine's own byte order, matching samples that are passed on just
        // as they lie in memory.
        par.codec_id = av_get_pcm_codec(layout_.SampleFormat, -1);
        par.sample_rate = layout_.SampleRate;
        par.format = layout_.SampleFormat;
        av_channel_layout_default(&par.ch_layout, layout_.Channels);
        stream->time_base = {1, layout_.SampleRate};
        stream->start_time = 0;
        // The sound stream counts in samples, so microseconds are rescaled: 2,500,000 µs at 48,000
        // Hz become 120,000.
        stream->duration = av_rescale(layout_.Duration, layout_.SampleRate, AV_TIME_BASE);
    }
    format_->start_time = 0;
    format_->duration = layout_.Duration;
    const int ret = MarkJoin(facts_, *format_, sound);
    if (ret < 0)
        error = FFErrorText("Cannot describe the join", ret);
    return ret >= 0;
}

int TJoinSource::ReadPacket(AVPacket* packet) {
    if (!started_) {
        started_ = true;
        StartReading();
        try {
            thread_ = std::thread(&TJoinSource::Decode, this);
        } catch (const std::system_error& e) {
            Note(std::string("Cannot start reading the join: ") + e.what());
            return AVERROR(EIO);
        }
    }
    std::unique_lock lock(lock_);
    while (ready_.empty() && !ended_) {
        if (abort_ && abort_->load())
            return AVERROR_EXIT;
        // The wait is cut into 50 ms turns because whoever sets the abort flag does not signal
        // changed_.
        changed_.wait_for(lock, std::chrono::milliseconds(50));
    }
    // Reached only once the queue is drained, so frames decoded before a failure are still handed
    // out ahead of the EIO.
    if (ready_.empty())
        return failed_ ? AVERROR(EIO) : AVERROR_EOF;
    // The whole entry is moved into a hidden local that the three names refer to, so they stay
    // valid after pop_front.
    auto [frame, video, starts] = std::move(ready_.front());
    ready_.pop_front();
    if (starts)
        partsRead_.push_back(std::move(*starts));
    // Wakes Offer, which may be waiting for room in the queue.
    changed_.notify_all();
    lock.unlock();

    // Times pass through unscaled, so frames must arrive in their stream's time base: µs for
    // pictures, samples for sound. Decoded frames are already in display order, hence dts equals
    // pts.
    packet->pts = packet->dts = frame->pts;
    packet->duration = frame->pkt_duration;
    // FFmpeg's wrapped-frame decoder refuses packets lacking the trusted flag, because their data
    // is a live struct.
    packet->flags = AV_PKT_FLAG_KEY | AV_PKT_FLAG_TRUSTED;
    if (!video) { // the samples themselves, without a copy
        // The frame is freed on return; this extra reference keeps its samples alive for as long
        // as the packet needs them.
        packet->buf = av_buffer_ref(frame->buf[0]);
        if (!packet->buf)
            return AVERROR(ENOMEM);
        packet->data = frame->data[0];
        // Counts all channels in the first plane, so the samples must be interleaved: 1024 stereo
        // samples of 16 bits give 1024 * 2 * 2 = 4096 bytes.
        packet->size = frame->nb_samples * layout_.Channels * av_get_bytes_per_sample(layout_.SampleFormat);
        packet->stream_index = layout_.HasVideo ? 1 : 0;
        return 0;
    }
    // Ownership passes to the packet's buffer, whose last reference frees the frame. If the buffer
    // cannot be made, the frame is still ours to free.
    AVFrame* raw = frame.release();
    packet->buf =
        av_buffer_create(reinterpret_cast<uint8_t*>(raw), sizeof(AVFrame), FreeWrappedFrame, nullptr, 0);
    if (!packet->buf) {
        av_frame_free(&raw);
        return AVERROR(ENOMEM);
    }
    packet->data = packet->buf->data;
    packet->size = sizeof(AVFrame);
    packet->stream_index = 0;
    return 0;
}

// Runs on the decoding thread and blocks while the queue is full. False means stopped; the frame
// is then dropped and the segment learns of it through its sink.
bool TJoinSource::Offer(TReadyFrame ready) {
    std::unique_lock lock(lock_);
    changed_.wait(lock, [this] { return ready_.size() < kFramesAhead || Stopped(); });
    if (Stopped())
        return false;
    ready_.push_back(std::move(ready));
    changed_.notify_all();
    return true;
}

void TJoinSource::Note(const std::string& text) {
    std::lock_guard lock(lock_);
    notes_ += notes_.empty() ? text : "; " + text;
}

void TJoinSource::Decode() {
    // Each way out of Decode goes through here, as ReadPacket keeps waiting on an empty queue
    // until ended_ is set.
    auto end = [this](bool failed) {
        std::lock_guard lock(lock_);
        ended_ = true;
        failed_ = failed;
        changed_.notify_all();
    };
    // A listed file that is gone fails the task before anything is written.
    for (const TJoinFile& file : record_.Files) {
        struct stat info {};
        if (stat(file.FileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            Note("The file \"" + file.FileName + "\" of the join is gone");
            return end(true);
        }
    }
    std::string error;
    // A join without video still needs a frame to refer to, so it gets an empty one; null is kept
    // to mean failure.
    FramePtr pad = layout_.HasVideo ? MakePadPicture(layout_, error) : MakeFrame();
    if (!pad) {
        Note(error.empty() ? "Cannot make the pad picture" : error);
        return end(true);
    }
    // Shared by all segments in turn, so each file starts where the one before it left off.
    TJoinTimeline timeline;
    for (size_t i = 0; i < record_.Files.size() && !Stopped(); ++i) {
        // The file's part starts at its first picture, where the files before it really ended.
        std::optional<TSourcePart> starts =
            TSourcePart{timeline.SegmentStart, std::filesystem::path(record_.Files[i].FileName).stem()};
        auto offer = [this, &starts](FramePtr frame, bool video) {
            TReadyFrame ready{std::move(frame), video, std::move(starts)};
            // Moving from an optional leaves it engaged, so without the reset every later frame
            // would also announce a new part.
            starts.reset();
            return Offer(std::move(ready));
        };
        TJoinSegment segment(record_.Files[i], facts_[i], layout_, *pad, timeline, offer, &stop_);
        std::string note;
        if (!segment.Run(note, error)) {
            // Run returns false for a stop as well as a failure. A stop leaves the loop and ends
            // as a plain end of file, without a note.
            if (!Stopped()) {
                Note(error);
                return end(true);
            }
            break;
        }
        if (!note.empty())
            Note(note);
    }
    end(false);
}

void TJoinSource::EndReading() {
    {
        std::lock_guard lock(lock_);
        // Set under the lock so that Offer cannot check its condition, miss this change and then
        // sleep through the wake-up.
        stop_.store(true);
        changed_.notify_all();
    }
    // The thread must be finished before the claim ends, since it may still be reading the files.
    // The destructor calls this method again, when the thread is no longer joinable.
    if (thread_.joinable())
        thread_.join();
    if (claim_)
        claim_->EndReading();
}

std::unique_ptr<TPacketSource> MakeJoinSource(TJoinRecord record, std::vector<TJoinFacts> facts,
                                              std::unique_ptr<TJoinClaim> claim,
                                              const std::atomic<bool>* abort, std::string& error) {
    TJoinLayout layout;
    // Has to come before the moves below, which empty the record and the facts.
    if (!PlanJoin(record, facts, layout, error))
        return nullptr;
    auto source = std::make_unique<TJoinSource>(std::move(record), std::move(facts), std::move(layout),
                                                std::move(claim), abort);
    if (!source->Describe(error))
        return nullptr;
    return source;
}

std::unique_ptr<TPacketSource> OpenLiveJoin(const std::string& name, const std::atomic<bool>* abort,
                                            std::string& error) {
    auto state = FindJoiner(name, error);
    if (!state)
        return nullptr;
    auto claim =
        std::make_unique<TJoinClaim>(state); // locked first, so the files cannot change under the copy
    TJoinRecord record;
    std::vector<TJoinFacts> facts;
    {
        // The source works on its own copies, so the joiner's lock is held only while they are
        // made.
        std::lock_guard lock(state->Lock);
        record = state->Record;
        facts = state->Facts;
    }
    return MakeJoinSource(std::move(record), std::move(facts), std::move(claim), abort, error);
}

} // namespace

void RegisterJoinInput() {
    RegisterInputFormat(kJoinFormatName, OpenLiveJoin);
}

// Reads the facts of each file anew; one file that fails makes the whole opening fail. No claim is
// held, as there is no live joiner behind a record.
std::unique_ptr<TPacketSource> OpenJoinRecord(const TJoinRecord& record, const std::atomic<bool>* abort,
                                              std::string& error) {
    std::vector<TJoinFacts> facts(record.Files.size());
    for (size_t i = 0; i < record.Files.size(); ++i)
        if (!ReadJoinFacts(record.Files[i], abort, facts[i], error))
            return nullptr;
    return MakeJoinSource(record, std::move(facts), nullptr, abort, error);
}

std::unique_ptr<TPacketSource> OpenJoinRecord(const TJoinRecord& record, std::vector<TJoinFacts> facts,
                                              const std::atomic<bool>* abort, std::string& error) {
    // Decode uses one index for both lists, so each file needs its facts at the same place.
    if (facts.size() != record.Files.size()) {
        error = "The join's facts do not match its files";
        return nullptr;
    }
    return MakeJoinSource(record, std::move(facts), nullptr, abort, error);
}

} // namespace ff
