/*
 * Splits a byte buffer into NAL units and hands each to a visitor as a pointer into that buffer,
 * so no bytes are copied. ForEachNal picks start codes or length prefixes by lengthSize; a bad
 * length ends the prefixed walk quietly, while the listed walk reports it as -1. TBitReader then
 * reads fields by bit position, which holds only once the emulation prevention bytes are gone.
 */
#include "NalUnits.h"

namespace ff {

void ForEachAnnexBNal(const uint8_t* data, int size, const TNalVisitor& visit) {
    auto startCodeAt = [&](int i) {
        return i + 2 < size && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1;
    };
    int i = 0;
    while (i < size && !startCodeAt(i))
        ++i;
    while (i < size) {
        const int begin = i + 3;
        int end = begin;
        while (end < size && !startCodeAt(end))
            ++end;
        int last = end;
        while (last > begin && data[last - 1] == 0) // the zero byte of a four-byte start code
            --last;
        if (last > begin)
            visit(data + begin, last - begin);
        i = end;
    }
}

void ForEachPrefixedNal(const uint8_t* data, int size, int lengthSize, const TNalVisitor& visit) {
    int i = 0;
    while (i + lengthSize <= size) {
        int length = 0;
        for (int k = 0; k < lengthSize; ++k)
            length = (length << 8) | data[i + k];
        i += lengthSize;
        // Compared with the bytes left, as adding length to i could overflow. Units before a bad
        // length have already been visited.
        if (length <= 0 || length > size - i)
            return;
        visit(data + i, length);
        i += length;
    }
}

void ForEachNal(const uint8_t* data, int size, int lengthSize, const TNalVisitor& visit) {
    if (!data || size <= 0)
        return;
    if (lengthSize > 0)
        ForEachPrefixedNal(data, size, lengthSize, visit);
    else
        ForEachAnnexBNal(data, size, visit);
}

int ForEachListedNal(const uint8_t* data, int size, int offset, int count, const TNalVisitor& visit) {
    int i = offset;
    for (int n = 0; n < count; ++n) {
        if (i + 2 > size)
            return -1;
        const int length = (data[i] << 8) | data[i + 1];
        i += 2;
        if (length > size - i)
            return -1;
        // An entry of length zero is visited too, unlike in the other walks.
        visit(data + i, length);
        i += length;
    }
    return i;
}

TBytes Unescaped(const uint8_t* data, int size) {
    TBytes bytes;
    for (int i = 0; i < size; ++i) {
        if (i >= 2 && data[i] == 3 && data[i - 1] == 0 && data[i - 2] == 0)
            continue;
        bytes.push_back(data[i]);
    }
    return bytes;
}

TBytes Escaped(const TBytes& payload) {
    TBytes out;
    int zeros = 0;
    for (const uint8_t byte : payload) {
        // After two zeros, 00 00 01 becomes 00 00 03 01. The count restarts at the inserted byte,
        // so four zeros become 00 00 03 00 00.
        if (zeros >= 2 && byte <= 3) {
            out.push_back(3);
            zeros = 0;
        }
        out.push_back(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return out;
}

int TBitReader::Bit() {
    if (pos_ < 0 || pos_ >= static_cast<int>(bytes_.size()) * 8)
        return -1;
    // The highest bit comes first: position 10 is byte 1 shifted right by 5.
    const int bit = (bytes_[pos_ / 8] >> (7 - pos_ % 8)) & 1;
    ++pos_;
    return bit;
}

int TBitReader::Bits(int count) {
    int value = 0;
    for (int k = 0; k < count; ++k) {
        const int bit = Bit();
        if (bit < 0)
            return -1;
        value = (value << 1) | bit;
    }
    return value;
}

int TBitReader::UnsignedGolomb() {
    int zeros = 0;
    // The limit on leading zeros keeps the shift below within int. Bits 00101 give two zeros, then
    // 01, so 3 + 1 = 4.
    for (int bit = Bit(); bit == 0; bit = Bit())
        if (++zeros > 20)
            return -1;
    const int value = Bits(zeros);
    return value < 0 ? -1 : (1 << zeros) - 1 + value;
}

} // namespace ff
