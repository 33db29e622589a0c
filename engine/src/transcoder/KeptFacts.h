// What an output keeps of its source beyond the packets: the file's tags, each stream's tags
// (language, title) and marks (default, forced), the chapters of the clip, and a chapter for each
// part of a source made of several, so that a player can jump between them.
#pragma once

#include "OutputStream.h"
#include "PacketSource.h"

namespace ff {

// The stream's tags and marks, its language in a code `container` keeps; the old `encoder` tag
// goes, as the stream is written anew.
int KeepStreamFacts(const AVStream& input, const AVOutputFormat& container, AVStream& output);
// The file's tags (title, artist, comment, date, place...), without the old `encoder`.
int KeepFileTags(const AVFormatContext& input, AVFormatContext& output);
// Whether chapters of the input overlap the window.
bool HasChaptersIn(const AVFormatContext& input, const TTimeWindow& window);
// The chapters that overlap the window, cut to it and timed from its start.
int KeepChapters(const AVFormatContext& input, const TTimeWindow& window, AVFormatContext& output);
// A chapter per part whose start was written, before `written` (µs of output), timed from the
// window's start: only what the file holds, however the task ended. Added before the trailer.
int MarkParts(const std::vector<TSourcePart>& parts, const TTimeWindow& window, int64_t written,
              AVFormatContext& output);

} // namespace ff
