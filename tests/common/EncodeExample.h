// The re-encoding choices of the worked example the option texts are checked against: H.264 at
// 1200 kbit/s and 25 fps, MP3 at 128 kbit/s, 44100 Hz, stereo; no size of its own.
#pragma once

#include "media/EncodeChoices.h"

inline TEncodeChoices ExampleEncodeChoices() {
    TEncodeChoices c;
    c.VideoEncoder = "libx264";
    c.VideoBitRate = "1200";
    c.FrameRate = "25";
    c.AudioEncoder = "libmp3lame";
    c.AudioBitRate = "128";
    c.SampleRate = "44100";
    c.Channels = "2";
    return c;
}
