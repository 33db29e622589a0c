// Everything a join is made of, as plain values: the files in their order and the desired shape
// of the result. A reader of the join is rebuilt from this record alone, in this process or in
// another one.
#pragma once

#include <string>
#include <vector>

namespace ff {

struct TJoinFile {
    std::string FileName;
    std::string ForcedFormat; // empty: probed
};

struct TJoinRecord {
    std::vector<TJoinFile> Files;
    int DesireVideoWidth = 0; // 0: the first video file's shown size
    int DesireVideoHeight = 0;
    std::string PadColor = "black";
    bool KeepAspect = true;
    int DesireAudioChannels = 0;   // 0: the first sound file's
    int DesireAudioSampleRate = 0; // 0: the first sound file's
    bool DisableAudio = false;
    bool DisableVideo = false;
};

// The name of the input format that reads a joiner ("-f ffjoin").
inline constexpr const char* kJoinFormatName = "ffjoin";

} // namespace ff
