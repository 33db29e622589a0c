// Fixtures of the reader tests and the oracle they are checked against: the ffmpeg and ffprobe
// commands, which run on the same FFmpeg version but share no code path with the reader.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace reader_test {

// One container made from the same 4 s of 320x240 25 fps pictures with a key frame every 25
// pictures (one per second) and a 440 Hz tone.
struct TContainerCase {
    const char* FileName;
    const char* Codecs;     // the ffmpeg arguments that pick the codecs
    const char* FormatName; // the demuxer's short name
};
const std::vector<TContainerCase>& ContainerCases();
inline void PrintTo(const TContainerCase& c, std::ostream* os) {
    *os << c.FileName;
}
std::string ContainerFixture(const TContainerCase& c);

// Raw video streams (no container, no timestamps) of the same pictures.
struct TRawCase {
    const char* FileName;
    const char* Codec;
    const char* FormatName;
};
const std::vector<TRawCase>& RawCases();
inline void PrintTo(const TRawCase& c, std::ostream* os) {
    *os << c.FileName;
}
std::string RawFixture(const TRawCase& c);
inline std::string RawH264Fixture() {
    return RawFixture(RawCases().front());
}
// Sound only, 3 s of AAC in .m4a.
std::string AudioOnlyFixture();

// Files the reader must refuse, made in a fresh folder of their own.
struct TBadFiles {
    std::string Missing;
    std::string Empty;
    std::string TextAsMp4;
    std::string TruncatedMp4; // the first 600 bytes of an mp4 whose header comes first
    // Damaged, yet they may open: the reader must neither crash nor hang on them.
    std::string CutShortMp4; // the first half of that mp4: whole header, half the pictures
    std::string NoiseAsMpg;  // 64 KiB of random bytes
    std::string Folder;
};
TBadFiles MakeBadFiles();

// The facts ffprobe tells of a file. Times in µs, the container's start time subtracted from
// the picture times as the reader does.
struct TProbeFacts {
    int64_t StartTime = 0;
    int64_t Duration = -1;
    int64_t BitRate = 0;
    std::vector<int64_t> VideoFrameTimes; // every picture, in presentation order
    std::vector<int64_t> KeyFrameTimes;
};
TProbeFacts ProbeFacts(const std::string& fileName);

// Picture `frameNumber` (0-based, presentation order) of the default video stream as
// 32-bit B,G,R,A pixels, decoded by the ffmpeg command.
std::vector<uint8_t> OracleFrame(const std::string& fileName, int frameNumber, int width, int height);

// Mean absolute difference of two equally long pixel buffers, alpha bytes left out.
double MeanColourDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

} // namespace reader_test
