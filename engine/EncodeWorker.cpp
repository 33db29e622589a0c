// orvia-encode-worker: runs transcoder tasks for the program that started it, over the channel
// it inherited as descriptor 3. Lives in LibAV/ beside the engine library.
#include "src/worker/WorkerLoop.h"
#include "src/worker/WorkerProcess.h"

extern "C" {
#include <libavutil/log.h>
}

int main() {
    av_log_set_level(AV_LOG_QUIET);
    return ff::worker::RunWorker(ff::worker::kWorkerChannelFd);
}
