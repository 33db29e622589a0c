/*
 * Moves the parameter sets of a re-encoded HEVC run to number 15, so that they can stand beside
 * the source's own in one stream or one hvcC. The source's ids are collected first, and the run
 * can be renumbered only if 15 is free among them. Each NAL unit is then unescaped, has its id
 * fields rewritten at bit level and is escaped again, after which its sets can be merged into the
 * source's record. Input that does not have the expected form gives an empty result, not a partial
 * one.
 */
#include "HevcParameterSets.h"

#include <algorithm>

namespace ff {
namespace {

constexpr int kBlaFirst = 16; // BLA_W_LP, the first key frame type
constexpr int kIdrLast = 20;  // IDR_N_LP
constexpr int kCraType = 21;  // the last key frame type in use
constexpr int kVpsType = 32;
constexpr int kSpsType = 33;
constexpr int kPpsType = 34;
constexpr int kAudType = 35;
constexpr int kEosType = 36;
constexpr int kHeaderBits = 16;
// The SPS id follows the VPS id, sub-layer count, nesting flag and a profile, tier and level of
// 96 bits when there is one sub-layer.
constexpr int kSpsIdBit = kHeaderBits + 4 + 3 + 1 + 96;
constexpr int kSubLayerProfileBits = 88;
constexpr int kSubLayerLevelBits = 8;
constexpr int kRunId = 15;
constexpr int kHvcCArrays = 22;

int NalType(const uint8_t* nal) {
    return (nal[0] >> 1) & 0x3f;
}

// Types 10 to 15 are reserved and those from 22 up are not slices in use, so neither has a PPS id
// to rewrite.
bool IsSlice(int type) {
    return type <= 9 || (type >= kBlaFirst && type <= kCraType);
}

int SubLayersMinus1(const TBytes& payload) {
    return payload.size() > 2 ? (payload[2] >> 1) & 7 : -1;
}

void CollectFromNal(const uint8_t* nal, int size, TParameterSetIds& ids) {
    if (size < 3)
        return;
    const int type = NalType(nal);
    // The reader starts at the NAL header, so that bit positions match constants such as
    // kSpsIdBit, which count from there.
    TBitReader bits(nal, size);
    bits.Skip(kHeaderBits);
    if (type == kVpsType) {
        ids.Vps.insert(bits.Bits(4));
    } else if (type == kSpsType) {
        bits.Skip(4);
        const int subLayers = bits.Bits(3);
        // Seven bits after the header are already read, so this skips 120 - 16 - 7 = 97: the
        // nesting flag and the 96 bits of profile, tier and level.
        bits.Skip(kSpsIdBit - kHeaderBits - 7);
        // Each further sub-layer may bring a profile and a level of its own, flagged up front in
        // pairs padded to eight.
        std::vector<int> present;
        for (int i = 0; i < subLayers; ++i)
            present.push_back(bits.Bits(2));
        // With two further sub-layers, 4 flag bits are read and 12 skipped, 16 in all. With none,
        // the padding is absent as well.
        if (subLayers > 0)
            bits.Skip(2 * (8 - subLayers));
        for (const int flags : present)
            bits.Skip(((flags >> 1) & 1) * kSubLayerProfileBits + (flags & 1) * kSubLayerLevelBits);
        if (const int id = bits.UnsignedGolomb(); subLayers >= 0 && id >= 0)
            ids.Sps.insert(id);
    } else if (type == kPpsType) {
        if (const int id = bits.UnsignedGolomb(); id >= 0)
            ids.Pps.insert(id);
    }
}

// Kind is kept as read, so that a merged record repeats the source's completeness flag. The NAL
// type is its low six bits.
struct THvcCArray {
    uint8_t Kind; // completeness flag and NAL type
    std::vector<TBytes> Nals;
};

// An hvcC's arrays; false when the record is malformed.
bool ReadHvcCArrays(const uint8_t* data, int size, std::vector<THvcCArray>& arrays) {
    if (!data || size <= kHvcCArrays || data[0] != 1)
        return false;
    int i = kHvcCArrays + 1;
    for (int array = 0; array < data[kHvcCArrays]; ++array) {
        // Each array opens with three bytes, its kind and a 16-bit count of NAL units, which must
        // fit before they are read.
        if (i + 3 > size)
            return false;
        THvcCArray& read = arrays.emplace_back(THvcCArray{data[i], {}});
        i = ForEachListedNal(
            data, size, i + 3, (data[i + 1] << 8) | data[i + 2],
            [&read](const uint8_t* nal, int length) { read.Nals.emplace_back(nal, nal + length); });
        if (i < 0)
            return false;
    }
    return true;
}

int BitAt(const TBytes& bytes, int bit) {
    return (bytes[bit / 8] >> (7 - bit % 8)) & 1;
}

// Replaces the Exp-Golomb 0 at `bit` by the 9-bit code of kRunId: all after it moves by one
// byte, so slice data and trailing bits stay aligned as they were.
bool RenumberGolomb(TBytes& payload, int bit) {
    // Exp-Golomb codes 0 as a single 1 bit. A 0 bit here starts some larger number, which this
    // replacement cannot handle.
    if (bit / 8 >= static_cast<int>(payload.size()) || !BitAt(payload, bit))
        return false;
    const int byte = bit / 8;
    TBytes out(payload.begin(), payload.begin() + byte);
    int pending = 0;
    int count = 0;
    auto put = [&](int b) {
        pending = (pending << 1) | b;
        if (++count == 8) {
            out.push_back(static_cast<uint8_t>(pending));
            pending = count = 0;
        }
    };
    for (int k = byte * 8; k < bit; ++k)
        put(BitAt(payload, k));
    // The code for 15 is 16 written in nine bits, 000010000: four zeros, then the five bits of 16.
    for (int k = 8; k >= 0; --k)
        put(((kRunId + 1) >> k) & 1);
    // The bits kept before and after the old code number seven, and with the nine new ones they
    // make 16. So exactly two bytes are written, none is left pending, and the bytes that follow
    // can be copied whole.
    for (int k = bit + 1; k < (byte + 1) * 8; ++k)
        put(BitAt(payload, k));
    out.insert(out.end(), payload.begin() + byte + 1, payload.end());
    payload = std::move(out);
    return true;
}

// One NAL unit renumbered in place of libx265's zeros; false when it is not of that form.
bool Renumber(TBytes& payload) {
    if (payload.size() < 3)
        return false;
    const int type = NalType(payload.data());
    if (type == kVpsType || type == kSpsType) {
        // In both a VPS and an SPS the VPS id is the top four bits of the first byte after the
        // header, so one fixed-width edit serves both and shifts nothing.
        if ((payload[2] >> 4) != 0)
            return false;
        payload[2] = static_cast<uint8_t>((payload[2] & 0x0f) | (kRunId << 4));
        // An SPS also has its own id, found at the fixed bit 120 only when there is one sub-layer.
        // More sub-layers would put it further on, so they are refused.
        return type == kVpsType || (SubLayersMinus1(payload) == 0 && RenumberGolomb(payload, kSpsIdBit));
    }
    // The first edit turns one bit into nine, so the SPS id that stood at bit 17 is now at bit 25.
    // The two edits must run in this order.
    if (type == kPpsType) // its own number, then its SPS's
        return RenumberGolomb(payload, kHeaderBits) && RenumberGolomb(payload, kHeaderBits + 9);
    // The PPS id is at bit 18 for types from 16 up and at bit 17 for the others.
    if (IsSlice(type)) // after the first-slice flag and, on key frames, the no-output flag
        return RenumberGolomb(payload, kHeaderBits + (type >= kBlaFirst ? 2 : 1));
    return true;
}

void AppendNal(TBytes& out, const TBytes& nal, int lengthBytes) {
    for (int k = lengthBytes - 1; k >= 0; --k)
        out.push_back(static_cast<uint8_t>((nal.size() >> (8 * k)) & 0xff));
    out.insert(out.end(), nal.begin(), nal.end());
}

} // namespace

int HvcCLengthSize(const uint8_t* data, int size) {
    if (!data || size <= kHvcCArrays || data[0] != 1)
        return 0;
    const int lengthSize = (data[21] & 3) + 1;
    return lengthSize == 3 ? 0 : lengthSize;
}

void CollectHevcParameterSetIds(const uint8_t* data, int size, int lengthSize, TParameterSetIds& ids) {
    const auto collect = [&ids](const uint8_t* nal, int nalSize) { CollectFromNal(nal, nalSize, ids); };
    std::vector<THvcCArray> arrays;
    // When this is not a well-formed record, the data is walked as NAL units instead, so one
    // function serves headers and packets.
    if (lengthSize <= 0 && ReadHvcCArrays(data, size, arrays)) {
        for (const THvcCArray& array : arrays)
            for (const TBytes& nal : array.Nals)
                collect(nal.data(), static_cast<int>(nal.size()));
    } else {
        ForEachNal(data, size, lengthSize, collect);
    }
}

bool StartsHevcSequence(const uint8_t* data, int size, int lengthSize) {
    bool fresh = false;
    ForEachNal(data, size, lengthSize, [&fresh](const uint8_t* nal, int) {
        const int type = NalType(nal);
        // CRA is left out on purpose: pictures decoded after it but shown before it may refer to
        // pictures ahead of it, so it does not start afresh.
        fresh = fresh || (type >= kBlaFirst && type <= kIdrLast);
    });
    return fresh;
}

bool HoldsHevcCraPicture(const uint8_t* data, int size, int lengthSize) {
    bool cra = false;
    ForEachNal(data, size, lengthSize,
               [&cra](const uint8_t* nal, int) { cra = cra || NalType(nal) == kCraType; });
    return cra;
}

TBytes HevcEndOfSequence(int lengthSize) {
    // An end of sequence unit is a bare two-byte header, 48 01. With a 4-byte length field it
    // becomes 00 00 00 02 48 01.
    const TBytes nal = {kEosType << 1, 1};
    if (lengthSize <= 0)
        return {0, 0, 1, nal[0], nal[1]};
    TBytes out;
    AppendNal(out, nal, lengthSize);
    return out;
}

int FreeHevcParameterSetId(const TParameterSetIds& ids) {
    // One number has to be free in all three kinds, because renumbering writes 15 to VPS, SPS and
    // PPS alike.
    return ids.Vps.count(kRunId) || ids.Sps.count(kRunId) || ids.Pps.count(kRunId) ? -1 : kRunId;
}

TBytes WithHevcParameterSetId(const uint8_t* annexB, int size, int id) {
    if (id != kRunId)
        return {};
    TBytes out;
    bool fits = true;
    ForEachAnnexBNal(annexB, size, [&](const uint8_t* nal, int nalSize) {
        // Moving bits can create or break up the byte patterns that need escaping, so the edit is
        // done on the unescaped payload and the escapes are worked out anew.
        TBytes payload = Unescaped(nal, nalSize);
        fits = fits && Renumber(payload);
        out.insert(out.end(), {0, 0, 0, 1});
        TBytes escaped = Escaped(payload);
        if (!escaped.empty() && escaped.back() == 0) // a NAL unit never ends on a zero byte
            escaped.push_back(3);
        out.insert(out.end(), escaped.begin(), escaped.end());
    });
    return fits ? out : TBytes{};
}

TBytes WithHevcDelimiter(const TBytes& annexB) {
    TBytes out = {0, 0, 1, kAudType << 1, 1, 0x50}; // any slice type, then the stop bit
    out.insert(out.end(), annexB.begin(), annexB.end());
    return out;
}

TBytes MergeHvcC(const uint8_t* hvcc, int hvccSize, const uint8_t* annexB, int annexBSize) {
    std::vector<THvcCArray> arrays;
    if (!ReadHvcCArrays(hvcc, hvccSize, arrays))
        return {};
    TParameterSetIds listed;
    // Only the source's ids are gathered here, before anything is added, so a new set is checked
    // against the source and not against other new ones.
    CollectHevcParameterSetIds(hvcc, hvccSize, 0, listed);
    bool clash = false;
    ForEachAnnexBNal(annexB, annexBSize, [&](const uint8_t* nal, int size) {
        const int type = NalType(nal);
        if (type != kVpsType && type != kSpsType && type != kPpsType)
            return;
        TBytes set(nal, nal + size);
        auto array = std::find_if(arrays.begin(), arrays.end(),
                                  [&](const THvcCArray& a) { return (a.Kind & 0x3f) == type; });
        if (array == arrays.end()) {
            // The top bit marks the array as complete; a new VPS array gets 0xa0.
            arrays.push_back({static_cast<uint8_t>((1 << 7) | type), {}});
            // Adding to the vector may move its elements, so the iterator is taken again.
            array = arrays.end() - 1;
        }
        // A set already listed byte for byte is skipped before the clash test, so a repeat neither
        // fails the merge nor is stored twice.
        if (std::find(array->Nals.begin(), array->Nals.end(), set) != array->Nals.end())
            return;
        TParameterSetIds own;
        CollectFromNal(nal, size, own);
        const auto& taken = type == kVpsType ? listed.Vps : type == kSpsType ? listed.Sps : listed.Pps;
        const auto& mine = type == kVpsType ? own.Vps : type == kSpsType ? own.Sps : own.Pps;
        // A set whose id cannot be read counts as a clash, since it cannot be shown to be free.
        clash = clash || mine.empty() || taken.count(*mine.begin());
        array->Nals.push_back(std::move(set));
    });
    if (clash || arrays.size() > 255)
        return {};
    // The first 22 bytes are kept as they are, including the length field size that the copied
    // packets rely on. Only the array count and the arrays are written anew.
    TBytes out(hvcc, hvcc + kHvcCArrays);
    out.push_back(static_cast<uint8_t>(arrays.size()));
    for (const THvcCArray& array : arrays) {
        if (array.Nals.size() > 0xffff)
            return {};
        out.push_back(array.Kind);
        out.push_back(static_cast<uint8_t>(array.Nals.size() >> 8));
        out.push_back(static_cast<uint8_t>(array.Nals.size() & 0xff));
        for (const TBytes& nal : array.Nals)
            AppendNal(out, nal, 2);
    }
    return out;
}

} // namespace ff
