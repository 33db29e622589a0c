// The makers of the engine's components, one per component source file.
#pragma once

#include "../FFEngine.h"

namespace ff {

std::unique_ptr<IFFDecoder> MakeDecoder();
std::unique_ptr<IFFEncoder> MakeEncoder(IFFEncoderEvents* events);
std::unique_ptr<IFFPlayer> MakePlayer(IFFPlayerEvents* events);
std::unique_ptr<IFFJoiner> MakeJoiner();
void RegisterJoinInput(); // makes "ffjoin" inputs read joiners

}  // namespace ff
