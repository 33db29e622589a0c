/*
 * Keeps one optional set of facts behind a mutex and answers the decoder interface from it, with
 * neutral values when there is none. Set and Clear are tied by a generation number, and the calls
 * that would load, seek or decode simply refuse.
 */
#include "OpenFileFacts.h"

namespace ff {
namespace {

constexpr const char* kFactsOnly = "The player tells the facts of its file; pictures come from a reader.";

} // namespace

void TOpenFileFacts::Set(uint64_t generation, TMediaFacts facts) {
    std::lock_guard lock(mutex_);
    // Facts that arrive after their file was closed are dropped: after Clear(5), a Set with
    // generation 4 changes nothing.
    if (generation == generation_)
        facts_ = std::move(facts);
}

void TOpenFileFacts::Clear(uint64_t generation) {
    std::lock_guard lock(mutex_);
    generation_ = generation;
    facts_.reset();
}

// The player's file is not reloaded through its facts.
bool TOpenFileFacts::LoadFile(const std::string&, const std::string&) {
    return false;
}

void TOpenFileFacts::CloseFile() {}

int TOpenFileFacts::VideoStreamIndex() {
    std::lock_guard lock(mutex_);
    return facts_ ? facts_->VideoStream : -1;
}

TVideoStreamInfo TOpenFileFacts::GetVideoStreamInfo(int streamIndex) {
    std::lock_guard lock(mutex_);
    // The test against 0 keeps a query for stream -1 from matching a VideoStream of -1.
    return facts_ && streamIndex >= 0 && streamIndex == facts_->VideoStream ? facts_->Video
                                                                            : TVideoStreamInfo{};
}

TFileInfo TOpenFileFacts::GetFileInfo() {
    std::lock_guard lock(mutex_);
    return facts_ ? facts_->File : TFileInfo{};
}

std::string TOpenFileFacts::FormatName() {
    std::lock_guard lock(mutex_);
    return facts_ ? facts_->FormatName : std::string();
}

int64_t TOpenFileFacts::FileSize() {
    std::lock_guard lock(mutex_);
    return facts_ ? facts_->FileSize : 0;
}

bool TOpenFileFacts::Seek(int64_t, int) {
    return false;
}

bool TOpenFileFacts::DecodeVideo(int) {
    return false;
}

int64_t TOpenFileFacts::FrameTime() {
    return kNoTime;
}

bool TOpenFileFacts::CopyToBitmap(TRGBImage&) {
    return false;
}

std::string TOpenFileFacts::LastErrMsg() {
    std::lock_guard lock(mutex_);
    // With a file open the text explains why decoding calls fail here; it is not an error of the
    // playback.
    return facts_ ? std::string(kFactsOnly) : std::string("No file is open.");
}

} // namespace ff
