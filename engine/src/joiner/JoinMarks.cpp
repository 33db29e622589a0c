#include "JoinMarks.h"

namespace ff {

int MarkJoin(const std::vector<TJoinFacts>& facts, AVFormatContext& format, AVStream* sound) {
    if (facts.empty())
        return 0;
    int ret = 0;
    for (const auto& [key, value] : facts.front().Tags)
        if ((ret = av_dict_set(&format.metadata, key.c_str(), value.c_str(), 0)) < 0)
            return ret;
    if (sound && !facts.front().SoundLanguage.empty() &&
        (ret = av_dict_set(&sound->metadata, "language", facts.front().SoundLanguage.c_str(), 0)) < 0)
        return ret;
    return 0;
}

} // namespace ff
