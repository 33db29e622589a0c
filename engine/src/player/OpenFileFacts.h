// The player's Decoder(): the facts of the open file (size, format, video stream), taken from the
// playback's own open of it, so a file is opened once and closing never waits for a second probe.
// The player hands out this one object for its whole life; the facts are set when a file has
// opened and cleared when it closes, so a reference the program keeps never dangles, and a query
// between files answers "nothing". It only tells facts: it decodes no pictures.
//
// Threads: Set runs on the playback's reader thread, Clear and the queries on the GUI thread.
#pragma once

#include "FFEngine.h"
#include "MediaFacts.h"

#include <mutex>
#include <optional>

namespace ff {

class TOpenFileFacts final : public IFFDecoder {
public:
    // Takes `facts` when `generation` is still the current one (the file was not closed since).
    void Set(uint64_t generation, TMediaFacts facts);
    // Drops the facts and makes `generation` current.
    void Clear(uint64_t generation);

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
    std::optional<TMediaFacts> facts_;
};

} // namespace ff
