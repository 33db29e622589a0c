#include "JoinMarks.h"

#include "AddChapter.h"

#include <filesystem>

namespace ff {

int MarkJoin(const TJoinRecord& record, const std::vector<TJoinFacts>& facts, AVFormatContext& format,
             AVStream* sound) {
    if (facts.empty())
        return 0;
    int ret = 0;
    for (const auto& [key, value] : facts.front().Tags)
        if ((ret = av_dict_set(&format.metadata, key.c_str(), value.c_str(), 0)) < 0)
            return ret;
    if (sound && !facts.front().SoundLanguage.empty() &&
        (ret = av_dict_set(&sound->metadata, "language", facts.front().SoundLanguage.c_str(), 0)) < 0)
        return ret;
    // Each part starts where the parts before it end, as the join lays them out.
    int64_t start = 0;
    for (size_t i = 0; i < facts.size() && i < record.Files.size(); ++i) {
        const int64_t end = start + facts[i].Duration;
        AVDictionary* tags = nullptr;
        ret = av_dict_set(&tags, "title", std::filesystem::path(record.Files[i].FileName).stem().c_str(), 0);
        if (ret >= 0)
            ret = AddChapter(format, static_cast<int64_t>(i), start, end, tags);
        av_dict_free(&tags);
        if (ret < 0)
            return ret;
        start = end;
    }
    return 0;
}

} // namespace ff
