// orvia-encode-worker: the worker server for a program whose threads forbid forking one: forks
// encoding workers on request over the channel it inherited as descriptor 3. Lives in LibAV/ beside
// the engine library.
#include "src/worker/WorkerServerLoop.h"

int main() {
    return ff::worker::RunWorkerServer(ff::worker::kServerChannelFd);
}
