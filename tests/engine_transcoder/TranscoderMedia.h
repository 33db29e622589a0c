// Fixtures and probes for the transcoder tests: generated clips whose pictures tell their own
// frame number (a flat grey level per frame), a runner that does one job with the real engine
// and waits for its end, and ffprobe/ffmpeg read-outs of what was written.
#pragma once

#include "MediaFixtures.h"
#include "engine/FFEngine.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace transcoder_test {

constexpr int kFps = 25;

// A 320x240, 25 fps, 3 s clip in `container` ("mp4", "avi", "mkv", "mov", "flv", "mpeg", "wmv",
// "ts", "h264") whose picture n is flat grey of level 16 + 3 * (n mod 70), with a sine tone (not
// in raw .h264). Key frames every `gop` pictures.
std::string NumberedClip(const std::string& container, int gop = 25);
// 20 s of busy 640x480 pictures (several MB) that take the encoder several seconds.
std::string BusyClip();
// The frame number a grey level stands for (nearest), from a decoded picture's mean luma.
int FrameOfLevel(double meanLuma);

// The frame number shown by the source's first picture at or after `seconds` from its start, read
// by the ffmpeg command from the file's own time stamps (raw streams: by counting at 25 fps).
int SourceFrameAt(const std::string& file, double seconds);

// The mean luma of picture `index` of `file` (decoded by the ffmpeg command); < 0 when missing.
double MeanLuma(const std::string& file, int index = 0);

// ffprobe's fields of the first stream of `kind` ("v" or "a") and of the format, e.g.
// Probe(f, "v")["codec_name"], Probe(f, "format")["duration"]. Empty when missing.
std::map<std::string, std::string> Probe(const std::string& file, const std::string& kind);
// Decoded frames of a stream ("v" or "a") counted by ffprobe.
int CountFrames(const std::string& file, const std::string& kind);
double Seconds(const std::string& text);
// The lines of a text, without their ends.
std::vector<std::string> Lines(const std::string& text);

// Records what the transcoder reports; safe for events from engine threads.
class TRecorder final : public ff::IFFEncoderEvents {
public:
    void OnProgress(const ff::TProgressInfo& info) override;
    void OnTerminate(const ff::TTerminateInfo& info) override;
    // Waits for the end-of-all record; false after `timeout`.
    bool WaitForEnd(std::chrono::milliseconds timeout = std::chrono::seconds(120));
    // Waits until at least `count` progress events came.
    bool WaitForProgress(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(60));
    std::vector<ff::TProgressInfo> Progress();
    std::vector<ff::TTerminateInfo> Terminations();
    // The order of events as letters: 'P' progress, 'T' task end, 'E' end of all.
    std::string Order();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ff::TProgressInfo> progress_;
    std::vector<ff::TTerminateInfo> terminations_;
    std::string order_;
};

struct TJobResult {
    std::string Error; // AddTask/SetOutput/StartTask refusal, empty when the job ran
    ff::TTerminateInfo Task;
};

// AddTask + SetOutput + StartTask(1) on a fresh transcoder, waiting for the end of all.
TJobResult RunJob(const std::string& input, const std::string& inputOptions, const std::string& output,
                  const std::string& outputOptions);
// The same task run on a thread of this process, as a worker runs it: for inputs of formats only
// this process knows.
TJobResult RunJobInThisProcess(const std::string& input, const std::string& inputOptions,
                               const std::string& output, const std::string& outputOptions);

} // namespace transcoder_test
