// The player's Decoder(): the facts of the open file (size, format, video stream) as a reader
// loaded with that file tells them. The player hands out this one object for its whole life;
// behind it a reader is attached when a file has opened and detached when it closes, so a
// reference the program keeps never dangles, and a query between files answers "nothing".
//
// Threads: Attach runs on the playback's reader thread, Detach and the queries on the GUI
// thread; one mutex serialises them (the reader itself is used by one thread at a time).
#pragma once

#include "FFEngine.h"

#include <memory>
#include <mutex>

namespace ff {

class TReaderFacts final : public IFFDecoder {
public:
    // Attaches `reader` when `generation` is still the current one (the file was not closed since).
    void Attach(uint64_t generation, std::unique_ptr<IFFDecoder> reader);
    // Drops the reader and makes `generation` current.
    void Detach(uint64_t generation);

    bool LoadFile(const std::string& fileName, const std::string& forcedFormat = {}) override;
    void CloseFile() override;
    int VideoStreamIndex() override;
    TVideoStreamInfo GetVideoStreamInfo(int streamIndex) override;
    TFileInfo GetFileInfo() override;
    std::string FormatName() override;
    int64_t FileSize() override;
    bool Seek(int64_t target, int flags) override;
    bool DecodeVideo(int streamIndex = -1) override;
    int64_t FrameTime() override;
    bool CopyToBitmap(TRGBImage& image) override;
    std::string LastErrMsg() override;

private:
    std::mutex mutex_;
    uint64_t generation_ = 0;
    std::unique_ptr<IFFDecoder> reader_;
};

} // namespace ff
