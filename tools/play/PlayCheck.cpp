// orvia-play: a headless check of the preview player.
//
//   orvia-play FILE [--seconds N] [--size WxH] [--no-sound]   real-time play for N seconds
//   orvia-play FILE --fast [--size WxH]                        as fast as it decodes, to the end
//   orvia-play FILE --latency K [--size WxH]                   K opens and K key-frame seeks
//   orvia-play FILE --step K [--size WxH]                      K rounds of the cut window's steps
//
// Prints key=value lines: pictures decoded, passed over before decoding, shown and dropped after
// decoding, the largest audio/video drift, the times the sound ran dry, the CPU time and the
// resident memory after the first seconds and at the end (real time); the wall time and pictures
// per second (fast); the median times from Open to the first picture and from a key-frame Seek to its
// position report (latency); the median and largest times from a Next frame or Next keyframe
// press to the report of the picture it shows (step).
#include "OffscreenSink.h"
#include "src/player/Player.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Events arrive on the player's threads (no dispatcher is installed here).
class TEvents final : public ff::IFFPlayerEvents {
public:
    void OnFileOpen(int64_t duration, int, int, int&, int&) override {
        std::lock_guard lock(mutex_);
        opened_ = true;
        duration_ = duration;
        changed_.notify_all();
    }
    void OnOpenFailed() override {
        std::lock_guard lock(mutex_);
        failed_ = true;
        changed_.notify_all();
    }
    void OnPosition2(int64_t, int64_t) override {
        std::lock_guard lock(mutex_);
        ++positions_;
        changed_.notify_all();
    }
    void OnState(ff::TPlayState state) override {
        std::lock_guard lock(mutex_);
        ended_ = ended_ || state == ff::TPlayState::psEnd;
        changed_.notify_all();
    }

    // True once opened; false when the open failed or took too long.
    bool WaitOpen() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(30), [&] { return opened_ || failed_; });
        return opened_;
    }
    // Waits for the end of playback, at most `timeout`; true when it ended.
    bool WaitEnd(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return ended_; });
    }
    int64_t Positions() {
        std::lock_guard lock(mutex_);
        return positions_;
    }
    bool WaitPositions(int64_t count, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return positions_ > count; });
    }
    int64_t Duration() {
        std::lock_guard lock(mutex_);
        return duration_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool opened_ = false;
    bool failed_ = false;
    bool ended_ = false;
    int64_t duration_ = -1;
    int64_t positions_ = 0;
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Resident memory now, MB.
double ResidentMb() {
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct TArgs {
    std::string File;
    double Seconds = 10;
    int Width = 488;
    int Height = 289;
    bool Fast = false;
    bool NoSound = false;
    int Latency = 0;
    int Steps = 0;
};

bool ParseArgs(int argc, char** argv, TArgs& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seconds" && hasValue)
            args.Seconds = std::atof(argv[++i]);
        else if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &args.Width, &args.Height) != 2)
                return false;
        } else if (arg == "--fast")
            args.Fast = true;
        else if (arg == "--no-sound")
            args.NoSound = true;
        else if (arg == "--latency" && hasValue)
            args.Latency = std::atoi(argv[++i]);
        else if (arg == "--step" && hasValue)
            args.Steps = std::atoi(argv[++i]);
        else if (!arg.empty() && arg[0] != '-' && args.File.empty())
            args.File = arg;
        else
            return false;
    }
    return !args.File.empty() && args.Width > 0 && args.Height > 0;
}

int OpenFailed(ff::TPlayer& player) {
    std::fprintf(stderr, "cannot play: %s\n", player.LastErrMsg().c_str());
    return 1;
}

int PlayRealTime(const TArgs& args) {
    TEvents events;
    TOffscreenSink sink(args.Width, args.Height);
    ff::TSessionOptions options;
    options.UseSoundDevice = !args.NoSound;
    ff::TPlayer player(&events, options);
    const double cpuBefore = CpuSeconds();
    const auto start = Clock::now();
    player.Open(args.File, &sink, false);
    if (!events.WaitOpen())
        return OpenFailed(player);
    // Memory once playback has settled and again at the end: a long play must not grow it.
    const auto total = std::chrono::milliseconds(static_cast<int64_t>(args.Seconds * 1000));
    const auto settle = std::min<std::chrono::milliseconds>(std::chrono::seconds(5), total / 2);
    bool ended = events.WaitEnd(settle);
    const double settledMb = ResidentMb();
    ended = ended || events.WaitEnd(total - settle);
    const double endMb = ResidentMb();
    const ff::TPlayStatsSnapshot stats = player.Stats();
    const double wall = Seconds(Clock::now() - start);
    player.Close(true);
    const double cpu = CpuSeconds() - cpuBefore;
    std::printf("mode=realtime\nended=%d\nwall_s=%.3f\npictures_decoded=%lld\npictures_damaged=%lld\n"
                "pictures_skipped=%lld\n"
                "pictures_shown=%lld\npictures_dropped=%lld\nshown_per_s=%.1f\nmax_drift_ms=%.1f\n"
                "sound_gaps=%lld\ncpu_s=%.3f\ncpu_percent=%.1f\nrss_mb_settled=%.1f\nrss_mb_end=%.1f\n",
                ended ? 1 : 0, wall, static_cast<long long>(stats.Decoded),
                static_cast<long long>(stats.Damaged), static_cast<long long>(stats.Skipped),
                static_cast<long long>(stats.Shown), static_cast<long long>(stats.Dropped),
                stats.Shown / wall, stats.MaxDrift / 1000.0, static_cast<long long>(stats.SoundGaps), cpu,
                100 * cpu / wall, settledMb, endMb);
    return 0;
}

int PlayFast(const TArgs& args) {
    TEvents events;
    TOffscreenSink sink(args.Width, args.Height);
    ff::TSessionOptions options;
    options.FreeRun = true;
    ff::TPlayer player(&events, options);
    const double cpuBefore = CpuSeconds();
    const auto start = Clock::now();
    player.Open(args.File, &sink, false);
    if (!events.WaitOpen())
        return OpenFailed(player);
    events.WaitEnd(std::chrono::hours(1));
    const double wall = Seconds(Clock::now() - start);
    const ff::TPlayStatsSnapshot stats = player.Stats();
    player.Close(true);
    const double cpu = CpuSeconds() - cpuBefore;
    std::printf("mode=fast\nwall_s=%.3f\npictures_shown=%lld\npictures_per_s=%.1f\ncpu_s=%.3f\n", wall,
                static_cast<long long>(stats.Shown), stats.Shown / wall, cpu);
    return 0;
}

int MeasureLatency(const TArgs& args) {
    std::vector<double> openMs;
    std::vector<double> seekMs;
    for (int round = 0; round < args.Latency; ++round) {
        TEvents events;
        TOffscreenSink sink(args.Width, args.Height);
        ff::TPlayer player(&events);
        const auto start = Clock::now();
        player.Open(args.File, &sink, true);
        if (!sink.WaitPresented(0, std::chrono::seconds(30)))
            return OpenFailed(player);
        openMs.push_back(Seconds(Clock::now() - start) * 1000);
        // Wait for the first picture's report, then seek to a spread of places.
        events.WaitPositions(0, std::chrono::seconds(5));
        const int64_t duration = events.Duration();
        if (duration > 0) {
            const double where = (round * 0.618034) - static_cast<int>(round * 0.618034);
            const int64_t positions = events.Positions();
            const auto seekStart = Clock::now();
            player.Seek(1, false, static_cast<int64_t>(duration * (0.1 + 0.8 * where)));
            if (events.WaitPositions(positions, std::chrono::seconds(10)))
                seekMs.push_back(Seconds(Clock::now() - seekStart) * 1000);
        }
        player.Close(true);
    }
    std::printf("mode=latency\nrounds=%d\nopen_to_picture_ms=%.1f\nseek_to_report_ms=%.1f\n", args.Latency,
                Median(openMs), Median(seekMs));
    return 0;
}

// The cut window's buttons: Next frame and Next keyframe pause, set key-frames-only, and step.
// Each round seeks to another spot, then presses Next frame three times, Next keyframe twice and
// Next frame twice; each press is timed to the position report of the picture it shows.
int MeasureSteps(const TArgs& args) {
    TEvents events;
    TOffscreenSink sink(args.Width, args.Height);
    ff::TPlayer player(&events);
    player.Open(args.File, &sink, true);
    if (!events.WaitOpen() || !events.WaitPositions(0, std::chrono::seconds(30)))
        return OpenFailed(player);
    const int64_t duration = events.Duration();
    std::vector<double> frameMs;
    std::vector<double> keyMs;
    const auto press = [&](bool keyFramesOnly, std::vector<double>& times) {
        const int64_t positions = events.Positions();
        const auto start = Clock::now();
        player.Pause();
        player.SetKeyFramesOnly(keyFramesOnly);
        player.StepFrame();
        if (events.WaitPositions(positions, std::chrono::seconds(10)))
            times.push_back(Seconds(Clock::now() - start) * 1000);
    };
    for (int round = 0; round < args.Steps; ++round) {
        if (duration > 0) {
            const double where = (round * 0.618034) - static_cast<int>(round * 0.618034);
            const int64_t positions = events.Positions();
            player.SetKeyFramesOnly(false);
            player.Seek(0, false, static_cast<int64_t>(duration * 0.7 * where));
            events.WaitPositions(positions, std::chrono::seconds(10));
            // The window's user looks at the picture before pressing again.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        for (const bool key : {false, false, false, true, true, false, false}) {
            press(key, key ? keyMs : frameMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    }
    player.Close(true);
    const auto largest = [](const std::vector<double>& v) {
        return v.empty() ? -1 : *std::max_element(v.begin(), v.end());
    };
    std::printf("mode=step\nrounds=%d\nnext_frame_ms=%.1f\nnext_frame_max_ms=%.1f\nnext_key_ms=%.1f\n"
                "next_key_max_ms=%.1f\n",
                args.Steps, Median(frameMs), largest(frameMs), Median(keyMs), largest(keyMs));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    TArgs args;
    if (!ParseArgs(argc, argv, args)) {
        std::fprintf(
            stderr,
            "usage: %s FILE [--seconds N] [--size WxH] [--no-sound] | --fast | --latency K | --step K\n",
            argv[0]);
        return 2;
    }
    if (args.Latency > 0)
        return MeasureLatency(args);
    if (args.Steps > 0)
        return MeasureSteps(args);
    return args.Fast ? PlayFast(args) : PlayRealTime(args);
}
