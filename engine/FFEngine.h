// The boundary between the program and the media engine library (LibAV/libOrviaEngine.so).
//
// The program never links the engine: it dlopen()s the library and asks OrviaEngineEntry() for an
// IFFEngine, which makes the components. Everything that crosses the boundary is declared here:
// plain records, abstract interfaces, no FFmpeg, SDL or Qt types. Both sides are built by the same
// compiler from the same tree, so std::string and std::function are safe to pass.
//
// Threads: components run their work on threads of their own. Every event goes through the
// IEventDispatcher the program installs with IFFEngine::SetDispatcher(); the program's dispatcher
// runs it on the GUI thread. A component closes its event gate when it is destroyed, so a queued
// event of a destroyed component is dropped, never delivered. Calls into a component are made
// from one thread (the GUI thread) and return at once unless they say they wait.
//
// Times are microseconds from the media start (int64_t); AV_NOPTS_VALUE-like "no time" is
// kNoTime. Byte positions are offsets in the file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ff {

constexpr int kEngineApiVersion = 4;
constexpr int64_t kNoTime = INT64_MIN;

// Runs engine events on the thread the program wants them on. Post() is called from engine
// threads and must be thread-safe; it must not run the function synchronously on the caller.
class IEventDispatcher {
public:
    virtual ~IEventDispatcher() = default;
    virtual void Post(std::function<void()> event) = 0;
};

struct TVideoStreamInfo {
    int Width = -1;       // pixels as shown (square samples, a turned picture upright); -1 without video
    int Height = -1;      // pixels as shown; -1 without video
    int FrameRateNum = 0; // frames per second = FrameRateNum / FrameRateDen
    int FrameRateDen = 1;
};

struct TFileInfo {
    int64_t Duration = -1; // µs; negative when the file reports none
    int64_t StartTime = 0; // µs; the container's own start, already subtracted from every time we report
    int64_t BitRate = 0;   // bit/s, 0 when unknown
};

// A decoded picture as 32-bit pixels, byte order B, G, R, A (QImage::Format_RGB32 on little endian).
struct TRGBImage {
    int Width = 0;
    int Height = 0;
    int Stride = 0; // bytes per row
    std::vector<uint8_t> Pixels;
};

// Reader: probes a file and decodes single pictures. Synchronous; owned by one thread at a time.
class IFFDecoder {
public:
    virtual ~IFFDecoder() = default;
    virtual bool LoadFile(const std::string& fileName, const std::string& forcedFormat = {}) = 0;
    virtual void CloseFile() = 0;
    virtual int VideoStreamIndex() = 0; // the default video stream, -1 when none
    virtual TVideoStreamInfo GetVideoStreamInfo(int streamIndex) = 0;
    virtual TFileInfo GetFileInfo() = 0;
    virtual std::string FormatName() = 0; // short container name, e.g. "avi", "mov,mp4,m4a,3gp,3g2,mj2"
    virtual int64_t FileSize() = 0;       // bytes, 0 when unknown
    // flags: 0 by time, 1 by time backward to the key frame at or before, 4 any frame,
    // 2 by byte offset. Time targets are µs from the media start.
    virtual bool Seek(int64_t target, int flags) = 0;
    // Decodes the next picture of the stream (-1: default video stream). After a seek this is the
    // first picture decoded there: a seek never decodes forward to its target.
    virtual bool DecodeVideo(int streamIndex = -1) = 0;
    virtual int64_t FrameTime() = 0;                 // µs from the media start of the last decoded picture
    virtual bool CopyToBitmap(TRGBImage& image) = 0; // the last decoded picture, at its own size
    virtual std::string LastErrMsg() = 0;
};

struct TInputOptions {
    std::string FileName;
    std::string Options; // FFmpeg command-line syntax, e.g. " -ss 10.5"
};

// Input options: -ss, -t, -f, -start_byte, -end_byte. Output options: -c, -c:v, -c:a (and their
// long forms), -vn, -an, -b:v, -b:a, -r, -s, -ar, -ac, -threads, -pix_fmt, -ss, -t, -f, and one
// of ours: -exact_start 1 makes a stream copy start on the picture at the input -ss instead of
// the key frame before it, and end with the last picture before its end (H.264, HEVC, progressive
// MPEG-2 and MPEG-4 Part 2 in MP4, MOV, MKV, TS: the pictures up to the next key frame, and the
// few before the end that are decoded after a later one, are re-encoded to match the source, the
// rest copied; a clip inside one group is re-encoded whole); where that cannot be done the plain
// stream copy is written and the task's end text says where the clip starts.
struct TOutputOptions {
    std::string FileName;
    std::string Options; // e.g. " -c copy -t 14.5"
};

struct TProgressInfo {
    int TaskIndex = 0;
    int FramesPerSecond = 0; // pictures per second, rounded
    int64_t OutputTime = 0;  // µs of output written so far
    int64_t TotalTime = 0;   // µs the task will write (the -t length); <= 0 when unknown
    int64_t FrameNumber = 0; // pictures written
    float Quality = 0;       // the video encoder's last quantizer, 0 when unknown
    double BitRate = 0;      // kbit/s
    int64_t OutputSize = 0;  // bytes written
};

struct TTerminateInfo {
    int TaskIndex = -1; // -1 in the one record that reports the end of all tasks
    bool Completed = false;
    bool Failed = false;
    std::string ErrorText;
};

enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest };

class IFFEncoderEvents {
public:
    virtual ~IFFEncoderEvents() = default;
    virtual void OnProgress(const TProgressInfo& info) = 0;
    virtual void OnTerminate(const TTerminateInfo& info) = 0;
};

// Transcoder: a list of tasks (one input, one output each) run one after another on worker threads.
class IFFEncoder {
public:
    virtual ~IFFEncoder() = default;
    virtual int AddTask(const std::string& fileName, const TInputOptions& options) = 0; // index or < 0
    virtual int SetOutput(int taskIndex, const std::string& fileName, const TOutputOptions& options) = 0;
    virtual bool RemoveTask(int taskIndex) = 0;
    virtual void ClearTasks() = 0;
    virtual int TasksCount() = 0;
    virtual TOutputOptions GetOutputOptions(int taskIndex, int outputIndex) = 0;
    virtual void SetThreadPriority(TThreadPriority priority) = 0;
    virtual bool StartTask(int concurrent) = 0; // false with LastErrMsg when it cannot start
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual bool Paused() = 0;
    virtual void Stop(bool wait) = 0;
    virtual IFFDecoder& Decoder() = 0;
    virtual std::string LastErrMsg() = 0;
};

enum class TPlayState { psOpen, psPlay, psPause, psStep, psEnd, psClose };

class IFFPlayerEvents {
public:
    virtual ~IFFPlayerEvents() = default;
    virtual void OnFileOpen(int64_t duration, int frameWidth, int frameHeight, int& screenWidth,
                            int& screenHeight) = 0;
    virtual void OnOpenFailed() = 0;
    virtual void OnPosition2(int64_t pts, int64_t bytes) = 0;
    virtual void OnState(TPlayState state) = 0;
};

// Where the player draws. Size() and Present() are called on the player's render thread.
class IVideoSink {
public:
    virtual ~IVideoSink() = default;
    virtual void Size(int& width, int& height) = 0; // pixels of the screen area, thread-safe
    // A finished picture at the sink's size (black bars included); the sink copies what it keeps.
    virtual void Present(const TRGBImage& image) = 0;
};

class IFFPlayer {
public:
    virtual ~IFFPlayer() = default;
    virtual bool Open(const std::string& fileName, IVideoSink* screen, bool startPaused) = 0;
    virtual void Close(bool wait) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void TogglePause() = 0;
    virtual bool Paused() = 0;
    virtual void StepFrame() = 0;
    virtual void SetKeyFramesOnly(bool on) = 0;
    // flags: 0 by time, 1 by time backward to the key frame at or before, 2 by byte offset.
    virtual void Seek(int flags, bool wait, int64_t target) = 0;
    virtual int64_t CurrentPTS() = 0;
    virtual std::string FileName() = 0;
    virtual int FrameWidth() = 0;
    virtual int FrameHeight() = 0;
    virtual IFFDecoder& Decoder() = 0;           // facts of the open file
    virtual void SetAudioVolume(int volume) = 0; // 0..128
    virtual int AudioVolume() = 0;
    virtual void SetMute(bool mute) = 0;
    virtual bool Mute() = 0;
    // Why the file failed to open or stopped playing; empty while it opens or plays.
    virtual std::string LastErrMsg() = 0;
};

// Joiner: media files offered one after another as one input. A transcoder task whose input
// options are "-f ffjoin" and whose file name is the decimal text of Id() reads it, once
// IFFEngine::RegisterJoinFormat() has made that format known. It offers one video stream (the
// desired size, or the first video file's shown size when 0) and one audio stream (the first
// sound file's rate and channels, or the desired ones), every picture fitted into the frame on
// PadColor bars. Locked while a job reads it. Called on the GUI thread.
class IFFJoiner {
public:
    virtual ~IFFJoiner() = default;
    virtual uint64_t Id() = 0; // never reused while the library is loaded
    // Waits for a job that still reads the joiner to let go, releases every file, unlocks, and
    // resets the desired values to 0 (and the switches to their defaults).
    virtual void ClearFiles() = 0;
    // Opens the file for its facts. Its index, or < 0 when it cannot be opened or the joiner is
    // locked (LastErrMsg says which).
    virtual int AddFile(const std::string& fileName, const std::string& forcedFormat = {}) = 0;
    virtual int FilesCount() = 0;
    virtual bool Locked() = 0;
    virtual void SetDesireVideoWidth(int width) = 0; // 0: the first video file's width
    virtual void SetDesireVideoHeight(int height) = 0;
    // An FFmpeg colour name or 0xRRGGBB[AA]; false for anything else, keeping the colour it had.
    virtual bool SetPadColor(const std::string& color) = 0;
    virtual std::string PadColor() = 0;
    virtual void SetKeepAspect(bool on) = 0;             // default on
    virtual void SetDesireAudioChannels(int count) = 0;  // 0: the first sound file's
    virtual void SetDesireAudioSampleRate(int rate) = 0; // 0: the first sound file's
    virtual void SetDisableAudio(bool on) = 0;
    virtual void SetDisableVideo(bool on) = 0;
    virtual std::string LastErrMsg() = 0;
};

struct TFrameRate {
    int Num = 0;
    int Den = 1;
};

// Made by the library; lives as long as the library is loaded.
class IFFEngine {
public:
    virtual ~IFFEngine() = default;
    virtual void SetDispatcher(IEventDispatcher* dispatcher) = 0;
    virtual std::unique_ptr<IFFDecoder> CreateDecoder() = 0;
    virtual std::unique_ptr<IFFEncoder> CreateEncoder(IFFEncoderEvents* events) = 0;
    virtual std::unique_ptr<IFFPlayer> CreatePlayer(IFFPlayerEvents* events) = 0;
    virtual std::unique_ptr<IFFJoiner> CreateJoiner() = 0;
    // Makes the joiner's input format ("ffjoin") known to the transcoder. Calling it again is
    // harmless.
    virtual bool RegisterJoinFormat() = 0;
    // The frame rates an encoder (by its name, e.g. "mpeg1video") can write; empty when it takes
    // any rate or is unknown.
    virtual std::vector<TFrameRate> SupportedFrameRates(const std::string& encoderName) = 0;
};

} // namespace ff

// The library's one exported symbol. Returns nullptr when the versions differ.
extern "C" ff::IFFEngine* OrviaEngineEntry(int apiVersion, std::string* error);
