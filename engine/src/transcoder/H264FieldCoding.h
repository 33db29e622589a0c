// How an H.264 packet codes its picture: as a whole frame (progressive, or interlaced with its top
// or bottom field shown first) or as a single field. Read with FFmpeg's H.264 parser, which knows
// the source's parameter sets from its codec header or from the packet.
#pragma once

#include "FFPtr.h"

namespace ff {

struct TH264FieldCoding {
    bool Read = false;
    bool SingleField = false;              // the packet starts with a field, not a frame
    AVFieldOrder Order = AV_FIELD_UNKNOWN; // of a frame: progressive, TT or BB
};

TH264FieldCoding ReadH264FieldCoding(const AVCodecParameters& par, const uint8_t* data, int size);

} // namespace ff
