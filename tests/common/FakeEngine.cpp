/*
 * Plays the media engine for tests without decoding or encoding anything. TFakeEngine creates the
 * readers, transcoders, players and joiners, and these answer from the media facts, refusals and
 * errors a test has set on it. They also record what the program asked for. No event comes by
 * itself: a test calls a Fire method, which calls the program's listener directly. Transcoders,
 * players and joiners enter themselves in the engine's lists and leave them when destroyed, so the
 * engine must outlive them.
 */
#include "FakeEngine.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace fake {

// ---- reader

const TFakeMedia& TFakeDecoder::Media() const {
    // The facts are looked up by name on each call, so a change a test makes to them shows at
    // once, even for a file already loaded.
    return engine_.MediaOf(LoadedFile);
}

// Decides by name alone and never touches the disk. A failed load also forgets the file loaded
// before, and either way the last decoded picture is dropped, so CopyToBitmap refuses until
// DecodeVideo succeeds again.
bool TFakeDecoder::LoadFile(const std::string& fileName, const std::string&) {
    frameTime_ = ff::kNoTime;
    if (fileName.empty() || engine_.UnreadableFiles.count(fileName)) {
        LoadedFile.clear();
        landed_ = ff::kNoTime;
        lastError_ = "Cannot open \"" + fileName + "\": Invalid data found when processing input";
        return false;
    }
    LoadedFile = fileName;
    // A freshly loaded file decodes from its start.
    landed_ = Media().KeyFrames.empty() ? 0 : Media().KeyFrames.front();
    return true;
}

void TFakeDecoder::CloseFile() {
    LoadedFile.clear();
    landed_ = frameTime_ = ff::kNoTime;
}

// The fake has at most one video stream, with index 0; GetVideoStreamInfo gives an empty answer
// for other indexes.
int TFakeDecoder::VideoStreamIndex() {
    return Media().HasVideo ? 0 : -1;
}

ff::TVideoStreamInfo TFakeDecoder::GetVideoStreamInfo(int streamIndex) {
    if (streamIndex != 0 || !Media().HasVideo)
        return {};
    const TFakeMedia& m = Media();
    return {m.Width, m.Height, m.FrameRateNum, m.FrameRateDen};
}

ff::TFileInfo TFakeDecoder::GetFileInfo() {
    return {Media().Duration, 0, 0};
}

std::string TFakeDecoder::FormatName() {
    return Media().FormatName;
}

int64_t TFakeDecoder::FileSize() {
    return Media().FileSize;
}

bool TFakeDecoder::Seek(int64_t target, int flags) {
    // Cleared first, so after a failed seek DecodeVideo has no position and fails too.
    landed_ = ff::kNoTime;
    if (LoadedFile.empty() || engine_.FailingSeekFlags.count(flags))
        return false;
    const std::vector<int64_t>& keys = Media().KeyFrames;
    // With this flag value the seek lands exactly on the target, even when the media has no key
    // frames; other values land on a key frame.
    if (flags == 4) {
        landed_ = target;
        return true;
    }
    if (keys.empty())
        return false;
    // Finds the last key frame at or before the target, which needs the list in ascending order.
    // With keys 0, 50 and 100, target 70 finds 100 and steps back to 50, and target 50 also gives
    // 50. A target before the first key lands on that first key.
    auto after = std::upper_bound(keys.begin(), keys.end(), target);
    landed_ = after == keys.begin() ? keys.front() : *std::prev(after);
    return true;
}

bool TFakeDecoder::DecodeVideo(int) {
    if (landed_ == ff::kNoTime || !Media().HasVideo)
        return false;
    // A position exactly at DamagedFrom already counts as damaged.
    if (Media().DamagedFrom != ff::kNoTime && landed_ >= Media().DamagedFrom) {
        lastError_ =
            "No picture could be decoded from \"" + LoadedFile + "\" in 2000 packets: the video is damaged.";
        return false;
    }
    // The position does not move on, so decoding again without a seek gives the same time.
    frameTime_ = landed_;
    return true;
}

bool TFakeDecoder::CopyToBitmap(ff::TRGBImage& image) {
    if (frameTime_ == ff::kNoTime)
        return false;
    image.Width = Media().Width;
    image.Height = Media().Height;
    // Four bytes per pixel and no padding: a width of 640 gives 2560 bytes a row.
    image.Stride = image.Width * 4;
    // All bytes get the same value, the fourth of each pixel included. The cast makes the product
    // a size_t, so a large picture does not overflow int.
    image.Pixels.assign(size_t(image.Stride) * image.Height, Media().Grey);
    return true;
}

// ---- transcoder

TFakeEncoder::TFakeEncoder(TFakeEngine& engine, ff::IFFEncoderEvents* events)
    : engine_(engine), events_(events), reader_(engine) {
    // The list only borrows this pointer; the caller of CreateEncoder owns the object.
    engine_.encoders_.push_back(this);
}

TFakeEncoder::~TFakeEncoder() {
    // Without this the engine's list would keep a pointer to a destroyed object.
    std::erase(engine_.encoders_, this);
}

int TFakeEncoder::AddTask(const std::string& fileName, const ff::TInputOptions& options) {
    // A test may set this function; a non-empty text refuses the file and becomes the last error.
    if (engine_.RefuseInput) {
        const std::string why = engine_.RefuseInput(fileName, options);
        if (!why.empty()) {
            lastError_ = why;
            return -1;
        }
    }
    Tasks.push_back({fileName, options, {}, {}, false});
    return TasksCount() - 1;
}

// A task has a single output, so a second call replaces the first, and success returns 0, the one
// output index GetOutputOptions accepts. The refusals come before the task is touched, so a
// refused call leaves it as it was.
int TFakeEncoder::SetOutput(int taskIndex, const std::string& fileName, const ff::TOutputOptions& options) {
    if (taskIndex < 0 || taskIndex >= TasksCount()) {
        lastError_ = "There is no task " + std::to_string(taskIndex);
        return -1;
    }
    if (engine_.RefuseOutput) {
        const std::string why = engine_.RefuseOutput(fileName, options);
        if (!why.empty()) {
            lastError_ = why;
            return -1;
        }
    }
    if (engine_.CreateOutputFiles) {
        // O_EXCL makes this fail when the file already exists, so an existing file is never
        // overwritten. On success an empty file stays on the disk.
        const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            lastError_ = "Cannot create the output file \"" + fileName + "\"";
            return -1;
        }
        ::close(fd);
    }
    TFakeTask& task = Tasks[taskIndex];
    task.OutputFile = fileName;
    task.Output = options;
    // The stored options get the name passed to this call, whatever name they carried.
    task.Output.FileName = fileName;
    task.HasOutput = true;
    return 0;
}

bool TFakeEncoder::RemoveTask(int taskIndex) {
    if (taskIndex < 0 || taskIndex >= TasksCount())
        return false;
    // The tasks behind the removed one move down, so their indexes fall by one.
    Tasks.erase(Tasks.begin() + taskIndex);
    return true;
}

void TFakeEncoder::ClearTasks() {
    Running = false;
    paused_ = false;
    Tasks.clear();
}

ff::TOutputOptions TFakeEncoder::GetOutputOptions(int taskIndex, int outputIndex) {
    if (taskIndex < 0 || taskIndex >= TasksCount() || outputIndex != 0)
        return {};
    return Tasks[taskIndex].Output;
}

// The index is ignored. Each successful call adds to Starts, even when a run is already going, and
// it also ends a pause.
bool TFakeEncoder::StartTask(int) {
    if (!engine_.StartError.empty()) {
        lastError_ = engine_.StartError;
        return false;
    }
    if (Tasks.empty()) {
        lastError_ = "There is no task to start";
        return false;
    }
    Running = true;
    paused_ = false;
    ++Starts;
    return true;
}

void TFakeEncoder::Pause() {
    if (Running)
        paused_ = true;
}

// Only notes the request. Running stays true until the test calls FireEndOfAll or the tasks are
// cleared, so a test can look at the time between the two.
void TFakeEncoder::Stop(bool wait) {
    StopWaits.push_back(wait);
}

void TFakeEncoder::FireProgress(const ff::TProgressInfo& info) {
    events_->OnProgress(info);
}

void TFakeEncoder::FireTaskEnd(int taskIndex, bool failed, const std::string& note) {
    ff::TTerminateInfo info;
    info.TaskIndex = taskIndex;
    info.Completed = !failed;
    info.Failed = failed;
    // A task that succeeds can carry a text too: the note, which is ignored when the task failed.
    info.ErrorText = failed ? "fake failure" : note;
    events_->OnTerminate(info);
}

// The state is cleared before the event, so the listener finds an idle transcoder. The task index
// -1 tells this event from the end of a single task.
void TFakeEncoder::FireEndOfAll() {
    Running = false;
    paused_ = false;
    ff::TTerminateInfo info;
    info.TaskIndex = -1;
    info.Completed = true;
    events_->OnTerminate(info);
}

// ---- player

TFakePlayer::TFakePlayer(TFakeEngine& engine, ff::IFFPlayerEvents* events)
    : engine_(engine), events_(events), facts_(engine) {
    engine_.players_.push_back(this);
}

TFakePlayer::~TFakePlayer() {
    std::erase(engine_.players_, this);
}

// Succeeds for names in UnreadableFiles too, as the result of loading the facts is not used. The
// listener hears nothing until the test calls FireFileOpen or FireOpenFailed.
bool TFakePlayer::Open(const std::string& fileName, ff::IVideoSink* screen, bool startPaused) {
    Calls.push_back("Open " + fileName);
    Screen = screen;
    fileName_ = fileName;
    open_ = true;
    paused_ = startPaused;
    pts_ = 0;
    facts_.LoadFile(fileName);
    return true;
}

void TFakePlayer::Close(bool) {
    Calls.push_back("Close");
    open_ = false;
    paused_ = true;
    fileName_.clear();
    facts_.CloseFile();
}

// The position becomes the target itself, with no move to a key frame. Flags 4 and target 1000 are
// recorded as "Seek 4 1000"; the middle argument is not.
void TFakePlayer::Seek(int flags, bool, int64_t target) {
    Calls.push_back("Seek " + std::to_string(flags) + " " + std::to_string(target));
    pts_ = target;
}

// The size comes from the engine's shared Media, not from an entry for this file in Files.
int TFakePlayer::FrameWidth() {
    return open_ ? engine_.Media.Width : 0;
}

int TFakePlayer::FrameHeight() {
    return open_ ? engine_.Media.Height : 0;
}

void TFakePlayer::FireFileOpen() {
    int screenWidth = 0;
    int screenHeight = 0;
    events_->OnFileOpen(engine_.Media.Duration, FrameWidth(), FrameHeight(), screenWidth, screenHeight);
}

// ---- player: requests the preview tests read, events they fire

void TFakePlayer::Pause() {
    Calls.push_back("Pause");
    paused_ = true;
}

void TFakePlayer::Resume() {
    Calls.push_back("Resume");
    paused_ = false;
}

void TFakePlayer::TogglePause() {
    Calls.push_back("TogglePause");
    paused_ = !paused_;
}

// A step leaves the player paused, even if it was playing.
void TFakePlayer::StepFrame() {
    Calls.push_back("StepFrame");
    paused_ = true;
    ++Steps;
}

void TFakePlayer::SetKeyFramesOnly(bool on) {
    Calls.push_back(std::string("KeyFramesOnly ") + (on ? "1" : "0"));
    KeyFramesOnly = on;
}

void TFakePlayer::FireOpenFailed(const std::string& reason) {
    // Set before the event, so the listener can already read the reason.
    lastError_ = reason;
    events_->OnOpenFailed();
}

void TFakePlayer::FirePosition(int64_t pts, int64_t bytes) {
    events_->OnPosition2(pts, bytes);
}

void TFakePlayer::FireState(ff::TPlayState state) {
    events_->OnState(state);
}

// ---- engine

const TFakeMedia& TFakeEngine::MediaOf(const std::string& fileName) const {
    // A test can give single files their own facts in Files; other names share Media.
    const auto file = Files.find(fileName);
    return file == Files.end() ? Media : file->second;
}

std::unique_ptr<ff::IFFDecoder> TFakeEngine::CreateDecoder() {
    return std::make_unique<TFakeDecoder>(*this);
}

std::unique_ptr<ff::IFFEncoder> TFakeEngine::CreateEncoder(ff::IFFEncoderEvents* events) {
    return std::make_unique<TFakeEncoder>(*this, events);
}

std::unique_ptr<ff::IFFPlayer> TFakeEngine::CreatePlayer(ff::IFFPlayerEvents* events) {
    return std::make_unique<TFakePlayer>(*this, events);
}

std::unique_ptr<ff::IFFJoiner> TFakeEngine::CreateJoiner() {
    // The number goes up with each joiner, so a later one can be told from an earlier one even at
    // the same address.
    return std::make_unique<TFakeJoiner>(*this, nextJoinerId_++);
}

TFakeJoiner::TFakeJoiner(TFakeEngine& engine, uint64_t id) : engine_(engine), id_(id) {
    engine_.joiners_.push_back(this);
}

TFakeJoiner::~TFakeJoiner() {
    std::erase(engine_.joiners_, this);
}

// Also lifts the lock and resets the wishes for size and sound, but the pad colour stays.
void TFakeJoiner::ClearFiles() {
    Files.clear();
    IsLocked = false;
    DesireVideoWidth = DesireVideoHeight = 0;
    DesireAudioChannels = DesireAudioSampleRate = 0;
    DisableAudio = DisableVideo = false;
}

int TFakeJoiner::AddFile(const std::string& fileName, const std::string&) {
    // The lock is checked first, so while a job runs even a readable file is refused and the list
    // stays unchanged.
    if (IsLocked) {
        lastError_ = "The joiner is in use by a running job.";
        return -1;
    }
    if (fileName.empty() || engine_.UnreadableFiles.count(fileName)) {
        lastError_ = "Cannot open " + fileName;
        return -1;
    }
    Files.push_back(fileName);
    return static_cast<int>(Files.size()) - 1;
}

bool TFakeJoiner::SetPadColor(const std::string& color) {
    static const std::set<std::string> names{"black", "white", "violet", "red", "green", "blue"};
    // Accepts 0x with six or eight hex digits, so "0x1E1E1E" has 8 characters and passes. The
    // search starts at 2 to skip the "0x", whose x is no hex digit. Names must match in lower
    // case, and a refused colour leaves the earlier one in place.
    const bool hex = (color.size() == 8 || color.size() == 10) && color.rfind("0x", 0) == 0 &&
                     color.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
    if (!hex && !names.count(color)) {
        lastError_ = "Invalid colour: " + color;
        return false;
    }
    Color = color;
    return true;
}

} // namespace fake
