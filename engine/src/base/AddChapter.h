// A chapter added to a file being described or written (the libraries keep their own helper private).
#pragma once

#include "FFPtr.h"

namespace ff {

// Times in µs; the title and other tags from `tags` (may be null). 0 or an AVERROR.
int AddChapter(AVFormatContext& format, int64_t id, int64_t start, int64_t end, const AVDictionary* tags);

} // namespace ff
