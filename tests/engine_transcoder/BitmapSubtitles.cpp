/*
 * Encodes bitmap subtitles with libavcodec's DVD subtitle encoder and muxes them into Matroska,
 * one packet for each second. DvdSubtitleTrack returns a file already present under the target
 * name; otherwise WriteTrack writes the whole track first and only a finished file gets that name.
 * A failing library call becomes an exception through Check, so a failed run leaves no file under
 * the target name.
 */
#include "BitmapSubtitles.h"

#include "FFPtr.h"

#include <array>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace transcoder_test {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 320, kHeight = 240;
constexpr int64_t kShown = 600; // ms

// Only negative codes throw, so calls that return a size or another non-negative value can pass
// through here too.
void Check(int ret, const char* what) {
    if (ret < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(ret, text, sizeof text);
        throw std::runtime_error(std::string("cannot make the DVD subtitles: ") + what + ": " + text);
    }
}

void WriteTrack(const std::string& path, int seconds) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_DVD_SUBTITLE);
    if (!codec)
        throw std::runtime_error("cannot make the DVD subtitles: no encoder");
    ff::CodecContextPtr encoder(avcodec_alloc_context3(codec));
    encoder->width = kWidth;
    encoder->height = kHeight;
    encoder->time_base = AV_TIME_BASE_Q;
    // Opened before its parameters are copied to the stream: the encoder fills in its extradata on
    // opening, and the copy carries that into the file header.
    Check(avcodec_open2(encoder.get(), codec, nullptr), "open the encoder");

    AVFormatContext* raw = nullptr;
    Check(avformat_alloc_output_context2(&raw, nullptr, "matroska", path.c_str()), "make the file");
    ff::FormatOutputPtr file(raw);
    AVStream* stream = avformat_new_stream(file.get(), nullptr);
    if (!stream)
        throw std::runtime_error("cannot make the DVD subtitles: no stream");
    Check(avcodec_parameters_from_context(stream->codecpar, encoder.get()), "describe the stream");
    stream->time_base = {1, 1000};
    av_dict_set(&stream->metadata, "language", "eng", 0);
    Check(avio_open(&file->pb, path.c_str(), AVIO_FLAG_WRITE), "open the file");
    Check(avformat_write_header(file.get(), nullptr), "write the header");

    // A white bar on a transparent ground, in a palette of two colours.
    constexpr int barWidth = 120, barHeight = 20;
    // Every pixel holds index 1, the opaque white palette entry; index 0 is the transparent one.
    std::vector<uint8_t> bitmap(barWidth * barHeight, 1);
    std::array<uint32_t, 4> palette = {0x00000000, 0xffffffff, 0, 0};
    AVSubtitleRect rect = {};
    rect.x = (kWidth - barWidth) / 2;
    // 240 - 20 - 10 = 210, which leaves 10 rows free below the bar.
    rect.y = kHeight - barHeight - 10;
    rect.w = barWidth;
    rect.h = barHeight;
    rect.nb_colors = 2;
    rect.type = SUBTITLE_BITMAP;
    rect.data[0] = bitmap.data();
    rect.linesize[0] = barWidth;
    rect.data[1] = reinterpret_cast<uint8_t*>(palette.data());
    rect.linesize[1] = 4 * 4;
    // The rectangle, its pixels and its palette belong to this function and serve every round, so
    // the subtitle must not go to avsubtitle_free.
    AVSubtitleRect* rects[] = {&rect};

    std::vector<uint8_t> buffer(64 * 1024);
    ff::PacketPtr packet(av_packet_alloc());
    for (int second = 0; second < seconds; ++second) {
        AVSubtitle subtitle = {};
        subtitle.start_display_time = 0;
        subtitle.end_display_time = kShown;
        subtitle.num_rects = 1;
        subtitle.rects = rects;
        const int64_t start = second * 1000 + 500; // ms
        // The subtitle's pts is in microseconds while the packet's is in milliseconds: second 2
        // gives 2500000 here and 2500 there.
        subtitle.pts = start * 1000;
        const int size = avcodec_encode_subtitle(encoder.get(), buffer.data(), buffer.size(), &subtitle);
        Check(size, "encode");
        Check(av_new_packet(packet.get(), size), "make a packet");
        std::copy(buffer.begin(), buffer.begin() + size, packet->data);
        packet->pts = packet->dts = start;
        packet->duration = kShown;
        packet->stream_index = 0;
        // Takes over the packet's data and leaves the packet blank, so the next round can allocate
        // into it again.
        Check(av_interleaved_write_frame(file.get(), packet.get()), "write");
    }
    Check(av_write_trailer(file.get()), "write the trailer");
}

} // namespace

std::string DvdSubtitleTrack(int seconds) {
    const fs::path folder = ORVIA_FIXTURE_DIR;
    const fs::path target = folder / ("dvd_subtitles_" + std::to_string(seconds) + "s.mkv");
    if (fs::exists(target))
        return target.string();
    fs::create_directories(folder);
    // Made under a private name and renamed, as the other fixtures are.
    const fs::path partial = folder / (std::to_string(getpid()) + ".part." + target.filename().string());
    // The process id in the partial name keeps test processes running side by side from writing
    // into the same file.
    WriteTrack(partial.string(), seconds);
    fs::rename(partial, target);
    return target.string();
}

} // namespace transcoder_test
