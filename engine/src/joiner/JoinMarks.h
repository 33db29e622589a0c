// What a joined file carries besides its pictures and sound: the first file's tags and sound
// language; and what it leaves out of its files.
#pragma once

#include "JoinFacts.h"

#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace ff {

// One line naming what the join leaves out of its files; empty when it carries all of them.
std::string JoinLeftOutText(const TJoinRecord& record, const std::vector<TJoinFacts>& facts);

// Marks the join's description `format` (its sound stream, if any, is `sound`). 0 or an AVERROR.
int MarkJoin(const std::vector<TJoinFacts>& facts, AVFormatContext& format, AVStream* sound);

} // namespace ff
