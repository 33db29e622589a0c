// Which of a source's streams a job uses, and how: the one place that decides it, so that a
// task, the reader, the player and the joiner cannot disagree. Cover art (an attached picture) is
// never the video. A task keeps every stream its container can hold, in the source's order; what
// the container cannot hold is left out with the reason the user is told.
#pragma once

#include "FFPtr.h"

#include <string>
#include <vector>

namespace ff {

bool IsCoverArt(const AVStream& stream);
// Pictures or sound that run through the clip (cover art aside): their end ends a task.
bool RunsThroughTheClip(const AVStream& stream);

// The picture or sound stream a job shows or plays: a default-marked one first, then the largest
// picture or the most channels. -1 when there is none.
int MainStream(const AVFormatContext& format, AVMediaType type);

// How Matroska keeps a cover picture: as an attached file of this name and type. Null names
// for pictures it does not keep so.
struct TCoverFile {
    const char* Name = nullptr;
    const char* MimeType = nullptr;
};
TCoverFile CoverFileOf(AVCodecID codec);

enum class TStreamUse {
    Copy,        // packets copied unchanged
    Encode,      // decoded and encoded with the task's settings
    ConvertText, // text subtitles turned into the container's own text format
    Attach,      // cover art written as a file attached to the output (Matroska)
    LeaveOut,    // the container cannot hold it, or the source does not say enough of it to write it
};

struct TPlannedStream {
    int InputIndex = -1;
    TStreamUse Use = TStreamUse::LeaveOut;
    bool Main = false;                      // the main picture or sound stream
    AVCodecID TextCodec = AV_CODEC_ID_NONE; // ConvertText: the format written
    std::string What;                       // LeaveOut: the stream as the user is told of it
};

struct TStreamChoice {
    bool Video = true; // no -vn
    bool Audio = true; // no -an
    bool CopyVideo = false;
    bool CopyAudio = false;
};

// Every stream of `source` in its order, with its use in `container`. Streams the options
// exclude (-vn, -an) and pictures or sound that an audio-only or picture-only container takes
// no such stream of are not listed.
std::vector<TPlannedStream> PlanStreams(const AVFormatContext& source, const AVOutputFormat& container,
                                        const TStreamChoice& choice);

// What a join leaves out of a file whose picture and sound streams `video` and `audio` it uses
// (-1: none): the other streams and the file's own chapters, joined by "; "; empty when nothing.
std::string JoinLeftOut(const AVFormatContext& format, int video, int audio);

// Whether the container keeps chapters.
bool HoldsChapters(const AVOutputFormat& container);

// One line naming what was left out of a file of `container`: the streams, and the chapters
// when `chapters` were left out too; empty when nothing was.
std::string LeftOutText(const std::vector<TPlannedStream>& plan, bool chapters,
                        const AVOutputFormat& container);

} // namespace ff
