// What a joined file carries besides its pictures and sound: the first file's tags and sound
// language, and one chapter per joined file, named after it, so that a player can jump between
// the parts.
#pragma once

#include "JoinFacts.h"
#include "JoinRecord.h"

#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace ff {

// Marks the join's description `format` (its sound stream, if any, is `sound`). 0 or an AVERROR.
int MarkJoin(const TJoinRecord& record, const std::vector<TJoinFacts>& facts, AVFormatContext& format,
             AVStream* sound);

} // namespace ff
