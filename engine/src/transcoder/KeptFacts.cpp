/*
 * Copies metadata from an opened input into an output being built: tag dictionaries, stream
 * dispositions and chapters. The copying functions return a libav error code, negative on failure,
 * and stop at the first failure with what was already added left in place. Chapter times are
 * converted from each chapter's own time base to microseconds, clipped to the window and shifted
 * so that its start becomes 0. Copied chapters and those made for source parts both go through
 * AddChapter, which appends to the output's array.
 */
#include "KeptFacts.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ff {
namespace {

int KeepTags(const AVDictionary* from, AVDictionary** to) {
    const int ret = av_dict_copy(to, from, 0);
    if (ret < 0)
        return ret;
    // A null value deletes the key.
    return av_dict_set(to, "encoder", nullptr, 0);
}

// QuickTime names a language by an old Macintosh code, which has some languages only under their
// other ISO 639-2 code (ger, not deu; ron, not rum): the muxer would write the rest as undetermined.
const char* QuickTimeLanguage(const char* code) {
    // Each pair is the code found, then the code written. The last four run the other way round:
    // "fre" becomes "fra".
    static constexpr std::pair<const char*, const char*> kMacintoshCode[] = {
        {"deu", "ger"}, {"nld", "dut"}, {"ell", "gre"}, {"isl", "ice"}, {"zho", "chi"},
        {"sqi", "alb"}, {"mkd", "mac"}, {"hye", "arm"}, {"kat", "geo"}, {"bod", "tib"},
        {"mya", "bur"}, {"msa", "may"}, {"cym", "wel"}, {"eus", "baq"}, {"fas", "per"},
        {"rum", "ron"}, {"cze", "ces"}, {"slo", "slk"}, {"fre", "fra"}};
    for (const auto& [other, macintosh] : kMacintoshCode)
        if (std::strcmp(code, other) == 0)
            return macintosh;
    // The very same pointer comes back when nothing matches; KeepStreamFacts compares pointers to
    // see that.
    return code;
}

// Times in µs (the libraries keep their own helper private).
int AddChapter(AVFormatContext& format, int64_t id, int64_t start, int64_t end, const AVDictionary* tags) {
    // On failure the old array stays valid and still belongs to `format`.
    auto** grown = static_cast<AVChapter**>(
        av_realloc_array(format.chapters, format.nb_chapters + 1, sizeof *format.chapters));
    if (!grown)
        return AVERROR(ENOMEM);
    // Stored at once, because the old pointer may be gone. The count grows only when the chapter
    // exists, so a failure below leaves just a spare slot.
    format.chapters = grown;
    auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    if (!chapter)
        return AVERROR(ENOMEM);
    // From here the context owns the chapter and frees it, even if copying the tags fails.
    format.chapters[format.nb_chapters++] = chapter;
    chapter->id = id;
    chapter->time_base = AV_TIME_BASE_Q;
    chapter->start = start;
    chapter->end = end;
    return av_dict_copy(&chapter->metadata, tags, 0);
}

// µs on the source clock.
int64_t ChapterStart(const AVChapter& chapter) {
    return av_rescale_q(chapter.start, chapter.time_base, AV_TIME_BASE_Q);
}
int64_t ChapterEnd(const AVChapter& chapter) {
    return av_rescale_q(chapter.end, chapter.time_base, AV_TIME_BASE_Q);
}
// Touching is not overlapping: for a window of 10 s to 20 s, a chapter of 5 s to 10 s is out and
// one of 19 s to 30 s is in.
bool Overlaps(const AVChapter& chapter, const TTimeWindow& window) {
    return ChapterEnd(chapter) > window.Start && ChapterStart(chapter) < window.End;
}

} // namespace

int KeepStreamFacts(const AVStream& input, const AVOutputFormat& container, AVStream& output) {
    output.disposition = input.disposition;
    int ret = KeepTags(input.metadata, &output.metadata);
    const AVDictionaryEntry* language = av_dict_get(output.metadata, "language", nullptr, 0);
    if (ret < 0 || !language || std::strcmp(container.name, "mov") != 0)
        return ret;
    const char* macintosh = QuickTimeLanguage(language->value);
    return macintosh == language->value ? 0 : av_dict_set(&output.metadata, "language", macintosh, 0);
}

int KeepFileTags(const AVFormatContext& input, AVFormatContext& output) {
    return KeepTags(input.metadata, &output.metadata);
}

bool HasChaptersIn(const AVFormatContext& input, const TTimeWindow& window) {
    for (unsigned i = 0; i < input.nb_chapters; ++i)
        if (Overlaps(*input.chapters[i], window))
            return true;
    return false;
}

int KeepChapters(const AVFormatContext& input, const TTimeWindow& window, AVFormatContext& output) {
    for (unsigned i = 0; i < input.nb_chapters; ++i) {
        const AVChapter& chapter = *input.chapters[i];
        if (!Overlaps(chapter, window))
            continue;
        // With a window of 10 s to 20 s, a chapter of 5 s to 12 s becomes 0 s to 2 s.
        const int ret =
            AddChapter(output, chapter.id, std::max(ChapterStart(chapter), window.Start) - window.Start,
                       std::min(ChapterEnd(chapter), window.End) - window.Start, chapter.metadata);
        if (ret < 0)
            return ret;
    }
    return 0;
}

int MarkParts(const std::vector<TSourcePart>& parts, const TTimeWindow& window, int64_t written,
              AVFormatContext& output) {
    for (size_t i = 0; i < parts.size(); ++i) {
        // A window starting at 30 s, parts at 0, 20 and 50 s and 25 s written give: the first part
        // ends at -10 s and is skipped, the second is 0 to 20 s, the third 20 to 25 s.
        const int64_t start = std::max<int64_t>(parts[i].Start - window.Start, 0);
        const int64_t end =
            i + 1 < parts.size() ? std::min(parts[i + 1].Start - window.Start, written) : written;
        if (start >= end)
            continue;
        AVDictionary* tags = nullptr;
        int ret = av_dict_set(&tags, "title", parts[i].Title.c_str(), 0);
        // Ids follow the part's place in the list, so skipped parts leave gaps.
        if (ret >= 0)
            ret = AddChapter(output, static_cast<int64_t>(i) + 1, start, end, tags);
        // AddChapter made its own copy, so the tags are freed on success and failure alike.
        av_dict_free(&tags);
        if (ret < 0)
            return ret;
    }
    return 0;
}

} // namespace ff
