// The frame rates an encoder writes as it is opened by the transcoder. An encoder's list of
// supported rates may hold more than it accepts at the default strictness (MPEG-1 lists 5, 10,
// 12 and 15 fps, which it refuses unless unofficial rates are allowed), so each listed rate is
// tried by opening the encoder on a tiny picture. Thread-safe; opens nothing but encoders.
#pragma once

#include "FFEngine.h"

#include <string>
#include <vector>

namespace ff {

// Empty when the encoder is unknown or lists no rates (it takes any).
std::vector<TFrameRate> EncoderFrameRates(const std::string& encoderName);

} // namespace ff
