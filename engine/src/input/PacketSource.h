// Where a task's packets come from. A file is read by a demuxer; the engine may register input
// formats of its own (a name given with the input option "-f"), which make their own sources
// with the same interface, e.g. packets that wrap decoded frames (AV_CODEC_ID_WRAPPED_AVFRAME).
//
// A source is opened on the GUI thread when the task is added and read only by the task's worker
// thread afterwards. Blocking reads give up when the task's abort flag is set.
#pragma once

#include "FFPtr.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ff {

// A part of a source made of several (a join's file), from where its first packet lies.
struct TSourcePart {
    int64_t Start = 0; // µs on the source's own clock
    std::string Title;
};

class TPacketSource {
public:
    virtual ~TPacketSource() = default;
    // Streams, their parameters and time bases, the container's start time and duration.
    virtual const AVFormatContext& Format() const = 0;
    // Short format name, e.g. "mpegts" or the registered name.
    virtual std::string FormatName() const = 0;
    // False when packets carry no usable time stamps (raw elementary streams).
    virtual bool HasTimestamps() const = 0;
    // 0, AVERROR_EOF at the end, another AVERROR on a read failure or abort.
    virtual int ReadPacket(AVPacket* packet) = 0;
    // Positions reading at or before `target` (µs on the source's own clock, the container's
    // start time included). May land after the target; callers verify.
    virtual int SeekTo(int64_t target) = 0;
    // Positions reading at byte `offset` of the file; the next packet is the first one the
    // demuxer finds there. AVERROR(ENOSYS) for sources that are no file.
    virtual int SeekToByte(int64_t /*offset*/) { return AVERROR(ENOSYS); }
    // What the source has to say about its reading, for the task's end: why it failed, naming
    // the file, or which parts it could not read. Empty when it read everything.
    virtual std::string Notes() const { return {}; }
    // What the source itself does not hand on of what it reads (a join: all but one picture and
    // one sound stream of each file), as one line for the task's end. Empty when it hands on all.
    virtual std::string LeftOut() const { return {}; }
    // The parts whose first packet was read so far, in order; none for a source of one piece.
    virtual std::vector<TSourcePart> PartsRead() const { return {}; }
    // A task reads the source from now on, here or in another process on its behalf.
    virtual void StartReading() {}
    // The task is done with the source (it ran to its end, failed or was stopped).
    virtual void EndReading() {}
};

using TSourceMaker = std::function<std::unique_ptr<TPacketSource>(
    const std::string& fileName, const std::atomic<bool>* abort, std::string& error)>;

// Makes sources for inputs opened with "-f <name>"; replaces an earlier maker of that name.
void RegisterInputFormat(const std::string& name, TSourceMaker maker);

// Opens `fileName` with the registered format or the demuxer named `format` (probing when empty).
// Null with a text naming the file and the reason.
std::unique_ptr<TPacketSource> OpenPacketSource(const std::string& fileName, const std::string& format,
                                                const std::atomic<bool>* abort, std::string& error);

} // namespace ff
