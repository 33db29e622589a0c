// The engine's joiner: the list of files of a join with their facts and the desired values,
// registered under its number so an "ffjoin" input can read it. Called on the GUI thread.
#pragma once

#include "FFEngine.h"
#include "JoinRegistry.h"

namespace ff {

class TJoiner final : public IFFJoiner {
public:
    TJoiner();
    ~TJoiner() override;
    uint64_t Id() override { return id_; }
    void ClearFiles() override;
    int AddFile(const std::string& fileName, const std::string& forcedFormat) override;
    int FilesCount() override;
    bool Locked() override;
    void SetDesireVideoWidth(int width) override;
    void SetDesireVideoHeight(int height) override;
    bool SetPadColor(const std::string& color) override;
    std::string PadColor() override;
    void SetKeepAspect(bool on) override;
    void SetDesireAudioChannels(int count) override;
    void SetDesireAudioSampleRate(int rate) override;
    void SetDisableAudio(bool on) override;
    void SetDisableVideo(bool on) override;
    std::string LastErrMsg() override { return lastError_; }

private:
    template <typename Change> void Edit(Change change) {
        std::lock_guard lock(state_->Lock);
        change(state_->Record);
    }

    std::shared_ptr<TJoinerState> state_;
    uint64_t id_;
    std::string lastError_;
};

} // namespace ff
