// The few facts of an HEVC bitstream that joining a re-encoded run to copied pictures needs:
// whether a key frame starts a new sequence, which parameter set numbers the source uses, a
// codec header (hvcC) that lists the run's sets beside the source's, and the run's packets with
// numbers of their own. Pure functions on byte buffers.
#pragma once

#include "H264ParameterSets.h"

namespace ff {

// Bytes of the length field before each NAL unit of an hvcC stream (1, 2 or 4); 0 when malformed.
int HvcCLengthSize(const uint8_t* data, int size);

// Adds the ids of the video, sequence and picture parameter sets found in an hvcC record, or in
// a start-code buffer, or (lengthSize > 0) in a length-prefixed packet.
void CollectHevcParameterSetIds(const uint8_t* data, int size, int lengthSize, TParameterSetIds& ids);
// True when a packet holds an IDR or BLA picture: a new sequence, which may bring new parameter
// sets and after which no picture refers to one before it. A CRA picture continues the sequence.
bool StartsHevcSequence(const uint8_t* data, int size, int lengthSize);
// True when a packet holds a CRA picture: it starts a new sequence after an end of sequence, and
// then only its leading pictures (decoded after it, shown before it) refer to pictures before it.
bool HoldsHevcCraPicture(const uint8_t* data, int size, int lengthSize);
// An end-of-sequence NAL unit, after a start code or (lengthSize > 0) a length prefix.
TBytes HevcEndOfSequence(int lengthSize);

// The number a run's sets take, -1 when the source uses it. libx265 numbers every set 0; the
// one number whose code is exactly a byte longer fits every kind of set, so renumbering shifts
// what follows by whole bytes.
int FreeHevcParameterSetId(const TParameterSetIds& ids);

// libx265's start-code output with every set and slice numbered `id` instead of 0; empty when
// the stream is not of the form expected.
TBytes WithHevcParameterSetId(const uint8_t* annexB, int size, int id);

// A start-code packet led by an access unit delimiter with a three-byte start code, as readers of
// MPEG-TS split the source's pictures: the muxer then adds no delimiter of its own, whose leading
// zero byte a reader would count to the copied picture before.
TBytes WithHevcDelimiter(const TBytes& annexB);

// The source's hvcC with the parameter sets of `annexB` added to its arrays; a set already listed
// is not listed again. Empty when a set would clash with a different one of the same number.
TBytes MergeHvcC(const uint8_t* hvcc, int hvccSize, const uint8_t* annexB, int annexBSize);

} // namespace ff
