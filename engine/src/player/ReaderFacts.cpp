/*
 * Passes decoder queries on to whichever reader is attached, and answers with an empty or failing
 * result when there is none. The mutex is held for the whole forwarded call, so a reader cannot be
 * swapped or dropped while it is working. A generation number decides whether a newly loaded
 * reader still belongs to the current file.
 */
#include "ReaderFacts.h"

namespace ff {

void TReaderFacts::Attach(uint64_t generation, std::unique_ptr<IFFDecoder> reader) {
    // Declared before the lock, so it is destroyed after the mutex is released: the old reader's
    // teardown does not block queries.
    std::unique_ptr<IFFDecoder> dropped;
    std::lock_guard lock(mutex_);
    // A file can be closed while its reader is still loading: after Detach(5), a late Attach for
    // generation 4 ends here.
    if (generation != generation_)
        return; // `reader` goes with this call
    dropped = std::move(reader_);
    reader_ = std::move(reader);
}

void TReaderFacts::Detach(uint64_t generation) {
    std::unique_ptr<IFFDecoder> dropped;
    std::lock_guard lock(mutex_);
    generation_ = generation;
    dropped = std::move(reader_);
}

// The player's file is not reloaded through its facts.
bool TReaderFacts::LoadFile(const std::string&, const std::string&) {
    return false;
}

// Does nothing: the reader stays attached until Detach or a newer Attach replaces it.
void TReaderFacts::CloseFile() {}

int TReaderFacts::VideoStreamIndex() {
    std::lock_guard lock(mutex_);
    return reader_ ? reader_->VideoStreamIndex() : -1;
}

TVideoStreamInfo TReaderFacts::GetVideoStreamInfo(int streamIndex) {
    std::lock_guard lock(mutex_);
    return reader_ ? reader_->GetVideoStreamInfo(streamIndex) : TVideoStreamInfo{};
}

TFileInfo TReaderFacts::GetFileInfo() {
    std::lock_guard lock(mutex_);
    return reader_ ? reader_->GetFileInfo() : TFileInfo{};
}

std::string TReaderFacts::FormatName() {
    std::lock_guard lock(mutex_);
    return reader_ ? reader_->FormatName() : std::string();
}

int64_t TReaderFacts::FileSize() {
    std::lock_guard lock(mutex_);
    return reader_ ? reader_->FileSize() : 0;
}

bool TReaderFacts::Seek(int64_t target, int flags) {
    std::lock_guard lock(mutex_);
    return reader_ && reader_->Seek(target, flags);
}

bool TReaderFacts::DecodeVideo(int streamIndex) {
    std::lock_guard lock(mutex_);
    return reader_ && reader_->DecodeVideo(streamIndex);
}

int64_t TReaderFacts::FrameTime() {
    std::lock_guard lock(mutex_);
    return reader_ ? reader_->FrameTime() : kNoTime;
}

bool TReaderFacts::CopyToBitmap(TRGBImage& image) {
    std::lock_guard lock(mutex_);
    return reader_ && reader_->CopyToBitmap(image);
}

std::string TReaderFacts::LastErrMsg() {
    std::lock_guard lock(mutex_);
    return reader_ ? reader_->LastErrMsg() : std::string("No file is open.");
}

} // namespace ff
