// Runs one transcoder task with the engine linked in, for tests, benchmarks and checks:
//   orvia-transcode IN "INPUT_OPTIONS" OUT "OUTPUT_OPTIONS"
// Prints a line per progress event and the end records; exits 0 only when the task completed.
#include "src/ComponentMakers.h"

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// No dispatcher is installed, so events arrive on the engine's threads.
class TPrintingEvents final : public ff::IFFEncoderEvents {
public:
    void OnProgress(const ff::TProgressInfo& info) override {
        std::lock_guard lock(mutex_);
        std::printf(
            "progress task=%d time=%.3f total=%.3f frames=%lld fps=%d q=%.1f size=%lld bitrate=%.1fkbit/s\n",
            info.TaskIndex, info.OutputTime / 1e6, info.TotalTime / 1e6,
            static_cast<long long>(info.FrameNumber), info.FramesPerSecond, info.Quality,
            static_cast<long long>(info.OutputSize), info.BitRate);
        std::fflush(stdout);
    }
    void OnTerminate(const ff::TTerminateInfo& info) override {
        std::lock_guard lock(mutex_);
        std::printf("terminate task=%d completed=%d failed=%d error=\"%s\"\n", info.TaskIndex, info.Completed,
                    info.Failed, info.ErrorText.c_str());
        std::fflush(stdout);
        if (info.TaskIndex >= 0)
            taskOk_ = info.Completed && !info.Failed;
        else
            done_ = true;
        changed_.notify_all();
    }
    bool WaitForEnd() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return done_; });
        return taskOk_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    bool taskOk_ = false;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s IN \"INPUT_OPTIONS\" OUT \"OUTPUT_OPTIONS\"\n", argv[0]);
        return 2;
    }
    av_log_set_level(AV_LOG_QUIET);
    TPrintingEvents events;
    std::unique_ptr<ff::IFFEncoder> encoder = ff::MakeEncoder(&events);
    ff::TInputOptions input;
    input.FileName = argv[1];
    input.Options = argv[2];
    ff::TOutputOptions output;
    output.FileName = argv[3];
    output.Options = argv[4];
    const int task = encoder->AddTask(input.FileName, input);
    if (task < 0) {
        std::fprintf(stderr, "AddTask: %s\n", encoder->LastErrMsg().c_str());
        return 1;
    }
    if (encoder->SetOutput(task, output.FileName, output) < 0) {
        std::fprintf(stderr, "SetOutput: %s\n", encoder->LastErrMsg().c_str());
        return 1;
    }
    if (!encoder->StartTask(1)) {
        std::fprintf(stderr, "StartTask: %s\n", encoder->LastErrMsg().c_str());
        return 1;
    }
    return events.WaitForEnd() ? 0 : 1;
}
