/*
 * Opens a local media file with FFmpeg in stages, each of which can end with a message for the
 * user. The path is first checked with stat, then the container is opened with only the file
 * protocol allowed, then its streams are probed and their picture sizes checked. The caller's
 * container is set only when all stages pass. During its blocking calls FFmpeg polls the stop flag
 * through a callback.
 */
#include "LocalFile.h"

#include "FFError.h"
#include "LogCapture.h"
#include "PictureLimits.h"

#include <sys/stat.h>

namespace ff {
namespace {

// How much of a file is read to learn its streams, the same for every open (FFmpeg's own
// defaults, so our facts agree with the command's).
constexpr const char* kProbeBytes = "5000000";
constexpr const char* kProbeMicroseconds = "5000000";

int InterruptWhenStopped(void* opaque) {
    return opaque && static_cast<const std::atomic<bool>*>(opaque)->load() ? 1 : 0;
}

const char* KindOfNonFile(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a regular file";
}

} // namespace

std::string LocalFileRefusal(const std::string& fileName) {
    struct stat info {};
    // A failed stat is not refused here: the empty text lets avformat_open_input fail on the same
    // name and report its own error.
    if (stat(fileName.c_str(), &info) != 0)
        return {};
    const std::string quoted = "\"" + fileName + "\"";
    if (!S_ISREG(info.st_mode))
        return "Cannot open " + quoted + ": it is " + KindOfNonFile(info.st_mode) +
               ", and only a regular file can be a video.";
    // FFmpeg's own text for an empty file ("Invalid data found") does not tell the user why.
    if (info.st_size == 0)
        return "The file " + quoted + " is empty.";
    return {};
}

std::string LocalFileUrl(const std::string& fileName) {
    return "file:" + fileName;
}

bool OpenLocalInput(const std::string& fileName, const AVInputFormat* format, const std::atomic<bool>* stop,
                    FormatInputPtr& opened, std::string& error) {
    error = LocalFileRefusal(fileName);
    if (!error.empty())
        return false;
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        error = FFErrorText("Cannot open", AVERROR(ENOMEM), fileName);
        return false;
    }
    // The callback stays in the context after this function returns, so `stop` must outlive the
    // opened input. The cast only fits the void pointer; the flag is just read.
    raw->interrupt_callback = {InterruptWhenStopped, const_cast<std::atomic<bool>*>(stop)};
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "probesize", kProbeBytes, 0);
    av_dict_set(&options, "analyzeduration", kProbeMicroseconds, 0);
    const int ret = avformat_open_input(&raw, LocalFileUrl(fileName).c_str(), format, &options);
    av_dict_free(&options);
    if (ret < 0) { // raw is freed by FFmpeg
        error = FFErrorText("Cannot open", ret, fileName);
        return false;
    }
    FormatInputPtr input(raw);
    // Created before the probe so that it is in place while the streams are read; the size check
    // below receives it.
    const TLogCapture log;
    const int read = avformat_find_stream_info(input.get(), nullptr);
    if (read < 0) {
        error = FFErrorText("Cannot read the streams of", read, fileName);
        return false;
    }
    error = PictureSizeRefusal(*input, fileName, log);
    if (!error.empty())
        return false;
    opened = std::move(input);
    return true;
}

} // namespace ff
