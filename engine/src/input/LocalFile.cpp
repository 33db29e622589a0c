#include "LocalFile.h"

namespace ff {
namespace {

// How much of a file is read to learn its streams, the same for every open (FFmpeg's own
// defaults, so our facts agree with the command's).
constexpr const char* kProbeBytes = "5000000";
constexpr const char* kProbeMicroseconds = "5000000";

int InterruptWhenStopped(void* opaque) {
    return opaque && static_cast<const std::atomic<bool>*>(opaque)->load() ? 1 : 0;
}

} // namespace

std::string LocalFileUrl(const std::string& fileName) {
    return "file:" + fileName;
}

int OpenLocalInput(const std::string& fileName, const AVInputFormat* format, const std::atomic<bool>* stop,
                   FormatInputPtr& opened) {
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return AVERROR(ENOMEM);
    raw->interrupt_callback = {InterruptWhenStopped, const_cast<std::atomic<bool>*>(stop)};
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "probesize", kProbeBytes, 0);
    av_dict_set(&options, "analyzeduration", kProbeMicroseconds, 0);
    const int ret = avformat_open_input(&raw, LocalFileUrl(fileName).c_str(), format, &options);
    av_dict_free(&options);
    if (ret < 0) // raw is freed by FFmpeg
        return ret;
    opened.reset(raw);
    return 0;
}

} // namespace ff
