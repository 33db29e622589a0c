// One stream of a task's output, fed with the packets of one input stream: either copied
// (TStreamCopy) or decoded, converted and encoded (TEncodeStream). All of it runs on the task's
// worker thread. Times: the task's window says which part of the input becomes output, in µs on
// the source's clock; output time 0 is the window's start.
#pragma once

#include "FFPtr.h"
#include "OutputFile.h"
#include "TaskProgress.h"

#include <climits>
#include <string>

namespace ff {

struct TTimeWindow {
    int64_t Start = 0;              // µs on the source clock where output time 0 is
    int64_t End = INT64_MAX;        // µs on the source clock where output ends
    int64_t DropBefore = INT64_MIN; // stream copy drops packets before this (an output -ss)
    int64_t SoundFrom = INT64_MIN;  // copied sound opens with the packet nearest to this (exact start)

    bool Open() const { return End == INT64_MAX; }
    int64_t Length() const { return Open() ? INT64_MAX : End - Start; }
};

// Where a re-encoded clip's output time 0 lies: the window's start, moved on to the first picture
// when the start falls between two pictures, so that the sound moves with the pictures. The
// picture stream settles it; the sound stream waits for that.
struct TClipStart {
    bool SetByPicture = false;     // a re-encoded picture stream will settle it
    int64_t Lead = AV_NOPTS_VALUE; // µs after the window's start
    bool Settled() const { return !SetByPicture || Lead != AV_NOPTS_VALUE; }
    int64_t LeadOrZero() const { return Lead == AV_NOPTS_VALUE ? 0 : Lead; }
};

// Muxes a stream's packets and keeps the task's progress figures.
class TStreamWriter {
public:
    TStreamWriter(TOutputFile& file, TTaskProgress& progress) : file_(file), progress_(progress) {}
    // pts/dts in `from`; the packet's data is taken.
    int Write(AVPacket* packet, AVRational from, AVStream& to, bool isVideo, std::string& error);
    // A packet shown inside the clip (at output time 0 or later) was written.
    bool WroteAny() const { return shownPackets_ > 0; }
    int64_t LastEnd() const { return lastEnd_; } // µs of output muxed so far

private:
    int OpenPictures(const AVPacket& first, AVStream& to, std::string& error);

    TOutputFile& file_;
    TTaskProgress& progress_;
    int64_t shownPackets_ = 0;
    int64_t lastEnd_ = 0;
    int64_t lastDts_ = AV_NOPTS_VALUE; // in the output stream's time base
    bool picturesOpened_ = false;
};

class TOutputStream {
public:
    virtual ~TOutputStream() = default;
    int InputIndex() const { return inputIndex_; }
    // Reached the end of its window: further packets are ignored.
    bool Finished() const { return finished_; }
    // Its end ends the task: pictures and sound, not subtitles or cover art that may never come.
    bool Paces() const { return paces_; }
    bool WroteAny() const { return writer_.WroteAny(); }
    int64_t WrittenUntil() const { return writer_.LastEnd(); } // µs of output

    // Prepares the run after a trial build (opens decoders); 0 or an AVERROR.
    virtual int Start(std::string& error) = 0;
    virtual int Handle(AVPacket* packet, std::string& error) = 0; // takes the packet's data
    virtual int Finish(std::string& error) = 0;                   // the input has ended

protected:
    TOutputStream(int inputIndex, bool isVideo, TStreamWriter writer)
        : inputIndex_(inputIndex), isVideo_(isVideo), writer_(writer) {}

    int inputIndex_;
    bool isVideo_;
    TStreamWriter writer_;
    bool finished_ = false;
    bool paces_ = true;
};

} // namespace ff
