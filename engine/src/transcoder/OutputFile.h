// A task's output container. SetOutput builds it once into memory to let the muxer refuse what
// it cannot hold, and creates the (empty) file (TNewFile); the worker builds it again into that
// file, written through the descriptor of its creation.
// Written by the task's worker thread; the byte count is an atomic the progress timer reads.
#pragma once

#include "FFPtr.h"

#include <atomic>
#include <string>

namespace ff {

// The container for `fileName`: the forced format, else the extension's; without an extension the
// input's own container (a stream copy keeps it). Null with the reason.
const AVOutputFormat* ChooseContainer(const std::string& fileName, const std::string& forcedFormat,
                                      const std::string& inputFormatName, std::string& error);

class TOutputFile {
public:
    // fd: the open file to write (not taken); -1 for a trial build whose bytes are thrown away.
    int Open(const AVOutputFormat* format, const std::string& fileName, int fd, std::string& error);
    AVFormatContext* Context() { return context_.get(); }
    AVStream* AddStream(std::string& error);
    int WriteHeader(std::string& error);
    // Takes the packet's data (interleaved with the other streams); pts/dts in the stream's time base.
    int Write(AVPacket* packet, std::string& error);
    int Finish(std::string& error); // trailer; the file is complete after it
    int64_t BytesWritten() const { return bytesWritten_.load(); }
    // AVI plays every stream from its first packet, whatever that packet's time: a stream that
    // starts late has its start filled, one that starts early is trimmed to the others.
    bool PlaysStreamsFromFirstPacket() const;
    // Output time (µs) where the pictures begin: the first picture's decoding time; AV_NOPTS_VALUE
    // before it is written.
    int64_t PictureStart() const { return pictureStart_; }
    void SetPictureStart(int64_t time) { pictureStart_ = time; }
    ~TOutputFile();

private:
    FormatOutputPtr context_;
    std::string fileName_;
    bool intoMemory_ = false;
    int fd_ = -1;
    bool headerWritten_ = false;
    int64_t pictureStart_ = AV_NOPTS_VALUE;
    std::atomic<int64_t> bytesWritten_{0};
};

} // namespace ff
