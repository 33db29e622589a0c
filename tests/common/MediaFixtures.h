// Small media files made on demand with the ffmpeg command (a test-only tool), cached per build
// in bin/fixtures/. Safe when several test programs ask for the same file at once.
#pragma once

#include <string>

// The path of fixture `fileName` (its extension picks the container), made once with
// `ffmpeg -y <ffmpegArgs> <path>`. Example:
//   MediaFixture("gop25_2s.mp4", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=2 "
//                                "-c:v libx264 -g 25 -pix_fmt yuv420p")
// Throws std::runtime_error with ffmpeg's output when it cannot be made.
std::string MediaFixture(const std::string& fileName, const std::string& ffmpegArgs);

// What a shell command prints on its standard output (ffprobe and ffmpeg as oracles).
std::string CommandOutput(const std::string& command);

// A fresh empty folder for one test's outputs, removed by the caller or left for inspection.
std::string TempFolder(const std::string& hint);

// A phone's portrait recording: 1 s stored 320x180 on its side with a display matrix of -90
// degrees, shown 180x320, black with a white bar across the top 40 rows of what is shown.
std::string TurnedPortraitClip();

// PAL widescreen: 1 s of white pictures stored 720x576 with a sample aspect of 64:45, shown 1024x576.
std::string AnamorphicClip();

// A transport stream of 22500 tiny H.264 pictures (90 s at 250 a second) none of which is a key
// frame: the one that began the stream was cut out, so none has a key flag and none decodes.
std::string NoKeyFramesClip();

// A broadcast recording that starts inside a group of pictures: MPEG-TS whose first pictures
// cannot be decoded, its first key picture 1.6 s after its start. 4.6 s of 160x120 pictures
// numbered by their luma (16 + 3 * (n mod 70), n counted from 0.4 s before the start), a key
// picture every 2 s, and a 440 Hz tone in MP2 from the start.
std::string LateKeyPictureTs();
