// Whether a packet starts a picture that decodes on its own: the one test every key-frame scan
// (the reader's seeks, a task's start point) uses.
#pragma once

#include "FFPtr.h"

namespace ff {

// MPEG-1/2 video in program streams comes with every packet marked as a key frame: for those the
// picture coding type after the picture start code decides; for the rest, the key flag.
bool IsKeyPicture(const AVStream& stream, const AVPacket& packet);

} // namespace ff
