#include "TranscodeTask.h"

#include "ByteRangeSource.h"
#include "EncodeStream.h"
#include "FFError.h"
#include "InputReader.h"
#include "LogCapture.h"
#include "PictureLimits.h"
#include "StreamCopy.h"

#include <algorithm>
#include <cstdio>

namespace ff {
namespace {

// Output shorter than asked by more than this, with the input at its end, is reported.
constexpr int64_t kEarlyEndTolerance = 250000; // µs

std::string SecondsText(int64_t microseconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", microseconds / 1e6);
    return text;
}

// The stream ffmpeg would pick: the largest picture (cover art aside), or the most channels.
int BestStream(const AVFormatContext& format, AVMediaType type) {
    int best = -1;
    int64_t bestScore = -1;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        const AVCodecParameters& par = *stream.codecpar;
        if (par.codec_type != type || (stream.disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        const int64_t score =
            type == AVMEDIA_TYPE_VIDEO ? int64_t(par.width) * par.height : par.ch_layout.nb_channels;
        if (score > bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

} // namespace

TTranscodeTask::TTranscodeTask(std::string fileName, TInputOptions options)
    : inputName_(std::move(fileName)), inputOptions_(std::move(options)) {}

TTranscodeTask::~TTranscodeTask() {
    if (hasOutput_ && !ran_)
        outputFile_.Remove();
}

void TTranscodeTask::Skip() {
    if (hasOutput_ && !ran_)
        outputFile_.Remove();
    ran_ = true;
}

bool TTranscodeTask::ReadOptions(std::string& error) {
    return ParseInputOptions(inputOptions_.Options, input_, error);
}

bool TTranscodeTask::OpenInput(std::string& error) {
    source_ = OpenPacketSource(inputName_, input_.Format, &abort_, error);
    if (source_ && input_.HasByteRange())
        source_ = OpenByteRange(std::move(source_), input_.StartByte, input_.EndByte, inputName_, error);
    return source_ != nullptr;
}

int64_t TTranscodeTask::TotalTime() const {
    if (!window_.Open())
        return window_.Length();
    // An input of our own making (no demuxer: a join) knows its whole length.
    const AVFormatContext& format = source_->Format();
    return !format.iformat && format.duration > 0 ? std::max<int64_t>(0, format.duration - input_.SeekTime)
                                                  : 0;
}

int TTranscodeTask::MainVideoStream() const {
    for (const TStreamPlan& plan : plans_)
        if (source_->Format().streams[plan.InputIndex]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            return plan.InputIndex;
    return -1;
}

bool TTranscodeTask::PlanStream(AVMediaType type, const std::string& codecName, std::string& error) {
    const int index = BestStream(source_->Format(), type);
    if (index < 0)
        return true;
    const AVCodecID defaultCodec =
        type == AVMEDIA_TYPE_VIDEO ? container_->video_codec : container_->audio_codec;
    if (defaultCodec == AV_CODEC_ID_NONE)
        return true; // the container takes no such stream (e.g. video into an audio file)
    TStreamPlan plan;
    plan.InputIndex = index;
    plan.Copy = codecName == "copy";
    if (plan.Copy && source_->Format().streams[index]->codecpar->codec_id == AV_CODEC_ID_WRAPPED_AVFRAME) {
        error = "The input holds decoded pictures and sound (a join): it is always encoded, never copied";
        return false;
    }
    if (!plan.Copy) {
        const AVCodec* codec = FindEncoder(codecName, type, *container_, error);
        if (!codec)
            return error.empty();
        const AVStream& stream = *source_->Format().streams[index];
        const bool ok = type == AVMEDIA_TYPE_VIDEO
                            ? ChooseVideoParams(stream, output_, codec, plan.Params, error)
                            : ChooseAudioParams(stream, output_, codec, plan.Params, error);
        if (!ok)
            return false;
    }
    plans_.push_back(plan);
    return true;
}

bool TTranscodeTask::PlanOutput(const std::string& fileName, const TOutputOptions& options,
                                std::string& error) {
    if (hasOutput_) {
        error = "The task has its output already";
        return false;
    }
    TOutputSettings settings;
    if (!ParseOutputOptions(options.Options, settings, error))
        return false;
    output_ = settings;
    container_ = ChooseContainer(fileName, settings.Format, source_->FormatName(), error);
    if (!container_)
        return false;
    plans_.clear();
    if ((!settings.NoVideo && !PlanStream(AVMEDIA_TYPE_VIDEO, settings.VideoCodec, error)) ||
        (!settings.NoAudio && !PlanStream(AVMEDIA_TYPE_AUDIO, settings.AudioCodec, error)))
        return false;
    if (plans_.empty()) {
        error = "The input has no stream that the container " + std::string(container_->name) + " takes";
        return false;
    }

    mediaStart_ = source_->Format().start_time == AV_NOPTS_VALUE ? 0 : source_->Format().start_time;
    window_ = {};
    window_.Start = mediaStart_ + input_.SeekTime + settings.StartTime;
    if (input_.Duration != kNoLength)
        window_.End = mediaStart_ + input_.SeekTime + input_.Duration;
    if (settings.Duration != kNoLength)
        window_.End = std::min(window_.End, window_.Start + settings.Duration);
    if (window_.End <= window_.Start) {
        error = "The output -ss lies beyond the input -t";
        return false;
    }
    if (settings.StartTime > 0)
        window_.DropBefore = window_.Start;

    outputOptions_ = options;
    outputOptions_.FileName = fileName;
    return true;
}

bool TTranscodeTask::SetOutput(const std::string& fileName, const TOutputOptions& options,
                               std::string& error) {
    if (!PlanOutput(fileName, options, error))
        return false;
    // Let encoders and muxer refuse now, then make the file.
    TTaskProgress unused;
    TOutputFile trial;
    std::vector<std::unique_ptr<TOutputStream>> streams;
    if (!Build(trial, -1, unused, streams, error))
        return false;
    if (!outputFile_.Create(fileName, error))
        return false;
    hasOutput_ = true;
    return true;
}

bool TTranscodeTask::AdoptOutput(const std::string& fileName, const TOutputOptions& options, int fd,
                                 std::string& error) {
    if (!outputFile_.Adopt(fileName, fd, error))
        return false;
    if (!PlanOutput(fileName, options, error)) {
        outputFile_.Remove();
        return false;
    }
    hasOutput_ = true;
    return true;
}

void TTranscodeTask::HandedOver() {
    ran_ = true;
    source_->StartReading();
}

void TTranscodeTask::HandedBack() {
    source_->EndReading();
}

void TTranscodeTask::Abandoned() {
    ran_ = true;
    HandedBack();
    outputFile_.Remove();
}

bool TTranscodeTask::Build(TOutputFile& file, int fd, TTaskProgress& progress,
                           std::vector<std::unique_ptr<TOutputStream>>& streams, std::string& error) {
    if (file.Open(container_, outputOptions_.FileName, fd, error) < 0)
        return false;
    clipStart_ = {};
    for (const TStreamPlan& plan : plans_)
        if (!plan.Copy &&
            source_->Format().streams[plan.InputIndex]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            clipStart_.SetByPicture = true;
    for (const TStreamPlan& plan : plans_) {
        const AVStream& input = *source_->Format().streams[plan.InputIndex];
        const TStreamWriter writer(file, progress);
        if (plan.Copy) {
            auto copy = std::make_unique<TStreamCopy>(input, window_, writer);
            if (!copy->Setup(file, error))
                return false;
            streams.push_back(std::move(copy));
        } else {
            error = PictureSizeRefusal(input.codecpar->width, input.codecpar->height, inputName_);
            if (!error.empty())
                return false;
            auto encode = std::make_unique<TEncodeStream>(input, window_, clipStart_, plan.Params, writer);
            if (!source_->HasTimestamps() && !StampedInDisplayOrder(input))
                encode->TimeByCounting();
            if (!encode->Setup(file, error))
                return false;
            streams.push_back(std::move(encode));
        }
    }
    TLogCapture log;
    if (file.WriteHeader(error) < 0) {
        error = log.Explain(error);
        for (const TStreamPlan& plan : plans_) {
            const std::string doubt =
                plan.Copy ? CopyDoubt(*container_, *source_->Format().streams[plan.InputIndex]->codecpar)
                          : "";
            if (!doubt.empty()) {
                error = doubt;
                break;
            }
        }
        return false;
    }
    return true;
}

TTerminateInfo TTranscodeTask::Run(TTaskProgress& progress, TPauseGate& pause) {
    TTerminateInfo result;
    auto end = [&](const std::string& text) {
        result.Failed = true;
        result.ErrorText = text;
        return result;
    };
    if (!hasOutput_)
        return end("The task has no output");
    if (ran_)
        return end("The task has run already");
    ran_ = true;
    struct TReadingEnds {
        TPacketSource& source;
        ~TReadingEnds() { source.EndReading(); }
    } readingEnds{*source_};
    // A failed task takes its file with it: the name never held a file of the user's, and a
    // retry under the same name must find it free.
    auto fail = [&](const std::string& text) {
        outputFile_.Remove();
        return end(text);
    };

    TOutputFile file;
    std::vector<std::unique_ptr<TOutputStream>> streams;
    std::string error;
    if (!Build(file, outputFile_.Descriptor(), progress, streams, error))
        return fail(error);
    for (auto& stream : streams)
        if (stream->Start(error) < 0)
            return fail(error);

    TInputReader reader(*source_, MainVideoStream(), inputName_);
    int ret = reader.Start(input_.SeekTime, error);
    if (ret < 0 && !abort_.load())
        return fail(error);

    PacketPtr packet = MakePacket();
    int readError = 0;
    while (!abort_.load()) {
        pause.WaitWhilePaused(abort_);
        if (abort_.load())
            break;
        ret = reader.Read(packet.get());
        if (ret < 0) {
            // A read error ends the input where it happens; what was read is still written out.
            if (ret != AVERROR_EOF)
                readError = ret;
            break;
        }
        auto target = std::find_if(streams.begin(), streams.end(),
                                   [&](const auto& s) { return s->InputIndex() == packet->stream_index; });
        if (target == streams.end()) {
            av_packet_unref(packet.get());
            continue;
        }
        if ((*target)->Handle(packet.get(), error) < 0) {
            std::string trailerError; // the first error is the one that tells why
            file.Finish(trailerError);
            return fail(error);
        }
        if (std::all_of(streams.begin(), streams.end(), [](const auto& s) { return s->Finished(); }))
            break;
    }

    const bool stopped = abort_.load();
    if (!stopped) {
        for (auto& stream : streams)
            if (stream->Finish(error) < 0) {
                std::string trailerError;
                file.Finish(trailerError);
                return fail(error);
            }
    }
    std::string finishError;
    const bool finished = file.Finish(finishError) >= 0;
    const bool wroteAny =
        std::any_of(streams.begin(), streams.end(), [](const auto& s) { return s->WroteAny(); });
    if (stopped) {
        // A clip with pictures in it plays and stays; one with none is only our empty file.
        if (!wroteAny)
            outputFile_.Remove();
        result.ErrorText = "The task was stopped";
        return result;
    }
    if (!finished)
        return fail(finishError);
    // Written whole into a file nobody can find (its folder or it removed, or it renamed): failed.
    if (!outputFile_.Named())
        return end("The output file \"" + outputOptions_.FileName +
                   "\" was removed or renamed while it was written");
    // What could not be read: the source's own account (a join names its files), else the error.
    const std::string notes = source_->Notes();
    const std::string readText = !notes.empty() ? notes
                                 : readError
                                     ? FFErrorText("Cannot read the input file", readError, inputName_)
                                     : std::string();
    if (!wroteAny)
        return fail(readError ? readText + "; nothing was written"
                              : "The input ended before anything could be written");
    int64_t written = 0;
    for (auto& stream : streams)
        written = std::max(written, stream->WrittenUntil());
    // A source cut off (a download that stopped) may still claim its whole length: a clip much
    // shorter than asked is no success. What was written stays: it plays, and it is all there is.
    if (!window_.Open() && written < window_.Length() - kEarlyEndTolerance) {
        const std::string whereItEnds =
            "the source ends at " + SecondsText(window_.Start - mediaStart_ + written) + " s, so " +
            SecondsText(written) + " s of the requested " + SecondsText(window_.Length()) + " s were written";
        return end(readError ? readText + "; " + whereItEnds : "The input ended early: " + whereItEnds);
    }
    // Whole despite a read error near its end: done, with the error told.
    result.Completed = true;
    result.ErrorText = readText;
    return result;
}

} // namespace ff
