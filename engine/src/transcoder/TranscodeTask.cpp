/*
 * Takes one input to one output file, from option text to the verdict on the finished task.
 * PlanOutput turns the options into a container, a list of stream plans and a time window in input
 * times. Build turns that plan into a muxer with its stream objects, once as a trial in memory and
 * once for real inside Run. The plan lives in members, so the options must be read and the input
 * opened before planning, and Run needs a plan made in the same object. Run feeds packets to the
 * streams and finishes them, while hasOutput_ and ran_ decide who may still remove the file.
 */
#include "TranscodeTask.h"

#include "ByteRangeSource.h"
#include "CoverAttachment.h"
#include "EncodeStream.h"
#include "FFError.h"
#include "InputReader.h"
#include "KeptFacts.h"
#include "LogCapture.h"
#include "PictureLimits.h"
#include "StreamCopy.h"
#include "TextConvert.h"

#include <algorithm>
#include <cstdio>

namespace ff {
namespace {

// Output shorter than asked by more than this, with the input at its end, is reported.
constexpr int64_t kEarlyEndTolerance = 250000; // µs

// Rounds to hundredths: 12345678 µs becomes 12.35.
std::string SecondsText(int64_t microseconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", microseconds / 1e6);
    return text;
}

} // namespace

TTranscodeTask::TTranscodeTask(std::string fileName, TInputOptions options)
    : inputName_(std::move(fileName)), inputOptions_(std::move(options)) {}

TTranscodeTask::~TTranscodeTask() {
    // HandedOver and Abandoned set ran_ as well as Run, so a file that another process writes, or
    // that has been dealt with, is left alone here.
    if (hasOutput_ && !ran_)
        outputFile_.Remove();
}

void TTranscodeTask::Skip() {
    if (hasOutput_ && !ran_)
        outputFile_.Remove();
    // Keeps the destructor from removing the file a second time and makes a later Run end with an
    // error.
    ran_ = true;
}

bool TTranscodeTask::ReadOptions(std::string& error) {
    return ParseInputOptions(inputOptions_.Options, input_, error);
}

bool TTranscodeTask::OpenInput(std::string& error) {
    source_ = OpenPacketSource(inputName_, input_.Format, &abort_, error);
    // The range reader takes over the opened source and stands in its place, so the planning and
    // reading below see the range only. If it returns null, the opened source is given up too and
    // the task has no input.
    if (source_ && input_.HasByteRange())
        source_ = OpenByteRange(std::move(source_), input_.StartByte, input_.EndByte, inputName_, error);
    return source_ != nullptr;
}

int64_t TTranscodeTask::TotalTime() const {
    if (!window_.Open())
        return window_.Length();
    // An input of our own making (no demuxer: a join) knows its whole length.
    const AVFormatContext& format = source_->Format();
    // A seek past the end would make the length negative, so it is held at 0: a join of 60 s with
    // a seek of 70 s gives 0, the same answer as for an unknown length.
    return !format.iformat && format.duration > 0 ? std::max<int64_t>(0, format.duration - input_.SeekTime)
                                                  : 0;
}

// The result is the stream's index in the input, not its place in plans_; the two differ as soon
// as a stream is left out. It is -1 when no main video is planned, as in a clip of sound only.
int TTranscodeTask::MainVideoStream() const {
    for (const TTaskStream& stream : plans_)
        if (stream.Planned.Main &&
            source_->Format().streams[stream.Planned.InputIndex]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            return stream.Planned.InputIndex;
    return -1;
}

bool TTranscodeTask::PlanStream(const TPlannedStream& planned, TTaskStream& stream, std::string& error) {
    stream.Planned = planned;
    const AVStream& input = *source_->Format().streams[planned.InputIndex];
    // Packets of this codec refer to frames in memory and hold no coded bytes, so there is nothing
    // in them that a file could keep.
    if (planned.Use == TStreamUse::Copy && input.codecpar->codec_id == AV_CODEC_ID_WRAPPED_AVFRAME) {
        error = "The input holds decoded pictures and sound (a join): it is always encoded, never copied";
        return false;
    }
    // Copied, attached and converted streams need no encoder, so their Params keep the defaults.
    if (planned.Use != TStreamUse::Encode)
        return true;
    const AVMediaType type = input.codecpar->codec_type;
    const AVCodec* codec = FindEncoder(type == AVMEDIA_TYPE_VIDEO ? output_.VideoCodec : output_.AudioCodec,
                                       type, *container_, error);
    if (!codec)
        return false;
    return type == AVMEDIA_TYPE_VIDEO ? ChooseVideoParams(input, output_, codec, stream.Params, error)
                                      : ChooseAudioParams(input, output_, codec, stream.Params, error);
}

// Fills the members that Build and Run read, and may be called again until the output exists. A
// refused call can leave them partly replaced, container_ even null, so Build may only follow a
// call that returned true.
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
    TStreamChoice choice;
    choice.Video = !settings.NoVideo;
    choice.Audio = !settings.NoAudio;
    choice.CopyVideo = settings.VideoCodec == "copy";
    choice.CopyAudio = settings.AudioCodec == "copy";
    const std::vector<TPlannedStream> planned = PlanStreams(source_->Format(), *container_, choice);
    for (const TPlannedStream& one : planned) {
        TTaskStream stream;
        if (one.Use == TStreamUse::LeaveOut)
            continue;
        // Two kinds of false are told apart by the error text: with a text the whole plan is
        // refused, without one only this stream is dropped and the others go on.
        if (PlanStream(one, stream, error))
            plans_.push_back(stream);
        else if (!error.empty())
            return false;
    }
    const auto paces = [&](const TTaskStream& stream) {
        return RunsThroughTheClip(*source_->Format().streams[stream.Planned.InputIndex]);
    };
    // A clip needs at least one stream that runs through it. For an empty plans_ none_of is true
    // as well, so a plan that has lost all its streams also ends here.
    if (std::none_of(plans_.begin(), plans_.end(), paces)) {
        error = "The input has no stream that the container " + std::string(container_->name) + " takes";
        return false;
    }

    mediaStart_ = source_->Format().start_time == AV_NOPTS_VALUE ? 0 : source_->Format().start_time;
    window_ = {};
    // Option times count from 0, packet times from the input's first time. With a first time of
    // 1.4 s, a SeekTime of 10 s and a StartTime of 2 s the window starts at 13.4 s. An input
    // Duration of 30 s would end it at 41.4 s, and an output Duration of 5 s pulls that end in to
    // 18.4 s.
    window_.Start = mediaStart_ + input_.SeekTime + settings.StartTime;
    if (input_.Duration != kNoLength)
        window_.End = mediaStart_ + input_.SeekTime + input_.Duration;
    if (settings.Duration != kNoLength)
        window_.End = std::min(window_.End, window_.Start + settings.Duration);
    if (window_.End <= window_.Start) {
        error = "The output -ss lies beyond the input -t";
        return false;
    }
    // Taken before the exact start below may move window_.Start, so it keeps the start that was
    // asked for.
    if (settings.StartTime > 0)
        window_.DropBefore = window_.Start;
    if (settings.ExactStart)
        PlanExactStartOfCopy(options.Options);
    else
        exactStart_ = {};
    // Looked up only now because the exact start may have moved the window, and it is the final
    // window that decides which chapters are in the clip.
    const bool chaptersLeftOut = !HoldsChapters(*container_) && HasChaptersIn(source_->Format(), window_);
    leftOut_ = LeftOutText(planned, chaptersLeftOut, *container_);
    if (const std::string bySource = source_->LeftOut(); !bySource.empty())
        leftOut_ += (leftOut_.empty() ? "" : "; ") + bySource;

    // Build takes the file name from here. As this comes last, a refused plan leaves the earlier
    // options standing.
    outputOptions_ = options;
    outputOptions_.FileName = fileName;
    return true;
}

void TTranscodeTask::PlanExactStartOfCopy(const std::string& options) {
    // The worker plans the output it checked once more when it takes the file over; the plan
    // reads the file and opens encoders, so the one made for the same clip is kept.
    const TExactStartFor clip{options, container_, window_.Start, window_.End};
    // PlanOutput has just rebuilt window_, so the key holds the start asked for and not one moved
    // by an earlier plan. A second plan with the same options and container therefore compares
    // equal, and only the shift below is applied again.
    if (exactStartFor_ != clip) {
        exactStartFor_ = clip;
        exactStart_ = PlannedExactStart();
    }
    // Timed from the first picture kept, as a re-encoded clip is, so that none comes before 0.
    if (exactStart_.Exact()) {
        window_.Start = exactStart_.FirstPicture;
        window_.SoundFrom = exactStart_.FirstPicture;
    }
}

// Has three outcomes: an empty plan when the main video is missing or not copied, a plan with only
// a Fallback text when the input cannot be planned by name, and otherwise what PlanExactStart
// finds.
TExactStart TTranscodeTask::PlannedExactStart() const {
    TExactStart plan;
    const int video = MainVideoStream();
    const auto copied = [video](const TTaskStream& stream) {
        return stream.Planned.InputIndex == video && stream.Planned.Use == TStreamUse::Copy;
    };
    // Encoded pictures start exactly anyway.
    if (video < 0 || std::none_of(plans_.begin(), plans_.end(), copied))
        return plan;
    // PlanExactStart is given the input's name and not source_, so it would know nothing of the
    // byte range or the join. The text set here reaches the user through Run, added to the result
    // of a completed task.
    if (input_.HasByteRange() || ReadsJoiner()) {
        plan.VideoStream = video;
        plan.Fallback = "The clip does not start exactly at its start tag: its input is read by position";
        return plan;
    }
    return PlanExactStart(inputName_, *source_->Format().streams[video], *container_, window_, mediaStart_);
}

// The muxer and encoders of the trial go as this returns; what stays is the plan in the members,
// from which Run builds again.
bool TTranscodeTask::CheckOutput(const std::string& fileName, const TOutputOptions& options,
                                 std::string& error) {
    if (!PlanOutput(fileName, options, error))
        return false;
    // The figures and the file are declared before the streams, so they outlive the stream objects
    // whose writers were given them.
    TTaskProgress unused;
    TOutputFile trial;
    std::vector<std::unique_ptr<TOutputStream>> streams;
    return Build(trial, -1, unused, streams, error);
}

// The file is created only after the trial build has passed, so a refused output leaves no file
// behind.
bool TTranscodeTask::SetOutput(const std::string& fileName, const TOutputOptions& options,
                               std::string& error) {
    return CheckOutput(fileName, options, error) && CreateOutput(fileName, error);
}

// Plans nothing: container_ and plans_ stay as they were, so Run must not be called on this
// object. It holds the file and the options for the process that made the check.
bool TTranscodeTask::SetCheckedOutput(const std::string& fileName, const TOutputOptions& options,
                                      std::string& error) {
    if (hasOutput_) {
        error = "The task has its output already";
        return false;
    }
    outputOptions_ = options;
    outputOptions_.FileName = fileName;
    return CreateOutput(fileName, error);
}

bool TTranscodeTask::CreateOutput(const std::string& fileName, std::string& error) {
    // True only once the file exists, so after a failed creation the destructor and Skip have
    // nothing to remove.
    hasOutput_ = outputFile_.Create(fileName, error);
    return hasOutput_;
}

bool TTranscodeTask::AdoptOutput(const std::string& fileName, const TOutputOptions& options, int fd,
                                 std::string& error) {
    // The file is taken before planning, so that a refused plan can still remove it.
    if (!outputFile_.Adopt(fileName, fd, error))
        return false;
    if (!PlanOutput(fileName, options, error)) {
        outputFile_.Remove();
        return false;
    }
    // Set after the plan because PlanOutput refuses a task that has its output already.
    hasOutput_ = true;
    return true;
}

void TTranscodeTask::HandedOver() {
    // From here on the file belongs to the other process's run, and neither the destructor nor
    // Skip may remove it.
    ran_ = true;
    // A task whose input was checked in another process has no source here.
    if (source_)
        source_->StartReading();
}

void TTranscodeTask::HandedBack() {
    if (source_)
        source_->EndReading();
}

void TTranscodeTask::Abandoned() {
    ran_ = true;
    HandedBack();
    outputFile_.Remove();
}

// Makes the stream object that suits the planned use, lets it add itself to the muxer, and keeps
// it only if Setup succeeds. The tags are copied at the end, once the output stream exists.
bool TTranscodeTask::AddStream(const TTaskStream& stream, TOutputFile& file, TTaskProgress& progress,
                               std::vector<std::unique_ptr<TOutputStream>>& streams, std::string& error) {
    const AVStream& input = *source_->Format().streams[stream.Planned.InputIndex];
    const TStreamWriter writer(file, progress);
    if (stream.Planned.Use == TStreamUse::Copy) {
        auto copy = std::make_unique<TStreamCopy>(input, window_, writer);
        if (input.index == exactStart_.VideoStream && exactStart_.Exact()) {
            // The trial build and the real one share the runs the plan opened; only the real one
            // runs them.
            copy->StartExactly(exactStart_.Head.CopyFrom, exactStart_.HeadRun, exactStart_.CodecHeader,
                               exactStart_.SequenceHeader);
            if (exactStart_.ExactEnd)
                copy->EndExactly(exactStart_.EndPts, exactStart_.TailRun, exactStart_.StopCopyAt,
                                 exactStart_.TailDecodeFrom);
        }
        if (!copy->Setup(file, error))
            return false;
        streams.push_back(std::move(copy));
    } else if (stream.Planned.Use == TStreamUse::Attach) {
        auto cover = std::make_unique<TCoverAttachment>(input, writer);
        if (!cover->Setup(file, error))
            return false;
        streams.push_back(std::move(cover));
    } else if (stream.Planned.Use == TStreamUse::ConvertText) {
        auto convert = std::make_unique<TTextConvert>(input, window_, stream.Planned.TextCodec, writer);
        if (!convert->Setup(file, error))
            return false;
        streams.push_back(std::move(convert));
    } else {
        // The refusal text is also the verdict: empty means go on. Sound comes through this branch
        // too, with a width and height of 0.
        error = PictureSizeRefusal(input.codecpar->width, input.codecpar->height, inputName_);
        if (!error.empty())
            return false;
        auto encode = std::make_unique<TEncodeStream>(input, window_, clipStart_, stream.Params, writer);
        // Counting is chosen only if both hold: the source has no timestamps, and the stream's
        // stamps are not known to be in display order.
        if (!source_->HasTimestamps() && !StampedInDisplayOrder(input))
            encode->TimeByCounting();
        if (!encode->Setup(file, error))
            return false;
        streams.push_back(std::move(encode));
    }
    AVFormatContext& output = *file.Context();
    // Takes the muxer's last stream for the one just set up, so each Setup must add exactly one
    // output stream.
    const int ret = KeepStreamFacts(input, *container_, *output.streams[output.nb_streams - 1]);
    if (ret < 0)
        error = FFErrorText("Cannot keep the tags of the input stream", ret, {}, input.index);
    return ret >= 0;
}

bool TTranscodeTask::Build(TOutputFile& file, int fd, TTaskProgress& progress,
                           std::vector<std::unique_ptr<TOutputStream>>& streams, std::string& error) {
    if (file.Open(container_, outputOptions_.FileName, fd, error) < 0)
        return false;
    // Reset for each build, since the trial and the real one use the same member. SetByPicture is
    // settled in a pass of its own before any stream is added, so a sound stream added ahead of
    // the video finds it decided.
    clipStart_ = {};
    for (const TTaskStream& stream : plans_)
        if (stream.Planned.Use == TStreamUse::Encode &&
            source_->Format().streams[stream.Planned.InputIndex]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            clipStart_.SetByPicture = true;
    for (const TTaskStream& stream : plans_)
        if (!AddStream(stream, file, progress, streams, error))
            return false;
    // The muxer must know its streams and the file's tags before the header is written, which is
    // why WriteHeader comes last.
    int ret = KeepFileTags(source_->Format(), *file.Context());
    if (ret >= 0 && HoldsChapters(*container_))
        ret = KeepChapters(source_->Format(), window_, *file.Context());
    if (ret < 0) {
        error = FFErrorText("Cannot keep the tags and chapters of the input file", ret, inputName_);
        return false;
    }
    TLogCapture log;
    if (file.WriteHeader(error) < 0) {
        error = log.Explain(error);
        // A muxer tends to refuse with a general error. The first copied stream whose codec is
        // doubtful in this container gives a text that says more, and it replaces the muxer's.
        for (const TTaskStream& stream : plans_) {
            const std::string doubt =
                stream.Planned.Use == TStreamUse::Copy
                    ? CopyDoubt(*container_, *source_->Format().streams[stream.Planned.InputIndex]->codecpar)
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
    // Fails the task but leaves its file in place, whereas fail() below removes it too. The choice
    // between them decides whether the user keeps what was written.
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
    // Ends the reading on whichever return is taken. It is declared before the file and the
    // streams, so it runs after both are destroyed.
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
    // Starting is kept out of Build, so the trial build stops at the header and starts no stream.
    for (auto& stream : streams)
        if (stream->Start(error) < 0)
            return fail(error);

    TInputReader reader(*source_, MainVideoStream(), inputName_);
    int ret = reader.Start(input_.SeekTime, error);
    // A seek cut short by Abort() returns an error as well. That is a stop and no failure, so it
    // falls through: the loop is not entered and the stopped branch below gives the result.
    if (ret < 0 && !abort_.load())
        return fail(error);

    PacketPtr packet = MakePacket();
    int readError = 0;
    while (!abort_.load()) {
        pause.WaitWhilePaused(abort_);
        // Looked at again because an abort may be what ended the wait at the gate.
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
        // Packets of streams outside the plan find no target. They are released here, since the
        // same packet object is filled again by the next Read.
        if (target == streams.end()) {
            av_packet_unref(packet.get());
            continue;
        }
        if ((*target)->Handle(packet.get(), error) < 0) {
            std::string trailerError; // the first error is the one that tells why
            file.Finish(trailerError);
            return fail(error);
        }
        // Stops reading once each pacing stream has what it needs, so a short clip from a long
        // input does not read on to the input's end. Streams that do not pace are not waited for.
        if (std::all_of(streams.begin(), streams.end(),
                        [](const auto& s) { return !s->Paces() || s->Finished(); }))
            break;
    }

    // Read once, so an abort that arrives during the finishing below no longer makes this a
    // stopped task. A read that an abort cut short has set readError, but the stopped branch
    // returns before that is used.
    const bool stopped = abort_.load();
    // A stop skips the streams' Finish, so what they still hold back is not written, yet the file
    // itself is finished below.
    if (!stopped) {
        for (auto& stream : streams)
            if (stream->Finish(error) < 0) {
                std::string trailerError;
                file.Finish(trailerError);
                return fail(error);
            }
    }
    int64_t written = 0;
    // The stream that got furthest counts, so sound that ends a little before the pictures does
    // not look like an early end.
    for (auto& stream : streams)
        written = std::max(written, stream->WrittenUntil());
    // The parts' chapters go in with the trailer, once their real starts and the file's end are known.
    std::string finishError;
    const int marked =
        HoldsChapters(*container_) ? MarkParts(source_->PartsRead(), window_, written, *file.Context()) : 0;
    if (marked < 0)
        finishError = FFErrorText("Cannot mark the parts of the input file", marked, inputName_);
    // Finish stands first in the condition, so the file is finished even when marking the parts
    // failed.
    const bool finished = file.Finish(finishError) >= 0 && marked >= 0;
    const bool wroteAny =
        std::any_of(streams.begin(), streams.end(), [](const auto& s) { return s->WroteAny(); });
    if (stopped) {
        // A clip with pictures in it plays and stays; one with none is only our empty file.
        if (!wroteAny)
            outputFile_.Remove();
        // Neither Failed nor Completed is set; that is how a stop is told from the other two ends.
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
    // A part missing is no success; what was written stays, it holds the other parts.
    if (!source_->Whole())
        return end(readText);
    // A source cut off (a download that stopped) may still claim its whole length: a clip much
    // shorter than asked is no success. What was written stays: it plays, and it is all there is.
    if (!window_.Open() && written < window_.Length() - kEarlyEndTolerance) {
        // Suppose 20 s were asked for, window_.Start is 51.4 s and mediaStart_ 1.4 s. With 12.5 s
        // written, which is below 20 - 0.25 = 19.75 s, the text names 62.50 s as the source's end;
        // with 19.8 s written this branch is not entered.
        const std::string whereItEnds =
            "the source ends at " + SecondsText(window_.Start - mediaStart_ + written) + " s, so " +
            SecondsText(written) + " s of the requested " + SecondsText(window_.Length()) + " s were written";
        return end(readError ? readText + "; " + whereItEnds : "The input ended early: " + whereItEnds);
    }
    // Whole despite a read error near its end: done, with the error told.
    // What the container could not hold is told too, on the same line.
    result.Completed = true;
    // A completed task can thus carry a text, so success is to be read from Completed and not from
    // an empty ErrorText. Empty notes are skipped and the rest joined with "; ".
    for (const std::string& note : {readText, leftOut_, exactStart_.Fallback, exactStart_.Note})
        if (!note.empty())
            result.ErrorText += (result.ErrorText.empty() ? "" : "; ") + note;
    return result;
}

} // namespace ff
