// What a running task has written so far. The worker thread stores, the progress timer loads:
// plain atomics, no lock, so sampling never slows the work down.
#pragma once

#include <atomic>
#include <cstdint>

namespace ff {

struct TTaskProgress {
    std::atomic<int64_t> OutputTime{0}; // µs of output muxed
    std::atomic<int64_t> Frames{0};     // pictures muxed
    std::atomic<float> Quality{0};      // the video encoder's last quantizer
    std::atomic<int64_t> Bytes{0};      // bytes in the output file

    void Reset() {
        OutputTime = 0;
        Frames = 0;
        Quality = 0;
        Bytes = 0;
    }
};

} // namespace ff
