// The headers MPEG-2 and MPEG-4 Part 2 video carry before their pictures: MPEG-2's sequence
// header and MPEG-4's video object layer (VOL), which say how the pictures after them are read.
// Pure functions on byte buffers of start-code streams.
#pragma once

#include "NalUnits.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace ff {

// Whether the codec carries its sequence header or VOL in the stream: MPEG-2 or MPEG-4 video.
bool IsMpegVideo(AVCodecID codec);

// The header bytes at the start of a packet or codec header, from its sequence header (MPEG-2) or
// visual object sequence / VOL (MPEG-4) up to its first group or picture; empty when it has none.
TBytes LeadingSequenceHeader(AVCodecID codec, const uint8_t* data, int size);

// MPEG-4 pictures (VOPs) in one packet: more than one in a "packed" stream.
int Mpeg4PictureCount(const uint8_t* data, int size);

// Whether an MPEG-2 sequence extension in `data` says its pictures may be interlaced.
bool Mpeg2Interlaced(const uint8_t* data, int size);

// How the MPEG-2 pictures in one packet are shown, from their picture coding extensions: a run
// encoded beside them makes frame pictures that show two fields each.
struct TMpeg2Pictures {
    bool Fields = false;        // a picture is one field, not a frame
    bool RepeatsFields = false; // a picture shows a field again (3:2 pulldown) or is shown twice
};

TMpeg2Pictures ReadMpeg2Pictures(const uint8_t* data, int size);

// The settings of an MPEG-4 VOL that matter for a run encoded beside it.
struct TMpeg4Vol {
    bool Read = false;      // a VOL was found and read up to `QuarterSample`
    int TimeResolution = 0; // vop_time_increment_resolution: ticks per second
    bool Rectangular = true;
    bool Interlaced = false;
    bool Sprites = false; // static sprites or global motion compensation
    bool NotEightBit = false;
    bool MpegQuant = false;
    bool QuarterSample = false;
};

TMpeg4Vol ReadMpeg4Vol(const uint8_t* data, int size);

// `data` with the sequence extension (MPEG-2) or VOL (MPEG-4) in it saying that its pictures may
// be shown later than they are decoded (low_delay 0); unchanged without one. A decoder going from
// such a header to one without that delay, or back, shows a picture twice or loses one.
TBytes WithReordering(AVCodecID codec, const uint8_t* data, int size);

} // namespace ff
