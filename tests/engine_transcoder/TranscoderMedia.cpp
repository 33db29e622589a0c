/*
 * Makes test clips with ffmpeg, runs transcoding jobs to their end and reads the written files
 * back through ffmpeg and ffprobe. NumberedClip paints a picture's number as its grey level and
 * FrameOfLevel turns a measured level back into that number, so MeanLuma and SourceFrameAt can
 * tell which picture is shown. Both runners hand a TRecorder to the engine, wait for its 'E'
 * record and only then pick out their task's result. The recorder's mutex guards the event lists
 * and the order string, as events may come from other threads.
 */
#include "TranscoderMedia.h"

#include "MediaFixtures.h"
#include "engine/src/ComponentMakers.h"
#include "engine/src/transcoder/LocalJob.h"
#include "engine/src/transcoder/TranscodeTask.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace transcoder_test {
namespace {

// Must match the factor 3 in NumberedClip's geq expression. A mean that encoding moved by less
// than 1.5 still rounds to the right picture.
constexpr int kLevelStep = 3;

// For the shell: spaces and $ in a path stay literal, but the path itself must hold no single
// quote.
std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// A container not named here (mp4, mkv, mov, flv, ts) gets H.264 with AAC from the last line.
std::string CodecArguments(const std::string& container, int gop) {
    const std::string g = " -g " + std::to_string(gop);
    // Every picture has another grey level: the older encoders' scene-change detection would
    // make each one a key frame.
    const std::string keyEvery = g + " -sc_threshold 1000000000";
    if (container == "avi")
        return "-c:v mpeg4 -q:v 3" + keyEvery + " -c:a libmp3lame";
    if (container == "mpeg")
        return "-c:v mpeg2video -q:v 3" + keyEvery + " -c:a mp2";
    if (container == "wmv")
        return "-c:v wmv2 -q:v 3" + keyEvery + " -c:a wmav2";
    // A raw H.264 stream has no room for sound, so the sine input is dropped.
    if (container == "h264")
        return "-c:v libx264 -pix_fmt yuv420p" + g + " -an";
    return "-c:v libx264 -pix_fmt yuv420p" + g + " -c:a aac";
}

} // namespace

// Empty lines inside the text are kept, but a final newline adds none: "a\n\nb\n" gives "a", ""
// and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

// The result is the number modulo 70: picture 263 has level 16 + 3 * 53 = 175 and reads as 53.
// MeanLuma's -1 for a missing picture becomes -6, which matches no real one.
int FrameOfLevel(double meanLuma) {
    return static_cast<int>(std::lround((meanLuma - 16) / kLevelStep));
}

// The name carries both parameters, so clips that differ in either do not share a file. Of the 75
// pictures the last five repeat the levels of the first five.
std::string NumberedClip(const std::string& container, int gop) {
    const std::string name = "numbered_gop" + std::to_string(gop) + "." + container;
    return MediaFixture(name,
                        "-f lavfi -i \"nullsrc=s=320x240:r=25:d=3,geq=lum='16+3*mod(N\\,70)':cb=128:cr=128\" "
                        "-f lavfi -i \"sine=frequency=440:sample_rate=44100:duration=3\" " +
                            CodecArguments(container, gop));
}

std::string BusyClip() {
    return MediaFixture("busy_640x480_20s.mp4", "-f lavfi -i testsrc2=size=640x480:rate=25:duration=20 "
                                                "-f lavfi -i sine=duration=20 -c:v libx264 -preset ultrafast "
                                                "-g 50 -pix_fmt yuv420p -c:a aac");
}

double MeanLuma(const std::string& file, int index) {
    // The filter receives "\,": a bare comma would end the select filter there.
    const std::string pixels =
        CommandOutput("ffmpeg -nostdin -v error -i " + Quoted(file) + " -vf \"select=eq(n\\," +
                      std::to_string(index) + ")\" -frames:v 1 -f rawvideo -pix_fmt yuv420p - 2>/dev/null");
    // The luma plane is the first two thirds; read as is (a grey conversion would stretch the range).
    const size_t lumaBytes = pixels.size() * 2 / 3;
    // Nothing was decoded, for instance because the index is past the end; it also keeps the
    // division below from dividing by zero.
    if (lumaBytes == 0)
        return -1;
    double sum = 0;
    // Where char is signed, levels from 128 up would count as negative without the cast.
    for (size_t i = 0; i < lumaBytes; ++i)
        sum += static_cast<unsigned char>(pixels[i]);
    return sum / lumaBytes;
}

int SourceFrameAt(const std::string& file, double seconds) {
    // Some containers start their time stamps above zero, so the wanted time is counted from
    // there. An unknown start (-1) counts as 0.
    const double start = std::max(0.0, Seconds(Probe(file, "format")["start_time"]));
    const std::string times =
        CommandOutput("ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp_time "
                      "-of csv=p=0 " +
                      Quoted(file) + " 2>/dev/null");
    int index = 0;
    size_t begin = 0;
    while (begin < times.size()) {
        size_t end = times.find('\n', begin);
        if (end == std::string::npos)
            end = times.size();
        const double time = Seconds(times.substr(begin, end - begin));
        // No usable time stamp, as in raw streams: 1.48 s becomes picture 37 by counting.
        if (time < 0) {
            index = static_cast<int>(std::lround(seconds * kFps));
            break;
        }
        // The small tolerance lets a picture stamped exactly at the mark match despite
        // floating-point rounding.
        if (time >= start + seconds - 1e-6)
            break;
        ++index;
        begin = end + 1;
    }
    // If every picture is too early, the index equals their count and the missing picture gives
    // -6.
    return FrameOfLevel(MeanLuma(file, index));
}

std::map<std::string, std::string> Probe(const std::string& file, const std::string& kind) {
    const std::string what =
        kind == "format" ? "-show_entries format" : "-select_streams " + kind + ":0 -show_entries stream";
    const std::string text =
        CommandOutput("ffprobe -v error " + what + " -of default=nw=1 " + Quoted(file) + " 2>/dev/null");
    std::map<std::string, std::string> fields;
    for (const std::string& line : Lines(text)) {
        const size_t eq = line.find('=');
        // Splits at the first '=', so a value may contain more of them; a key printed twice keeps
        // its first value.
        if (eq != std::string::npos && !fields.count(line.substr(0, eq)))
            fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

int CountFrames(const std::string& file, const std::string& kind) {
    const std::string text =
        CommandOutput("ffprobe -v error -select_streams " + kind +
                      ":0 -count_frames -show_entries stream=nb_read_frames -of default=nw=1:nk=1 " +
                      Quoted(file) + " 2>/dev/null");
    // atoi stops at the first non-digit, so a count repeated on a second line is ignored.
    return text.empty() ? -1 : std::atoi(text.c_str());
}

// -1 means no value, which callers recognise as a negative time.
double Seconds(const std::string& text) {
    return text.empty() || text == "N/A" ? -1 : std::atof(text.c_str());
}

void TRecorder::OnProgress(const ff::TProgressInfo& info) {
    std::lock_guard lock(mutex_);
    progress_.push_back(info);
    order_ += 'P';
    changed_.notify_all();
}

void TRecorder::OnTerminate(const ff::TTerminateInfo& info) {
    std::lock_guard lock(mutex_);
    terminations_.push_back(info);
    // A negative index marks the end of all tasks. That record is stored in terminations_ too, so
    // readers must select by index.
    order_ += info.TaskIndex < 0 ? 'E' : 'T';
    changed_.notify_all();
}

bool TRecorder::WaitForEnd(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate also catches an 'E' that came before the wait began.
    return changed_.wait_for(lock, timeout, [this] { return order_.find('E') != std::string::npos; });
}

bool TRecorder::WaitForProgress(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return progress_.size() >= count; });
}

std::vector<ff::TProgressInfo> TRecorder::Progress() {
    std::lock_guard lock(mutex_);
    return progress_;
}

std::vector<ff::TTerminateInfo> TRecorder::Terminations() {
    std::lock_guard lock(mutex_);
    return terminations_;
}

std::string TRecorder::Order() {
    std::lock_guard lock(mutex_);
    return order_;
}

TJobResult RunJob(const std::string& input, const std::string& inputOptions, const std::string& output,
                  const std::string& outputOptions) {
    // Declared before the encoder so that it is destroyed after it: the encoder holds a pointer to
    // it.
    TRecorder recorder;
    TJobResult result;
    auto encoder = ff::MakeEncoder(&recorder);
    ff::TInputOptions in;
    in.Options = inputOptions;
    ff::TOutputOptions out;
    out.Options = outputOptions;
    const int task = encoder->AddTask(input, in);
    if (task < 0) {
        result.Error = encoder->LastErrMsg();
        return result;
    }
    if (encoder->SetOutput(task, output, out) < 0) {
        result.Error = encoder->LastErrMsg();
        return result;
    }
    if (!encoder->StartTask(1)) {
        result.Error = encoder->LastErrMsg();
        return result;
    }
    // A timeout throws, since Error is kept for refusals.
    if (!recorder.WaitForEnd())
        throw std::runtime_error("the transcoder did not end: " + input);
    for (const auto& info : recorder.Terminations())
        if (info.TaskIndex == task)
            result.Task = info;
    return result;
}

TJobResult RunJobInThisProcess(const std::string& input, const std::string& inputOptions,
                               const std::string& output, const std::string& outputOptions) {
    TJobResult result;
    auto task = std::make_shared<ff::TTranscodeTask>(input, ff::TInputOptions{input, inputOptions});
    // Evaluation stops at the first failing step, so Error holds that step's reason.
    if (!task->ReadOptions(result.Error) || !task->OpenInput(result.Error) ||
        !task->SetOutput(output, {output, outputOptions}, result.Error))
        return result;
    TRecorder recorder;
    ff::TEventGate gate; // no dispatcher: events reach the recorder on the job's threads
    // Declared last, so the job is destroyed while the gate and the recorder it uses still exist.
    ff::TLocalJob job(gate, &recorder, ff::TThreadPriority::tpNormal);
    if (!job.Start({task}, false, result.Error))
        return result;
    if (!recorder.WaitForEnd())
        throw std::runtime_error("the task did not end: " + input);
    job.Stop(true);
    // The job was given a single task, whose record carries index 0.
    for (const auto& info : recorder.Terminations())
        if (info.TaskIndex == 0)
            result.Task = info;
    return result;
}

} // namespace transcoder_test
