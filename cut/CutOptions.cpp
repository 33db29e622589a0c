/*
 * Turns clip positions and the user's choices into option texts, file names and percentages,
 * keeping nothing between calls. The input and output texts are a pair: when re-encoding from a
 * known key frame, the input seeks to that frame and the output skips the rest up to the clip
 * start. Both must therefore be built from the same clip with the same copy and byte mode choices.
 */
#include "cut/CutOptions.h"

#include "media/EncodeChoices.h"
#include "widgets/FileNameBytes.h"

#include <algorithm>

namespace cut {
namespace {

constexpr int64_t kMicrosPerSecond = 1000000;

void AddOption(QString& options, const QString& option) {
    options += QLatin1Char(' ') + option;
}

} // namespace

QString SecondsText(int64_t microseconds) {
    // Negative values only come from a broken clip; they still print as what they are.
    const bool negative = microseconds < 0;
    // Negating as unsigned also works for the smallest int64_t, whose magnitude has no signed
    // form.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(microseconds) : microseconds;
    QString text = QString::number(magnitude / kMicrosPerSecond);
    uint64_t fraction = magnitude % kMicrosPerSecond;
    if (fraction != 0) {
        // Padding to six digits keeps the place value: 40000 becomes "040000", trimmed to "04",
        // giving 0.04.
        QString digits = QStringLiteral("%1").arg(fraction, 6, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

QString InputOptionsText(const TClipRange& clip, bool streamCopy, bool byteMode) {
    if (byteMode)
        return QStringLiteral(" -start_byte %1 -end_byte %2").arg(clip.StartPos).arg(clip.EndPos);
    const int64_t target = streamCopy || clip.KeyPos <= 0 ? clip.StartPos : clip.KeyPos;
    return QStringLiteral(" -ss ") + SecondsText(target);
}

QString OutputOptionsText(const TClipRange& clip, const TCutChoices& choices, int processorCount,
                          bool byteMode) {
    QString options;
    if (choices.StreamCopy) {
        AddOption(options, QStringLiteral("-c copy"));
    } else {
        options += EncodeOptionsText(choices, processorCount);
        // With StartPos 14500000 and KeyPos 12000000 the input seeks to 12 and this skips 2.5
        // more.
        if (!byteMode && clip.KeyPos > 0)
            AddOption(options, QStringLiteral("-ss ") + SecondsText(clip.StartPos - clip.KeyPos));
    }
    if (!byteMode)
        AddOption(options, QStringLiteral("-t ") + SecondsText(clip.EndPos - clip.StartPos));
    // A clip read by byte offsets has no start time to meet.
    if (choices.StreamCopy && choices.ExactStart && !byteMode)
        AddOption(options, QStringLiteral("-exact_start 1"));
    return options;
}

QString ThreeDigits(int n) {
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

QString MakeOutputName(const QString& folder, const QString& sourcePath, const QString& addition,
                       const QString& extension, const TPathTaken& taken) {
    const QString stem = folder + SourceBaseName(sourcePath) + addition;
    // Ends only at a free name; past 999 the number simply grows wider.
    for (int n = 1;; ++n) {
        const QString candidate = stem + ThreeDigits(n) + extension;
        if (!(taken ? taken(candidate) : FileNameExists(candidate)))
            return candidate;
    }
}

int RoundedFrameRate(int num, int den) {
    if (den <= 0 || num <= 0)
        return 0;
    const int quotient = num / den;
    // Comparing twice the remainder with den avoids fractions: 30000/1001 gives 29 rest 971, and
    // 1942 > 1001 makes 30. A tie goes to the even neighbour: 25/2 gives 12, 27/2 gives 14.
    const int twiceRest = 2 * (num % den);
    if (twiceRest > den || (twiceRest == den && quotient % 2 != 0))
        return quotient + 1;
    return quotient;
}

int OverallPercent(int taskIndex, int tasksCount, int64_t outputTime, int64_t totalTime) {
    if (tasksCount <= 0)
        return 0;
    int64_t clip = 100;
    if (totalTime > 0)
        clip = std::clamp<int64_t>(outputTime, 0, totalTime) * 100 / totalTime;
    // Each task weighs the same, whatever its length. Task 2 of 8 at its start has sum 200, so 25;
    // when finished, 300 / 8 is 37 rest 4, a tie that rounds to 38.
    const int64_t sum = int64_t(taskIndex) * 100 + clip;
    int64_t percent = sum / tasksCount;
    const int64_t twiceRest = 2 * (sum % tasksCount);
    if (twiceRest > tasksCount || (twiceRest == tasksCount && percent % 2 != 0))
        ++percent;
    // A negative taskIndex makes the sum zero or less, which is held at 0 here.
    return static_cast<int>(std::clamp<int64_t>(percent, 0, 100));
}

int ProcessorCount() {
    return LogicalProcessors();
}

} // namespace cut
