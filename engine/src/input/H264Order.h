// Display order of a raw H.264 stream's pictures, which carry no times: each picture's order
// count (read by FFmpeg's parser from its slice header) is counted from the last IDR picture,
// whose place is the number of pictures decoded before it.
#pragma once

#include "FFPtr.h"

namespace ff {

struct ParserDeleter {
    void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};
using ParserPtr = std::unique_ptr<AVCodecParserContext, ParserDeleter>;

class TH264Order {
public:
    TH264Order();
    // The display index of the picture in `packet` (one whole picture), given how many pictures
    // were decoded before it; -1 when the packet holds no picture or cannot be read.
    int64_t DisplayIndex(const AVPacket& packet, int64_t decodeIndex);

private:
    ParserPtr parser_;
    CodecContextPtr context_; // the parser's, holds nothing of ours
    int64_t periodStart_ = 0; // display index of the last IDR picture
    int64_t periodCount_ = 0; // its order count
    int countStep_ = 2;       // order counts per picture: 2 (one per field), 1 once an odd step shows
    bool started_ = false;
};

} // namespace ff
