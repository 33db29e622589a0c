/*
 * Builds the join's report of what it drops and copies descriptive tags onto its output.
 * JoinLeftOutText pairs facts and files by index and prefixes each entry with the bare file name;
 * MarkJoin looks at the first file alone and stops at the first tag FFmpeg refuses.
 */
#include "JoinMarks.h"

#include <filesystem>

namespace ff {

std::string JoinLeftOutText(const TJoinRecord& record, const std::vector<TJoinFacts>& facts) {
    std::string what;
    for (size_t i = 0; i < facts.size() && i < record.Files.size(); ++i)
        if (!facts[i].LeftOut.empty())
            what += (what.empty() ? "" : "; ") +
                    std::filesystem::path(record.Files[i].FileName).filename().string() + ": " +
                    facts[i].LeftOut;
    if (what.empty())
        return {};
    return "Left out, as a join carries one picture and one sound stream of each file: " + what;
}

int MarkJoin(const std::vector<TJoinFacts>& facts, AVFormatContext& format, AVStream* sound) {
    if (facts.empty())
        return 0;
    int ret = 0;
    // Without flags, av_dict_set replaces a value already stored under the same key.
    for (const auto& [key, value] : facts.front().Tags)
        if ((ret = av_dict_set(&format.metadata, key.c_str(), value.c_str(), 0)) < 0)
            return ret;
    if (sound && !facts.front().SoundLanguage.empty() &&
        (ret = av_dict_set(&sound->metadata, "language", facts.front().SoundLanguage.c_str(), 0)) < 0)
        return ret;
    return 0;
}

} // namespace ff
