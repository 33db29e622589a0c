/*
 * Keeps the files and wanted values of a join in a state shared with the sources that find it by
 * number. Files and facts are parallel lists, so they grow and are cleared together under
 * state_->Lock. Adding a file is refused while a job claims or reads the state, whereas clearing
 * waits for the readers to finish. Setters go through Edit, which takes the same lock.
 */
#include "Joiner.h"

#include "ComponentMakers.h"
#include "JoinLayout.h"

#include <algorithm>

namespace ff {

TJoiner::TJoiner() : state_(std::make_shared<TJoinerState>()), id_(RegisterJoiner(state_)) {}

TJoiner::~TJoiner() {
    UnregisterJoiner(id_); // a job still reading keeps its own copy of the files
}

// Blocks the caller until no job is reading. The pad colour survives while the other wanted values
// return to their defaults, and with Claims at zero files can be added again.
void TJoiner::ClearFiles() {
    std::unique_lock lock(state_->Lock);
    state_->Changed.wait(lock, [this] { return state_->Reading == 0; });
    const std::string padColor = state_->Record.PadColor;
    state_->Record = {};
    state_->Record.PadColor = padColor;
    state_->Facts.clear();
    state_->Claims = 0;
    ++state_->Generation;
}

// Returns the new file's index, 0 for the first, or -1 with lastError_ set. The file is opened
// without holding the lock, so a slow one does not block others, and the claims are checked again
// afterwards.
int TJoiner::AddFile(const std::string& fileName, const std::string& forcedFormat) {
    if (Locked()) {
        lastError_ = "The joiner is locked: a job reads it";
        return -1;
    }
    const TJoinFile file{fileName, forcedFormat};
    TJoinFacts facts;
    std::string error;
    if (!ReadJoinFacts(file, nullptr, facts, error)) {
        lastError_ = error;
        return -1;
    }
    std::lock_guard lock(state_->Lock);
    if (state_->Claims > 0) { // a job took the joiner while the file was opened
        lastError_ = "The joiner is locked: a job reads it";
        return -1;
    }
    state_->Record.Files.push_back(file);
    state_->Facts.push_back(facts);
    return static_cast<int>(state_->Facts.size()) - 1;
}

int TJoiner::FilesCount() {
    std::lock_guard lock(state_->Lock);
    return static_cast<int>(state_->Record.Files.size());
}

bool TJoiner::Locked() {
    std::lock_guard lock(state_->Lock);
    return state_->Claims > 0 || state_->Reading > 0;
}

void TJoiner::SetDesireVideoWidth(int width) {
    Edit([&](TJoinRecord& record) { record.DesireVideoWidth = std::max(0, width); });
}

void TJoiner::SetDesireVideoHeight(int height) {
    Edit([&](TJoinRecord& record) { record.DesireVideoHeight = std::max(0, height); });
}

bool TJoiner::SetPadColor(const std::string& color) {
    std::string rgba;
    // The parsed value serves only as a check; the record keeps the text as given.
    if (!ParsePadColor(color, rgba)) {
        lastError_ = "Invalid pad colour \"" + color +
                     "\": use a colour name such as \"black\" or \"violet\", or 0xRRGGBB or 0xRRGGBBAA";
        return false;
    }
    Edit([&](TJoinRecord& record) { record.PadColor = color; });
    return true;
}

std::string TJoiner::PadColor() {
    std::lock_guard lock(state_->Lock);
    return state_->Record.PadColor;
}

void TJoiner::SetKeepAspect(bool on) {
    Edit([&](TJoinRecord& record) { record.KeepAspect = on; });
}

void TJoiner::SetDesireAudioChannels(int count) {
    // Out-of-range counts are moved to the nearest limit: -1 becomes 0 and 12 becomes 8.
    Edit([&](TJoinRecord& record) { record.DesireAudioChannels = std::clamp(count, 0, 8); });
}

void TJoiner::SetDesireAudioSampleRate(int rate) {
    Edit([&](TJoinRecord& record) { record.DesireAudioSampleRate = std::clamp(rate, 0, 384000); });
}

void TJoiner::SetDisableAudio(bool on) {
    Edit([&](TJoinRecord& record) { record.DisableAudio = on; });
}

void TJoiner::SetDisableVideo(bool on) {
    Edit([&](TJoinRecord& record) { record.DisableVideo = on; });
}

std::unique_ptr<IFFJoiner> MakeJoiner() {
    return std::make_unique<TJoiner>();
}

} // namespace ff
