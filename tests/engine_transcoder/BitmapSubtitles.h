// Picture subtitles for fixtures: the ffmpeg command turns picture subtitles into other picture
// subtitles but cannot draw any from text, so the first ones are encoded here.
#pragma once

#include <string>

namespace transcoder_test {

// A Matroska file holding only DVD subtitles for a 320x240 picture, one white bar shown for
// 0.6 s from 0.5 s into every second of `seconds`. Made once, cached with the other fixtures.
std::string DvdSubtitleTrack(int seconds);

} // namespace transcoder_test
