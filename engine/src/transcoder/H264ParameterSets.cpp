#include "H264ParameterSets.h"

#include <functional>

namespace ff {
namespace {

constexpr int kIdrType = 5;
constexpr int kSpsType = 7;
constexpr int kPpsType = 8;
constexpr int kMaxIds = 32;

using TNalVisitor = std::function<void(const uint8_t* nal, int size)>;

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
        if (length <= 0 || length > size - i)
            return;
        visit(data + i, length);
        i += length;
    }
}

// The avcC's sets in order: `visit` gets each SPS, then each PPS. Returns the offset after the
// last PPS, or -1 when the record is malformed.
int ForEachAvcCSet(const uint8_t* data, int size, const TNalVisitor& visit) {
    if (!IsAvcC(data, size) || size < 7)
        return -1;
    int i = 6;
    auto sets = [&](int count) {
        for (int n = 0; n < count; ++n) {
            if (i + 2 > size)
                return false;
            const int length = (data[i] << 8) | data[i + 1];
            i += 2;
            if (length > size - i)
                return false;
            visit(data + i, length);
            i += length;
        }
        return true;
    };
    if (!sets(data[5] & 0x1f) || i >= size)
        return -1;
    const int ppsCount = data[i++];
    return sets(ppsCount) ? i : -1;
}

// Unsigned Exp-Golomb numbers of a NAL unit's payload, emulation prevention bytes skipped.
class TBitReader {
public:
    TBitReader(const uint8_t* data, int size) {
        for (int i = 0; i < size; ++i) {
            if (i >= 2 && data[i] == 3 && data[i - 1] == 0 && data[i - 2] == 0)
                continue;
            bytes_.push_back(data[i]);
        }
    }
    int Bit() {
        if (pos_ >= static_cast<int>(bytes_.size()) * 8)
            return -1;
        const int bit = (bytes_[pos_ / 8] >> (7 - pos_ % 8)) & 1;
        ++pos_;
        return bit;
    }
    void Skip(int bits) { pos_ += bits; }
    int UnsignedGolomb() {
        int zeros = 0;
        for (int bit = Bit(); bit == 0; bit = Bit())
            if (++zeros > 20)
                return -1;
        int value = 0;
        for (int k = 0; k < zeros; ++k) {
            const int bit = Bit();
            if (bit < 0)
                return -1;
            value = (value << 1) | bit;
        }
        return (1 << zeros) - 1 + value;
    }

private:
    std::vector<uint8_t> bytes_;
    int pos_ = 0;
};

void CollectFromNal(const uint8_t* nal, int size, TParameterSetIds& ids) {
    if (size < 2)
        return;
    const int type = nal[0] & 0x1f;
    TBitReader bits(nal + 1, size - 1);
    if (type == kSpsType) {
        bits.Skip(24); // profile, constraint flags, level
        if (const int id = bits.UnsignedGolomb(); id >= 0 && id < kMaxIds)
            ids.Sps.insert(id);
    } else if (type == kPpsType) {
        if (const int id = bits.UnsignedGolomb(); id >= 0 && id < 256)
            ids.Pps.insert(id);
    }
}

void AppendSet(TBytes& out, const uint8_t* nal, int size) {
    out.push_back(static_cast<uint8_t>(size >> 8));
    out.push_back(static_cast<uint8_t>(size & 0xff));
    out.insert(out.end(), nal, nal + size);
}

} // namespace

bool IsAvcC(const uint8_t* data, int size) {
    return data && size > 0 && data[0] == 1;
}

int NalLengthSize(const uint8_t* data, int size) {
    if (!IsAvcC(data, size) || size < 5)
        return 0;
    const int lengthSize = (data[4] & 3) + 1;
    return lengthSize == 3 ? 0 : lengthSize;
}

void CollectParameterSetIds(const uint8_t* data, int size, int lengthSize, TParameterSetIds& ids) {
    const auto collect = [&ids](const uint8_t* nal, int nalSize) { CollectFromNal(nal, nalSize, ids); };
    if (!data || size <= 0)
        return;
    if (lengthSize > 0)
        ForEachPrefixedNal(data, size, lengthSize, collect);
    else if (IsAvcC(data, size))
        ForEachAvcCSet(data, size, collect);
    else
        ForEachAnnexBNal(data, size, collect);
}

bool HasIdrPicture(const uint8_t* data, int size, int lengthSize) {
    bool idr = false;
    const auto look = [&idr](const uint8_t* nal, int) { idr = idr || (nal[0] & 0x1f) == kIdrType; };
    if (!data || size <= 0)
        return false;
    if (lengthSize > 0)
        ForEachPrefixedNal(data, size, lengthSize, look);
    else
        ForEachAnnexBNal(data, size, look);
    return idr;
}

int FreeParameterSetId(const TParameterSetIds& ids) {
    for (int id = 0; id < kMaxIds; ++id)
        if (!ids.Sps.count(id) && !ids.Pps.count(id))
            return id;
    return -1;
}

TBytes MergeAvcC(const uint8_t* avcc, int avccSize, const uint8_t* annexB, int annexBSize) {
    std::vector<TBytes> sps, pps;
    auto sort = [&](const uint8_t* nal, int size) {
        const int type = nal[0] & 0x1f;
        if (type == kSpsType)
            sps.emplace_back(nal, nal + size);
        else if (type == kPpsType)
            pps.emplace_back(nal, nal + size);
    };
    const int tail = ForEachAvcCSet(avcc, avccSize, sort);
    const size_t ownSps = sps.size();
    ForEachAnnexBNal(annexB, annexBSize, [&](const uint8_t* nal, int size) {
        if (size > 0)
            sort(nal, size);
    });
    if (tail < 0 || sps.size() == ownSps || sps.size() > 31 || pps.size() > 255)
        return {};
    TBytes out(avcc, avcc + 5);
    out.push_back(static_cast<uint8_t>(0xe0 | sps.size()));
    for (const TBytes& set : sps)
        AppendSet(out, set.data(), static_cast<int>(set.size()));
    out.push_back(static_cast<uint8_t>(pps.size()));
    for (const TBytes& set : pps)
        AppendSet(out, set.data(), static_cast<int>(set.size()));
    out.insert(out.end(), avcc + tail, avcc + avccSize); // the chroma format extension of High profiles
    return out;
}

TBytes LengthPrefixed(const uint8_t* annexB, int size, int lengthSize) {
    TBytes out;
    ForEachAnnexBNal(annexB, size, [&](const uint8_t* nal, int nalSize) {
        for (int k = lengthSize - 1; k >= 0; --k)
            out.push_back(static_cast<uint8_t>((nalSize >> (8 * k)) & 0xff));
        out.insert(out.end(), nal, nal + nalSize);
    });
    return out;
}

} // namespace ff
