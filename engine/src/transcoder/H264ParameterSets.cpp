/*
 * Reads parameter set ids and IDR slices out of H.264 data, and builds the codec header and
 * packets that let re-encoded pictures sit beside copied ones. The same NAL walk serves three
 * layouts: an avcC record, start codes and length prefixes. Ids in use are collected first, so
 * that a free one can be picked before encoding, and the new sets are then merged into the
 * source's record. Nothing is kept between calls.
 */
#include "H264ParameterSets.h"

namespace ff {
namespace {

constexpr int kIdrType = 5;
constexpr int kSpsType = 7;
constexpr int kPpsType = 8;
constexpr int kMaxIds = 32;

// The avcC's sets in order: `visit` gets each SPS, then each PPS. Returns the offset after the
// last PPS, or -1 when the record is malformed.
int ForEachAvcCSet(const uint8_t* data, int size, const TNalVisitor& visit) {
    if (!IsAvcC(data, size) || size < 7)
        return -1;
    const int i = ForEachListedNal(data, size, 6, data[5] & 0x1f, visit);
    // The PPS count is the byte right after the last SPS, so a record that ends there has no count
    // to read and is malformed.
    if (i < 0 || i >= size)
        return -1;
    return ForEachListedNal(data, size, i + 1, data[i], visit);
}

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
        // A PPS opens with its own id, so nothing is skipped. PPS ids run to 255, SPS ids only to
        // 31.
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
    // The field stores the size less one: 0, 1 and 3 mean 1, 2 and 4 bytes. A stored 2 would mean
    // 3 bytes, which the format does not allow.
    return lengthSize == 3 ? 0 : lengthSize;
}

void CollectParameterSetIds(const uint8_t* data, int size, int lengthSize, TParameterSetIds& ids) {
    const auto collect = [&ids](const uint8_t* nal, int nalSize) { CollectFromNal(nal, nalSize, ids); };
    // An avcC record begins with the byte 1 and a start code with 0, so the first byte tells them
    // apart. A positive lengthSize marks a packet, which is not tested as a record.
    if (lengthSize <= 0 && IsAvcC(data, size))
        ForEachAvcCSet(data, size, collect);
    else
        ForEachNal(data, size, lengthSize, collect);
}

bool HasIdrPicture(const uint8_t* data, int size, int lengthSize) {
    bool idr = false;
    const auto look = [&idr](const uint8_t* nal, int) { idr = idr || (nal[0] & 0x1f) == kIdrType; };
    ForEachNal(data, size, lengthSize, look);
    return idr;
}

int FreeParameterSetId(const TParameterSetIds& ids) {
    // With SPS 0 and PPS 0 and 1 in use the answer is 2, as the number must be free in both sets.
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
    // The record counts SPS in five bits and PPS in eight, hence 31 and 255. A buffer that adds no
    // SPS is refused too.
    if (tail < 0 || sps.size() == ownSps || sps.size() > 31 || pps.size() > 255)
        return {};
    TBytes out(avcc, avcc + 5);
    // The top three bits are reserved and set to one, so two SPS give 0xe2.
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
        // The length is written high byte first: 300 bytes with a 4-byte field give 00 00 01 2c.
        for (int k = lengthSize - 1; k >= 0; --k)
            out.push_back(static_cast<uint8_t>((nalSize >> (8 * k)) & 0xff));
        out.insert(out.end(), nal, nal + nalSize);
    });
    return out;
}

} // namespace ff
