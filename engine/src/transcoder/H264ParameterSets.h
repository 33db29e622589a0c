// The few facts of an H.264 bitstream that joining a re-encoded head to copied pictures needs:
// whether a key frame is an IDR picture, which parameter set numbers the source uses, a codec header (avcC)
// that lists the head's sets beside the source's, and the head's start-code packets in the source's
// length-prefixed form. Pure functions on byte buffers.
#pragma once

#include "NalUnits.h"

#include <set>

namespace ff {

struct TParameterSetIds {
    std::set<int> Vps; // HEVC only
    std::set<int> Sps;
    std::set<int> Pps;
};

// True when an extradata is an avcC record (length-prefixed pictures), false for start codes.
bool IsAvcC(const uint8_t* data, int size);
// Bytes of the length field before each NAL unit of an avcC stream (1, 2 or 4); 0 when malformed.
int NalLengthSize(const uint8_t* data, int size);

// Adds the ids of the sequence and picture parameter sets found in an avcC record, or in a
// start-code buffer, or (lengthSize > 0) in a length-prefixed packet.
void CollectParameterSetIds(const uint8_t* data, int size, int lengthSize, TParameterSetIds& ids);
// True when a packet (start codes, or lengthSize > 0: length-prefixed) holds an IDR picture, after
// which no picture refers to one before it. Other key frames may.
bool HasIdrPicture(const uint8_t* data, int size, int lengthSize);

// The smallest number that neither a sequence nor a picture parameter set uses yet (x264 gives its
// pair one number); -1 when all 32 are taken.
int FreeParameterSetId(const TParameterSetIds& ids);

// The source's avcC with the sequence and picture parameter sets of `annexB` (start codes) added
// after its own; empty when the record cannot take them.
TBytes MergeAvcC(const uint8_t* avcc, int avccSize, const uint8_t* annexB, int annexBSize);

// A start-code packet as NAL units each prefixed by its length in `lengthSize` bytes.
TBytes LengthPrefixed(const uint8_t* annexB, int size, int lengthSize);

} // namespace ff
