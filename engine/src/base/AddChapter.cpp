/*
 * Grows the context's chapter array by one slot and appends a zeroed chapter that is then filled
 * in.
 */
#include "AddChapter.h"

namespace ff {

int AddChapter(AVFormatContext& format, int64_t id, int64_t start, int64_t end, const AVDictionary* tags) {
    auto** grown =
        static_cast<AVChapter**>(av_realloc_array(format.chapters, format.nb_chapters + 1, sizeof *format.chapters));
    if (!grown)
        return AVERROR(ENOMEM);
    format.chapters = grown;
    // nb_chapters still holds the old count, so failing here leaves a valid list with one spare
    // slot.
    auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    if (!chapter)
        return AVERROR(ENOMEM);
    format.chapters[format.nb_chapters++] = chapter;
    chapter->id = id;
    chapter->time_base = AV_TIME_BASE_Q;
    chapter->start = start;
    chapter->end = end;
    return av_dict_copy(&chapter->metadata, tags, 0);
}

} // namespace ff
