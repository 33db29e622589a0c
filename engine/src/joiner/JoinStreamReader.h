// One stream of a joined file (its pictures or its sound), read by a demuxer of its own and
// decoded. A file's pictures and its sound are read apart, so that however the file stores them
// (sound minutes ahead of its pictures), neither waits in memory for the other.
// Used by the join's reading thread only.
#pragma once

#include "InputReader.h"
#include "JoinRecord.h"
#include "PacketSource.h"

#include <atomic>
#include <memory>
#include <string>

namespace ff {

class TJoinStreamReader {
public:
    // False with `error` when the file cannot be opened or its stream cannot be decoded; a file
    // without such a stream opens, and Present() is false.
    bool Open(const TJoinFile& file, AVMediaType type, const std::atomic<bool>* stop, std::string& error);
    bool Present() const { return decoder_ != nullptr; }
    // The next decoded frame into `frame` (unreferenced first): true, or false at the stream's end.
    bool Next(AVFrame* frame);
    const AVStream& Stream() const { return *source_->Format().streams[index_]; }
    // The frame's time on the file's clock, µs; AV_NOPTS_VALUE when it has none.
    int64_t Micros(const AVFrame& frame) const;
    // The frame's duration, µs; 0 when it does not say.
    int64_t DurationMicros(const AVFrame& frame) const;
    // Where the container says the stream ends, µs on the file's clock; AV_NOPTS_VALUE when it
    // does not say (or only guesses from the bit rate).
    int64_t StatedEnd() const;
    int ReadError() const { return readError_; } // the failure that ended the stream early, 0 if none
    int64_t Damaged() const { return damaged_; } // packets or frames the decoder could not make whole

private:
    std::unique_ptr<TPacketSource> source_;
    std::unique_ptr<TInputReader> reader_;
    int index_ = -1;
    CodecContextPtr decoder_;
    PacketPtr packet_;
    bool draining_ = false;
    bool ended_ = false;
    const std::atomic<bool>* stop_ = nullptr;
    int readError_ = 0;
    int64_t damaged_ = 0;
};

} // namespace ff
