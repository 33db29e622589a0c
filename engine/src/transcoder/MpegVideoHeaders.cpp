/*
 * Finds, reads and edits the headers of MPEG-2 and MPEG-4 Part 2 streams by walking from one start
 * code to the next. NextStartCode returns the offset of the value byte after 00 00 01, so a unit's
 * prefix begins three bytes before that offset and its payload one byte after it. MPEG-2 fields
 * sit at fixed places and are masked out of bytes, while a VOL has optional fields and is read bit
 * by bit. WithReordering passes the same leading VOL fields as ReadMpeg4Vol, so the two must stay
 * in step.
 */
#include "MpegVideoHeaders.h"

namespace ff {
namespace {

// The same value can mean different things in the two codecs: 0xB3 is a sequence header in MPEG-2
// and a group in MPEG-4. The codec must be known before a code is compared.
constexpr int kMpeg2SequenceHeader = 0xB3;
constexpr int kMpeg2Extension = 0xB5;
constexpr int kMpeg2Group = 0xB8;
constexpr int kMpeg2Picture = 0x00;
constexpr int kMpeg2PictureCoding = 8; // the extension's identifier
constexpr int kMpeg2FramePicture = 3;  // picture_structure
constexpr int kMpeg4VisualObjectSequence = 0xB0;
constexpr int kMpeg4VisualObject = 0xB5;
constexpr int kMpeg4Group = 0xB3;
constexpr int kMpeg4Picture = 0xB6;

bool IsMpeg4Vol(int code) {
    return code >= 0x20 && code <= 0x2F;
}

// Offset of the next start code's value byte at or after `from`, or -1.
int NextStartCode(const uint8_t* data, int size, int from) {
    // A prefix whose value byte is cut off is not found. Passing the last result as `from` goes on
    // to the next code, as the search then starts at that value byte.
    for (int i = from; i + 3 < size; ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)
            return i + 3;
    return -1;
}

// Skips a quantiser matrix of a VOL: up to 64 values, a zero ending it early.
void SkipQuantMatrix(TBitReader& bits) {
    // A negative result from the reader ends the matrix as well as a zero.
    for (int k = 0; k < 64; ++k)
        if (bits.Bits(8) <= 0)
            return;
}

int VolStart(const uint8_t* data, int size) {
    int at = NextStartCode(data, size, 0);
    while (at >= 0 && !IsMpeg4Vol(data[at]))
        at = NextStartCode(data, size, at);
    return at;
}

// Bits count from the most significant: bit 10 is in byte 1, shifted down by 5.
int BitAt(const uint8_t* bytes, int bit) {
    return (bytes[bit / 8] >> (7 - bit % 8)) & 1;
}

} // namespace

bool IsMpegVideo(AVCodecID codec) {
    return codec == AV_CODEC_ID_MPEG2VIDEO || codec == AV_CODEC_ID_MPEG4;
}

TBytes LeadingSequenceHeader(AVCodecID codec, const uint8_t* data, int size) {
    const bool mpeg2 = codec == AV_CODEC_ID_MPEG2VIDEO;
    // Offset of the first opening unit's prefix, -1 until one is found.
    int begin = -1;
    bool vol = false;
    for (int at = NextStartCode(data, size, 0); at >= 0; at = NextStartCode(data, size, at)) {
        const int code = data[at];
        const bool opens = mpeg2 ? code == kMpeg2SequenceHeader
                                 : code == kMpeg4VisualObjectSequence || code == kMpeg4VisualObject ||
                                       code <= 0x1F || IsMpeg4Vol(code);
        const bool closes = mpeg2 ? code == kMpeg2Group || code == kMpeg2Picture
                                  : code == kMpeg4Group || code == kMpeg4Picture;
        // A group or picture ends the search, so a header that comes after one is not taken. The
        // `- 3` leaves out the closing unit's own prefix.
        if (closes) {
            if (begin >= 0 && (mpeg2 || vol))
                return TBytes(data + begin, data + at - 3);
            return {};
        }
        if (opens && begin < 0)
            begin = at - 3;
        // An MPEG-4 header counts only with a VOL in it; a visual object sequence alone gives an
        // empty result.
        vol = vol || (!mpeg2 && IsMpeg4Vol(code));
    }
    // No group or picture followed, as in a codec header, so everything to the end belongs to it.
    return begin >= 0 && (mpeg2 || vol) ? TBytes(data + begin, data + size) : TBytes{};
}

int Mpeg4PictureCount(const uint8_t* data, int size) {
    int count = 0;
    for (int at = NextStartCode(data, size, 0); at >= 0; at = NextStartCode(data, size, at))
        count += data[at] == kMpeg4Picture;
    return count;
}

bool Mpeg2Interlaced(const uint8_t* data, int size) {
    // The top four bits after the value byte tell the kinds of extension apart; 1 is the sequence
    // extension. The first one found decides.
    for (int at = NextStartCode(data, size, 0); at >= 0; at = NextStartCode(data, size, at))
        if (data[at] == kMpeg2Extension && at + 2 < size && (data[at + 1] >> 4) == 1)
            return !(data[at + 2] & 0x08); // progressive_sequence
    return false;
}

TMpeg2Pictures ReadMpeg2Pictures(const uint8_t* data, int size) {
    TMpeg2Pictures pictures;
    for (int at = NextStartCode(data, size, 0); at >= 0; at = NextStartCode(data, size, at))
        if (data[at] == kMpeg2Extension && at + 4 < size && (data[at + 1] >> 4) == kMpeg2PictureCoding) {
            // The flags add up over the packet, so one field picture or one repeated field among
            // several pictures is enough.
            pictures.Fields = pictures.Fields || (data[at + 3] & 0x03) != kMpeg2FramePicture;
            pictures.RepeatsFields = pictures.RepeatsFields || (data[at + 4] & 0x02); // repeat_first_field
        }
    return pictures;
}

TMpeg4Vol ReadMpeg4Vol(const uint8_t* data, int size) {
    TMpeg4Vol vol;
    const int at = VolStart(data, size);
    // This and the other early returns leave Read false, so the fields after the one that stopped
    // the reading keep their defaults.
    if (at < 0)
        return vol;
    TBitReader bits(TBytes(data + at + 1, data + size));
    bits.Skip(1 + 8); // random_accessible_vol, video_object_type_indication
    // Stays 1 when the VOL names no version. It decides below how wide the sprite field is and
    // whether there is a quarter-sample bit.
    int verid = 1;
    if (bits.Bit() == 1) {
        verid = bits.Bits(4);
        bits.Skip(3);
    }
    if (bits.Bits(4) == 15) // extended pixel aspect
        bits.Skip(16);
    if (bits.Bit() == 1) { // vol_control_parameters
        bits.Skip(3);
        if (bits.Bit() == 1) // vbv_parameters
            bits.Skip(79);
    }
    const int shape = bits.Bits(2);
    vol.Rectangular = shape == 0;
    if (!vol.Rectangular)
        return vol;
    bits.Skip(1);
    vol.TimeResolution = bits.Bits(16);
    bits.Skip(1);
    if (vol.TimeResolution <= 0)
        return vol;
    if (bits.Bit() == 1) { // fixed_vop_rate
        // The fixed increment takes as many bits as values below the resolution need, at least
        // one: 25 gives 5 bits, 30000 gives 15.
        int length = 1;
        while ((1 << length) < vol.TimeResolution)
            ++length;
        bits.Skip(length);
    }
    bits.Skip(1 + 13 + 1 + 13 + 1); // width and height between markers
    vol.Interlaced = bits.Bit() == 1;
    bits.Skip(1); // obmc_disable
    vol.Sprites = bits.Bits(verid == 1 ? 1 : 2) != 0;
    if (vol.Sprites)
        return vol;
    vol.NotEightBit = bits.Bit() == 1;
    if (vol.NotEightBit)
        return vol;
    vol.MpegQuant = bits.Bit() == 1;
    if (vol.MpegQuant) {
        if (bits.Bit() == 1)
            SkipQuantMatrix(bits);
        if (bits.Bit() == 1)
            SkipQuantMatrix(bits);
    }
    // Version 1 has no such bit and counts as 0. For the others a negative result means the bit
    // could not be read, and Read stays false.
    const int quarter = verid == 1 ? 0 : bits.Bit();
    vol.QuarterSample = quarter == 1;
    vol.Read = quarter >= 0;
    return vol;
}

TBytes WithReordering(AVCodecID codec, const uint8_t* data, int size) {
    if (codec == AV_CODEC_ID_MPEG2VIDEO) {
        TBytes out(data, data + size);
        for (int at = NextStartCode(data, size, 0); at >= 0; at = NextStartCode(data, size, at))
            if (data[at] == kMpeg2Extension && at + 6 < size && (data[at + 1] >> 4) == 1)
                out[at + 6] &= 0x7F; // low_delay, the 41st bit of the sequence extension
        return out;
    }
    const int at = VolStart(data, size);
    if (at < 0)
        return TBytes(data, data + size);
    const int begin = at + 1;
    const int next = NextStartCode(data, size, begin);
    // The VOL ends where the next unit's prefix begins, or with the buffer.
    const int end = next < 0 ? size : next - 3;
    const uint8_t* vol = data + begin;
    const int length = end - begin;
    // The VOL's bits end with a zero and ones up to the byte's end.
    int payloadBits = length * 8;
    // A last byte of 1010 0111 loses its three ones here and the zero at the decrement below,
    // leaving 1010 as payload.
    while (payloadBits > 0 && BitAt(vol, payloadBits - 1) == 1)
        --payloadBits;
    // Nothing but ones, or no bytes at all: there is no closing zero to find, so the data goes
    // back unchanged.
    if (payloadBits <= 0)
        return TBytes(data, data + size);
    --payloadBits;
    TBitReader reader(TBytes(vol, vol + length));
    reader.Skip(1 + 8);
    if (reader.Bit() == 1)
        reader.Skip(7);
    if (reader.Bits(4) == 15)
        reader.Skip(16);
    const int control = reader.Position(); // vol_control_parameters
    // The flag and the three bits after it must lie within the payload, as they are read without
    // further checks.
    if (control + 4 > payloadBits)
        return TBytes(data, data + size);
    std::vector<int> bits;
    for (int k = 0; k < control; ++k)
        bits.push_back(BitAt(vol, k));
    int rest = control + 1;
    if (BitAt(vol, control) == 1) {
        // Keeps the two chroma bits and puts 0 in place of low_delay; copying goes on right after
        // these four bits.
        bits.insert(bits.end(), {1, BitAt(vol, control + 1), BitAt(vol, control + 2), 0});
        rest = control + 4;
    } else {
        // Five bits replace the single 0 flag, so what follows moves by four bits and the VOL has
        // to be packed anew.
        bits.insert(bits.end(), {1, 0, 1, 0, 0}); // 4:2:0, no VBV parameters
    }
    for (int k = rest; k < payloadBits; ++k)
        bits.push_back(BitAt(vol, k));
    // The old ending was cut off, so a new one is made: 21 bits get a zero and two ones. A payload
    // that already fills its last byte gets a whole byte, 0111 1111.
    bits.push_back(0);
    while (bits.size() % 8 != 0)
        bits.push_back(1);
    // Everything up to and including the VOL's value byte is kept as it was.
    TBytes out(data, data + begin);
    for (size_t k = 0; k < bits.size(); k += 8) {
        int byte = 0;
        for (size_t b = 0; b < 8; ++b)
            byte = (byte << 1) | bits[k + b];
        out.push_back(static_cast<uint8_t>(byte));
    }
    // The units after the VOL follow unchanged, beginning with their start code.
    out.insert(out.end(), data + end, data + size);
    return out;
}

} // namespace ff
