// What a joined file carries besides its pictures and sound: the first file's tags and sound
// language.
#pragma once

#include "JoinFacts.h"

#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace ff {

// Marks the join's description `format` (its sound stream, if any, is `sound`). 0 or an AVERROR.
int MarkJoin(const std::vector<TJoinFacts>& facts, AVFormatContext& format, AVStream* sound);

} // namespace ff
