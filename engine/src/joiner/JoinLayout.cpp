/*
 * Works out the single output shape that the files of a join are fitted to. PlanJoin walks the
 * facts in file order; the first file with pictures settles the video values, the first with sound
 * the audio ones, and a desired size, rate or channel count above 0 overrides the file's. The two
 * may come from different files. The pad colour is checked here too, before a filter chain is
 * built from it.
 */
#include "JoinLayout.h"

#include "PictureLimits.h"

#include <cstdio>

extern "C" {
#include <libavutil/parseutils.h>
}

namespace ff {
namespace {

// Encoders of 4:2:0 pictures take even sizes only.
int EvenSide(int side) {
    // Clearing the lowest bit rounds down: 721 becomes 720. The result is at least 2, which the
    // clamping in FitSize relies on.
    return side < 2 ? 2 : (side > kMaxPictureSide ? kMaxPictureSide : side & ~1);
}

} // namespace

bool ParsePadColor(const std::string& text, std::string& rgba) {
    uint8_t colour[4] = {};
    if (text.empty() || text == "random" || av_parse_color(colour, text.c_str(), -1, nullptr) < 0)
        return false;
    // The colour is written anew as hex digits, so the text given does not reach the filter chain
    // itself: "black" comes out as 0x000000FF.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%02X%02X%02X%02X", colour[0], colour[1], colour[2], colour[3]);
    rgba = hex;
    return true;
}

bool PlanJoin(const TJoinRecord& record, const std::vector<TJoinFacts>& facts, TJoinLayout& layout,
              std::string& error) {
    layout = {};
    if (facts.empty()) {
        error = "The joiner holds no files";
        return false;
    }
    for (const TJoinFacts& file : facts) {
        // A file of unknown length adds 0, so the sum can be too short.
        layout.Duration += file.Duration;
        if (file.HasVideo && !layout.HasVideo && !record.DisableVideo) {
            layout.HasVideo = true;
            layout.Width = EvenSide(record.DesireVideoWidth > 0 ? record.DesireVideoWidth : file.ShownWidth);
            layout.Height =
                EvenSide(record.DesireVideoHeight > 0 ? record.DesireVideoHeight : file.ShownHeight);
            layout.PixelFormat = file.PixelFormat != AV_PIX_FMT_NONE ? file.PixelFormat : AV_PIX_FMT_YUV420P;
            layout.FrameRate = file.FrameRate;
        }
        if (file.HasAudio && !layout.HasAudio && !record.DisableAudio) {
            layout.HasAudio = true;
            layout.SampleRate =
                record.DesireAudioSampleRate > 0 ? record.DesireAudioSampleRate : file.SampleRate;
            layout.Channels = record.DesireAudioChannels > 0 ? record.DesireAudioChannels : file.Channels;
            // Sound is handed out as plain PCM, which is interleaved.
            layout.SampleFormat = av_get_packed_sample_fmt(
                file.SampleFormat != AV_SAMPLE_FMT_NONE ? file.SampleFormat : AV_SAMPLE_FMT_FLT);
        }
    }
    if (!layout.HasVideo && !layout.HasAudio) {
        error = "The joined files offer no video and no sound";
        return false;
    }
    if (!ParsePadColor(record.PadColor, layout.PadColor)) {
        error = "Invalid pad colour \"" + record.PadColor + "\"";
        return false;
    }
    layout.KeepAspect = record.KeepAspect;
    return true;
}

} // namespace ff
