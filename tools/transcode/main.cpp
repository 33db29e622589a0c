// Runs one transcoder task with the engine linked in, for tests, benchmarks and checks:
//   orvia-transcode IN "INPUT_OPTIONS" OUT "OUTPUT_OPTIONS"
//     e.g. orvia-transcode in.mp4 " -ss 10.5" clip.mp4 " -c copy -t 14.5 -exact_start 1"
//   orvia-transcode --join [--size WxH] [--pad COLOR] OUT "OUTPUT_OPTIONS" IN1 IN2 ...
// Prints a line per progress event and the end records; exits 0 only when the task completed.
#include "src/ComponentMakers.h"

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// No dispatcher is installed, so events arrive on the engine's threads.
class TPrintingEvents final : public ff::IFFEncoderEvents {
public:
    // Times arrive in microseconds and are printed in seconds, so 1500000 shows as 1.500. The lock
    // keeps this line from mixing with a termination record printed by another thread.
    void OnProgress(const ff::TProgressInfo& info) override {
        std::lock_guard lock(mutex_);
        std::printf(
            "progress task=%d time=%.3f total=%.3f frames=%lld fps=%d q=%.1f size=%lld bitrate=%.1fkbit/s\n",
            info.TaskIndex, info.OutputTime / 1e6, info.TotalTime / 1e6,
            static_cast<long long>(info.FrameNumber), info.FramesPerSecond, info.Quality,
            static_cast<long long>(info.OutputSize), info.BitRate);
        // Stdout is usually fully buffered when piped; flushing lets a reading program see
        // progress as it happens.
        std::fflush(stdout);
    }
    // Handles two kinds of record. An index of 0 or more reports a task and stores its result; a
    // negative index marks the end of the whole run and releases WaitForEnd.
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
    // Blocks without a time limit until the final record. The predicate covers an end that arrives
    // before the wait starts, as well as spurious wakeups. If no task record came first, the
    // result stays false and the run counts as failed.
    bool WaitForEnd() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return done_; });
        return taskOk_;
    }

private:
    // Guards both flags below and also serialises the printed lines.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    bool taskOk_ = false;
};

// Runs the one task reading `input`; 0 when it completed.
int RunTask(const ff::TInputOptions& input, const ff::TOutputOptions& output) {
    // Declared before the encoder so that it is destroyed after it; the encoder is given a pointer
    // to this object and calls it from its own threads.
    TPrintingEvents events;
    std::unique_ptr<ff::IFFEncoder> encoder = ff::MakeEncoder(&events);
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
    // Waiting here keeps the encoder and the events object alive until the run has ended.
    return events.WaitForEnd() ? 0 : 1;
}

// Reads leading option pairs, fills a joiner with the inputs, then runs an ordinary task whose
// input is that joiner. Returns 2 for bad arguments and 1 for a failure while adding files or
// running.
int Join(int argc, char** argv) {
    std::unique_ptr<ff::IFFJoiner> joiner = ff::MakeJoiner();
    ff::RegisterJoinInput();
    int next = 2;
    // Options come in name and value pairs, and next + 1 < argc guarantees the value exists. The
    // first argument that is not a known option ends the loop and becomes OUT.
    for (; next + 1 < argc; next += 2) {
        if (std::strcmp(argv[next], "--size") == 0) {
            int width = 0, height = 0;
            if (std::sscanf(argv[next + 1], "%dx%d", &width, &height) != 2) {
                std::fprintf(stderr, "--size takes WxH, not \"%s\"\n", argv[next + 1]);
                return 2;
            }
            joiner->SetDesireVideoWidth(width);
            joiner->SetDesireVideoHeight(height);
        } else if (std::strcmp(argv[next], "--pad") == 0) {
            if (!joiner->SetPadColor(argv[next + 1])) {
                std::fprintf(stderr, "%s\n", joiner->LastErrMsg().c_str());
                return 2;
            }
        } else {
            break;
        }
    }
    // Four arguments must remain: OUT, its options and at least two inputs. With "--join --size
    // 640x480 out.mp4 OPTS a b", argc is 8 and next is 4, which is just enough.
    if (argc - next < 4) {
        std::fprintf(stderr,
                     "usage: %s --join [--size WxH] [--pad COLOR] OUT \"OUTPUT_OPTIONS\" IN1 IN2 ...\n",
                     argv[0]);
        return 2;
    }
    ff::TOutputOptions output;
    output.FileName = argv[next];
    output.Options = argv[next + 1];
    for (int i = next + 2; i < argc; ++i)
        if (joiner->AddFile(argv[i], {}) < 0) {
            std::fprintf(stderr, "AddFile: %s\n", joiner->LastErrMsg().c_str());
            return 1;
        }
    ff::TInputOptions input;
    // The task finds the joiner by its id, written as the file name, and "-f ffjoin" selects the
    // input format that understands it. The joiner therefore has to outlive RunTask, which it does
    // as a local of this function.
    input.FileName = std::to_string(joiner->Id());
    input.Options = "-f ffjoin";
    return RunTask(input, output);
}

} // namespace

int main(int argc, char** argv) {
    // Silences the libraries' own logging, leaving stderr to this tool's messages.
    av_log_set_level(AV_LOG_QUIET);
    // Tested before the argument count, because a join takes a variable number of arguments.
    if (argc >= 2 && std::strcmp(argv[1], "--join") == 0)
        return Join(argc, argv);
    // The program name plus exactly four arguments; empty option strings still have to be passed
    // as "".
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s IN \"INPUT_OPTIONS\" OUT \"OUTPUT_OPTIONS\"\n", argv[0]);
        std::fprintf(stderr,
                     "       %s --join [--size WxH] [--pad COLOR] OUT \"OUTPUT_OPTIONS\" IN1 IN2 ...\n",
                     argv[0]);
        return 2;
    }
    ff::TInputOptions input;
    input.FileName = argv[1];
    input.Options = argv[2];
    ff::TOutputOptions output;
    output.FileName = argv[3];
    output.Options = argv[4];
    return RunTask(input, output);
}
