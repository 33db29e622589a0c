// The encoding worker process's side: reads the program's messages from its channel, runs each
// task it is handed on a job of its own and reports back. It ends when the program closes the
// channel, or at once (exit code 2) on a message that is not ours.
#pragma once

namespace ff::worker {

#ifdef ORVIA_WORKER_TEST_FAULTS
// Test builds only: "abort:N", "hang:N" or "exit:N" in this environment variable makes the worker
// abort, freeze or exit at the first progress report of task N, in the middle of its work (or at
// its end, before it is told, when it ends before its first report);
// "abort-check:0" makes it abort as it checks an input.
constexpr const char* kTestFaultSwitch = "ORVIA_WORKER_TEST_FAULT";
#endif

// The process's exit code.
int RunWorker(int channelFd);

} // namespace ff::worker
