// One run of a transcoder's task list: the tasks run one after another, each one's end is
// reported, then the end of all. Made by StartTask, controlled from the owning (GUI) thread.
#pragma once

#include "FFEngine.h"

#include <memory>
#include <thread>
#include <vector>

namespace ff {

class TTranscodeTask;
using TTaskList = std::vector<std::shared_ptr<TTranscodeTask>>;

class TTaskJob {
public:
    virtual ~TTaskJob() = default;
    virtual bool Running() const = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual bool Paused() const = 0;
    // Ends the running task (reported as stopped) and skips the rest; `wait`: until all is reported.
    virtual void Stop(bool wait) = 0;
    virtual void SetPriority(TThreadPriority priority) = 0;
};

// Joins a job's thread, unless called on that thread (from an event handler of its own), which
// then ends on its own.
void JoinJobThread(std::thread& thread);

} // namespace ff
