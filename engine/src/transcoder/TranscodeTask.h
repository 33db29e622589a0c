// One transcoder task: one input, one output file. The input is opened when the task is added,
// the output is planned, tried (built once into memory so encoders and muxer can refuse) and
// its file created when the output is set; Run() does the work on the calling worker thread. A task
// may be checked so in the process that will run it, and only its file made here.
// Run() reads from the input and pushes each packet through its output stream; between two
// packets it waits at the pause gate and looks at the abort flag, so a stop takes effect at once.
#pragma once

#include "EncoderSetup.h"
#include "ExactStartPlan.h"
#include "FFEngine.h"
#include "NewFile.h"
#include "OutputStream.h"
#include "PacketSource.h"
#include "PauseGate.h"
#include "StreamPlan.h"
#include "TaskOptions.h"
#include "TaskProgress.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace ff {

class TTranscodeTask {
public:
    TTranscodeTask(std::string fileName, TInputOptions options);
    // The output file of a task that never ran was made by SetOutput and holds nothing: it goes.
    ~TTranscodeTask();
    TTranscodeTask(const TTranscodeTask&) = delete;
    TTranscodeTask& operator=(const TTranscodeTask&) = delete;

    // Once each, in this order: the input options are read, then the input they describe opened.
    bool ReadOptions(std::string& error);
    bool OpenInput(std::string& error);
    bool SetOutput(const std::string& fileName, const TOutputOptions& options, std::string& error);
    // What SetOutput checks: the output planned and built once into memory, so encoders and muxer
    // can refuse; no file is made.
    bool CheckOutput(const std::string& fileName, const TOutputOptions& options, std::string& error);
    // A task whose input and output another process opened and checked, under `number`, and will
    // run: here only its options are read and its output file made.
    void CheckedElsewhere(int64_t number) { checkedAs_ = number; }
    int64_t CheckedAs() const { return checkedAs_; } // 0: checked here
    bool SetCheckedOutput(const std::string& fileName, const TOutputOptions& options, std::string& error);
    // In the process that runs a task another process set up: `fd` is the output file that
    // process made (taken, also on failure).
    bool AdoptOutput(const std::string& fileName, const TOutputOptions& options, int fd, std::string& error);
    int OutputDescriptor() const { return outputFile_.Descriptor(); }
    const std::string& InputName() const { return inputName_; }
    const TInputOptions& InputOptions() const { return inputOptions_; }
    bool ReadsJoiner() const { return input_.Format == "ffjoin"; }
    bool HasOutput() const { return hasOutput_; }
    const TOutputOptions& OutputOptions() const { return outputOptions_; }
    int64_t TotalTime() const; // µs the task will write, 0 when no length is given

    // Worker thread. Completed/Failed/ErrorText of the task's end; TaskIndex is left to the caller.
    TTerminateInfo Run(TTaskProgress& progress, TPauseGate& pause);
    // Any thread: makes Run() (and a blocking read) return soon, the task counting as stopped.
    void Abort() { abort_.store(true); }
    void ResetAbort() { abort_.store(false); }
    // Worker thread: the job was stopped before this task's turn; it will not run.
    void Skip();
    // Runs in another process, which keeps or removes the output as its run ends; the input
    // counts as read until HandedBack().
    void HandedOver();
    void HandedBack();
    // That process ended during the task without saying how it went: the output goes, as a
    // failed task's does.
    void Abandoned();
    // Any thread, as this process ends with Run() stuck: the unfinished file goes.
    void RemoveUnfinishedOutput() const { outputFile_.Unlink(); }

private:
    struct TTaskStream {
        TPlannedStream Planned;
        TEncodeParams Params; // when encoded
    };
    bool CreateOutput(const std::string& fileName, std::string& error);
    // Parses and plans the output; nothing is built or made.
    bool PlanOutput(const std::string& fileName, const TOutputOptions& options, std::string& error);
    // False with an error, or with none for a stream no encoder is given for.
    bool PlanStream(const TPlannedStream& planned, TTaskStream& stream, std::string& error);
    bool AddStream(const TTaskStream& stream, TOutputFile& file, TTaskProgress& progress,
                   std::vector<std::unique_ptr<TOutputStream>>& streams, std::string& error);
    // fd: the output file's, -1 for the trial build into memory.
    bool Build(TOutputFile& file, int fd, TTaskProgress& progress,
               std::vector<std::unique_ptr<TOutputStream>>& streams, std::string& error);
    int MainVideoStream() const;
    // With -exact_start 1: how the copied pictures start at the tag, or why they cannot.
    void PlanExactStartOfCopy(const std::string& options);
    TExactStart PlannedExactStart() const;

    std::string inputName_;
    TInputOptions inputOptions_;
    TInputSettings input_;
    std::unique_ptr<TPacketSource> source_;
    std::atomic<bool> abort_{false};
    bool ran_ = false; // a task runs once: its input is read and its file written
    int64_t checkedAs_ = 0;

    bool hasOutput_ = false;
    TOutputOptions outputOptions_;
    TOutputSettings output_;
    TNewFile outputFile_; // created by SetOutput; removed when the task leaves nothing worth keeping
    const AVOutputFormat* container_ = nullptr;
    std::vector<TTaskStream> plans_;
    std::string leftOut_; // what the container cannot hold, told at the task's end
    TExactStart exactStart_;
    // What `exactStart_` was planned for.
    struct TExactStartFor {
        std::string Options;
        const AVOutputFormat* Container = nullptr;
        int64_t Start = 0;
        int64_t End = 0;
        bool operator==(const TExactStartFor&) const = default;
    };
    std::optional<TExactStartFor> exactStartFor_;
    TTimeWindow window_;
    TClipStart clipStart_;   // shared by the streams of a build
    int64_t mediaStart_ = 0; // µs, the input's first time; window_ is in input times
};

} // namespace ff
