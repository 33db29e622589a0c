// How long the program, its worker server and its encoding workers wait for each other, in one
// place, so the order they depend on is checked here: a grace period outlasts what it waits for.
#pragma once

#include <chrono>

namespace ff::worker {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A worker with a job says it is alive this often, from its main thread, with its work count.
constexpr auto kAliveInterval = milliseconds(500);
// How often the program's job looks at its worker while it waits for a word.
constexpr auto kLook = milliseconds(100);
// No word at all for this long, while the program runs: the worker is frozen or gone.
constexpr auto kSilenceLimit = seconds(10);
// The work count unchanged this long, not paused: a codec stuck in one picture.
constexpr auto kNoWorkLimit = seconds(60);
// A task's check in its worker (the input opened and probed, the output tried) sends nothing until
// its answer: a slow disk may take long, a worker silent past this is frozen.
constexpr auto kCheckLimit = kNoWorkLimit;
// A task asked to stop normally ends within a second; after this its worker is killed.
constexpr auto kStopGrace = seconds(5);
// A worker whose program let go or is gone stops its task so its file is finished; a task that
// has not ended by then loses its unfinished file and the worker ends anyway.
constexpr auto kLastStopWait = seconds(5);
// A server whose program let go or is gone waits this long for its workers' last stops.
constexpr auto kWorkersEndGrace = kLastStopWait + seconds(1);
// The program's exit waits this long for its server and its own workers.
constexpr auto kEndGrace = kWorkersEndGrace + seconds(1);
// How often the program looks for news of its workers while it waits for one to end.
constexpr auto kServerPollInterval = milliseconds(5);

static_assert(kLook < kAliveInterval, "the job looks between two alive messages");
static_assert(kAliveInterval * 10 <= kSilenceLimit, "ten alive messages lost before a worker is silent");
static_assert(kSilenceLimit < kNoWorkLimit, "a silent worker is found before a stuck one");
static_assert(kSilenceLimit < kCheckLimit, "a check, which says nothing while it works, outlasts silence");
static_assert(kLastStopWait < kWorkersEndGrace, "the server outwaits its workers' last stop");
static_assert(kWorkersEndGrace < kEndGrace, "the program's exit outwaits its server");
static_assert(kServerPollInterval < kLook, "news is read faster than the job looks");

} // namespace ff::worker
