// The library boundary: whatever a component throws (an allocation that fails, a container that
// cannot grow) comes out as a failed call with a reason, never as an exception in the program.
#include "src/base/GuardedComponents.h"

#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace {

// Marked as never returning, so an override with a result can consist of this call alone and need
// no return statement. The allocation failure it throws is what the guards are expected to report
// as kNoMemory.
[[noreturn]] void Throw() {
    throw std::bad_alloc();
}

// Components that fail every call by throwing, as an engine out of memory would.
class TThrowingDecoder final : public ff::IFFDecoder {
public:
    // Throws a different exception from the other calls, one that carries the text "vector", so a
    // test can see that text reach the caller behind the guard's own words.
    bool LoadFile(const std::string&, const std::string&) override { throw std::length_error("vector"); }
    void CloseFile() override { Throw(); }
    int VideoStreamIndex() override { Throw(); }
    ff::TVideoStreamInfo GetVideoStreamInfo(int) override { Throw(); }
    ff::TFileInfo GetFileInfo() override { Throw(); }
    std::string FormatName() override { Throw(); }
    int64_t FileSize() override { Throw(); }
    bool Seek(int64_t, int) override { Throw(); }
    bool DecodeVideo(int) override { Throw(); }
    int64_t FrameTime() override { Throw(); }
    bool CopyToBitmap(ff::TRGBImage&) override { Throw(); }
    // Does not throw and answers with words of its own, which lets the tests tell a reason passed
    // through from the reader apart from one the guard recorded.
    std::string LastErrMsg() override { return "the reader's own reason"; }
};

class TThrowingEncoder final : public ff::IFFEncoder {
public:
    int AddTask(const std::string&, const ff::TInputOptions&) override { Throw(); }
    int SetOutput(int, const std::string&, const ff::TOutputOptions&) override { Throw(); }
    bool RemoveTask(int) override { Throw(); }
    void ClearTasks() override { Throw(); }
    int TasksCount() override { Throw(); }
    ff::TOutputOptions GetOutputOptions(int, int) override { Throw(); }
    void SetThreadPriority(ff::TThreadPriority) override { Throw(); }
    // An int is not a std::exception and has no text to ask for, so it passes any handler written
    // for standard exceptions. Catching it takes a handler for everything, and the reason can then
    // only be a general sentence.
    bool StartTask(int) override { throw 42; }
    void Pause() override { Throw(); }
    void Resume() override { Throw(); }
    bool Paused() override { Throw(); }
    void Stop(bool) override { Throw(); }
    // Hands out a reader that throws too. A guard around the transcoder alone would let that
    // reader's exceptions out, so the reader obtained through it has to be guarded as well.
    ff::IFFDecoder& Decoder() override { return decoder_; }
    std::string LastErrMsg() override { return "the transcoder's own reason"; }

private:
    TThrowingDecoder decoder_;
};

class TThrowingPlayer final : public ff::IFFPlayer {
public:
    bool Open(const std::string&, ff::IVideoSink*, bool) override { Throw(); }
    void Close(bool) override { Throw(); }
    void Pause() override { Throw(); }
    void Resume() override { Throw(); }
    void TogglePause() override { Throw(); }
    bool Paused() override { Throw(); }
    void StepFrame() override { Throw(); }
    void SetKeyFramesOnly(bool) override { Throw(); }
    void Seek(int, bool, int64_t) override { Throw(); }
    int64_t CurrentPTS() override { Throw(); }
    std::string FileName() override { Throw(); }
    std::string LastErrMsg() override { Throw(); }
    int FrameWidth() override { Throw(); }
    int FrameHeight() override { Throw(); }
    ff::IFFDecoder& Decoder() override { return decoder_; }
    void SetAudioVolume(int) override { Throw(); }
    int AudioVolume() override { Throw(); }
    void SetMute(bool) override { Throw(); }
    bool Mute() override { Throw(); }

private:
    TThrowingDecoder decoder_;
};

// The reason expected for std::bad_alloc, in place of the exception's own text.
constexpr const char* kNoMemory = "There is not enough memory for this.";

// Each failed call replaces the reason of the one before, so the order matters: the "vector"
// reason is read before DecodeVideo fails and puts kNoMemory in its place. Calls that return a
// value must give one that reads as failure, such as -1 for an index, a width or a duration.
TEST(GuardedComponents, ReaderCallsThatThrowFailWithAReason) {
    auto reader = ff::GuardDecoder(std::make_unique<TThrowingDecoder>());
    EXPECT_FALSE(reader->LoadFile("a.mp4", ""));
    EXPECT_EQ(reader->LastErrMsg(), "The media engine failed: vector");
    EXPECT_FALSE(reader->DecodeVideo(-1));
    EXPECT_EQ(reader->LastErrMsg(), kNoMemory);
    ff::TRGBImage image;
    EXPECT_FALSE(reader->CopyToBitmap(image));
    EXPECT_FALSE(reader->Seek(0, 1));
    EXPECT_EQ(reader->VideoStreamIndex(), -1);
    EXPECT_EQ(reader->GetVideoStreamInfo(0).Width, -1);
    EXPECT_EQ(reader->GetFileInfo().Duration, -1);
    EXPECT_EQ(reader->FormatName(), "");
    EXPECT_EQ(reader->FileSize(), 0);
    // A missing time has a marker of its own, while the file size above falls back to a plain 0.
    EXPECT_EQ(reader->FrameTime(), ff::kNoTime);
    // There is no result to check here: an exception that got out would end the test at this line.
    reader->CloseFile();
    EXPECT_EQ(reader->LastErrMsg(), kNoMemory);
}

// No call has thrown yet, so the guard has no reason of its own and must pass on the reader's.
TEST(GuardedComponents, ReaderWithoutAnExceptionTellsItsOwnReason) {
    auto reader = ff::GuardDecoder(std::make_unique<TThrowingDecoder>());
    EXPECT_EQ(reader->LastErrMsg(), "the reader's own reason");
}

TEST(GuardedComponents, TranscoderCallsThatThrowFail) {
    auto encoder = ff::GuardEncoder(std::make_unique<TThrowingEncoder>());
    // Only the sign is checked: a negative index means failure, so callers should not compare with
    // one particular value.
    EXPECT_LT(encoder->AddTask("a.mp4", {}), 0);
    EXPECT_EQ(encoder->LastErrMsg(), kNoMemory);
    EXPECT_LT(encoder->SetOutput(0, "b.mp4", {}), 0);
    EXPECT_FALSE(encoder->RemoveTask(0));
    encoder->ClearTasks();
    EXPECT_EQ(encoder->TasksCount(), 0);
    EXPECT_EQ(encoder->GetOutputOptions(0, 0).Options, "");
    encoder->SetThreadPriority(ff::TThreadPriority::tpIdle);
    // Throws the int, so the reason ends after "failed" with no colon or detail, unlike the
    // "vector" one below.
    EXPECT_FALSE(encoder->StartTask(1));
    EXPECT_EQ(encoder->LastErrMsg(), "The media engine failed.");
    encoder->Pause();
    encoder->Resume();
    EXPECT_FALSE(encoder->Paused());
    encoder->Stop(true);
    // Goes through the guarded transcoder to its reader: the length_error must be caught there and
    // its reason kept by the reader, not by the transcoder.
    EXPECT_FALSE(encoder->Decoder().LoadFile("a.mp4", ""));
    EXPECT_EQ(encoder->Decoder().LastErrMsg(), "The media engine failed: vector");
}

TEST(GuardedComponents, PlayerCallsThatThrowFail) {
    auto player = ff::GuardPlayer(std::make_unique<TThrowingPlayer>());
    EXPECT_FALSE(player->Open("a.mp4", nullptr, true));
    player->Close(true);
    player->Pause();
    player->Resume();
    player->TogglePause();
    // A player that fails to answer counts as paused, whereas the transcoder above counts as not
    // paused. The two fallbacks differ, so one shared default for bool results would break a test.
    EXPECT_TRUE(player->Paused());
    player->StepFrame();
    player->SetKeyFramesOnly(true);
    player->Seek(0, true, 0);
    EXPECT_EQ(player->CurrentPTS(), 0);
    EXPECT_EQ(player->FileName(), "");
    EXPECT_EQ(player->FrameWidth(), 0);
    EXPECT_EQ(player->FrameHeight(), 0);
    player->SetAudioVolume(10);
    EXPECT_EQ(player->AudioVolume(), 0);
    player->SetMute(true);
    EXPECT_FALSE(player->Mute());
    EXPECT_EQ(player->Decoder().FileSize(), 0);
    // The throwing reader would answer "the reader's own reason" here, so kNoMemory shows that the
    // guard remembered the failure of FileSize on the line above.
    EXPECT_EQ(player->Decoder().LastErrMsg(), kNoMemory);
}

// The lambda spells out its return type because its body only throws, and it would otherwise be
// deduced as void. Guarding a null component gives null again, not a guard around nothing, so
// callers can still test the result for null.
TEST(GuardedComponents, MakerThatThrowsGivesNoComponent) {
    EXPECT_EQ(ff::MadeOrNull([]() -> std::unique_ptr<ff::IFFPlayer> { Throw(); }), nullptr);
    EXPECT_EQ(ff::GuardPlayer(nullptr), nullptr);
}

} // namespace
