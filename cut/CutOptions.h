// The texts of a cut job, worked out without a window: the option texts of one clip's transcoder
// task, the numbered output file name, and the small sums the run shows (frame rate, overall
// percentage). Positions are whole µs, or byte offsets for a source without a duration; they are
// turned into text with integer arithmetic only, so a cut point is written exactly as marked.
#pragma once

#include "cut/UnitSelvaQuery.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace cut {

// One clip as the job builder needs it.
struct TClipRange {
    int64_t StartPos = 0;
    int64_t EndPos = 0;
    int64_t KeyPos = 0; // key frame at or before StartPos, 0 when none is known
};

// µs as seconds in plain decimal, without exponent or trailing zeros: "14.5", "3", "0.04", "0".
QString SecondsText(int64_t microseconds);

// " -ss <s>" for a clip of a timed source: the clip start for a stream copy or an unknown key
// frame, else the key frame. For a source in byte offsets the input is read from the clip's
// first byte to its end: " -start_byte <a> -end_byte <b>".
QString InputOptionsText(const TClipRange& clip, bool streamCopy, bool byteMode);

// Output options in the transcoder's order, each with one leading blank. processorCount is the
// number of logical processors. A byte-offset clip has no time to skip or length to give: its
// input bounds it.
QString OutputOptionsText(const TClipRange& clip, const TCutChoices& choices, int processorCount,
                          bool byteMode);

// "001", "012", "123", "1234".
QString ThreeDigits(int n);

// folder + base + addition + ThreeDigits(n) + extension for the first n from 1 whose path
// `taken` does not report; `taken` defaults to "a file or folder of that name exists".
using TPathTaken = std::function<bool(const QString& path)>;
QString MakeOutputName(const QString& folder, const QString& sourcePath, const QString& addition,
                       const QString& extension, const TPathTaken& taken = {});

// num / den rounded to the nearest whole number, halves to even; 0 when den is not positive.
int RoundedFrameRate(int num, int den);

// The job's overall percentage while task taskIndex (from 0) of tasksCount has written
// outputTime of totalTime (any unit; a task with no known total counts as done): the task's
// own share truncated to whole percent, then the whole rounded, halves to even. 0..100.
int OverallPercent(int taskIndex, int tasksCount, int64_t outputTime, int64_t totalTime);

// The number of logical processors, at least 1.
int ProcessorCount();

} // namespace cut
