// What a reader tells of an opened file without decoding it: the default video stream, its size as
// shown and frame rate, the file's duration, start, bit rate, container name and size. The reader
// answers from its open container; the player takes one snapshot when its own open succeeds.
#pragma once

#include "FFEngine.h"
#include "FFPtr.h"

#include <string>

namespace ff {

struct TMediaFacts {
    int VideoStream = -1;
    TVideoStreamInfo Video;
    TFileInfo File;
    std::string FormatName;
    int64_t FileSize = 0;
};

int DefaultVideoStream(AVFormatContext& format);                             // -1 when there is none
TVideoStreamInfo VideoFacts(const AVFormatContext& format, int streamIndex); // empty for a non-video index
TFileInfo FileFacts(const AVFormatContext& format);
int64_t InputFileSize(const AVFormatContext& format); // bytes, 0 when unknown

TMediaFacts ReadMediaFacts(AVFormatContext& format);

} // namespace ff
