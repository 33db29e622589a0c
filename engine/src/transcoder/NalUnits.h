// Walking the NAL units of H.264 and HEVC packets and reading the numbers at their start: start
// codes or length prefixes, emulation prevention bytes skipped. Pure functions on byte buffers.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace ff {

using TBytes = std::vector<uint8_t>;
using TNalVisitor = std::function<void(const uint8_t* nal, int size)>;

void ForEachAnnexBNal(const uint8_t* data, int size, const TNalVisitor& visit);
void ForEachPrefixedNal(const uint8_t* data, int size, int lengthSize, const TNalVisitor& visit);
// Start codes, or (lengthSize > 0) length prefixes.
void ForEachNal(const uint8_t* data, int size, int lengthSize, const TNalVisitor& visit);

// `count` NAL units each after a two-byte length, as codec header records list them, from
// `offset` on; the offset after them, or -1 when they overrun the record.
int ForEachListedNal(const uint8_t* data, int size, int offset, int count, const TNalVisitor& visit);

// A NAL unit's payload without its emulation prevention bytes, and back.
TBytes Unescaped(const uint8_t* data, int size);
TBytes Escaped(const TBytes& payload);

// Bits and unsigned Exp-Golomb numbers of an unescaped payload; -1 past its end.
class TBitReader {
public:
    explicit TBitReader(TBytes bytes) : bytes_(std::move(bytes)) {}
    TBitReader(const uint8_t* data, int size) : bytes_(Unescaped(data, size)) {}
    int Bit();
    int Bits(int count);
    void Skip(int bits) { pos_ += bits; }
    int UnsignedGolomb();
    int Position() const { return pos_; }

private:
    TBytes bytes_;
    int pos_ = 0;
};

} // namespace ff
