/*
 * Gathers FFmpeg's error lines for the thread that logged them. The first capture installs a
 * process-wide callback, which feeds the thread's innermost capture. Each capture remembers the
 * one around it and puts it back when destroyed, so captures must end in reverse order on their
 * own thread.
 */
#include "LogCapture.h"

#include <cstring>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace ff {
namespace {

thread_local TLogCapture* current = nullptr;

void CapturingCallback(void* object, int level, const char* format, va_list args) {
    if (current && level <= AV_LOG_ERROR) {
        char line[1024];
        int prefix = 1;
        va_list copy;
        // Formatting uses up an argument list, so it gets a copy and the default callback below
        // can still read the original.
        va_copy(copy, args);
        av_log_format_line(nullptr, level, format, copy, line, sizeof line, &prefix); // no "[codec @ 0x..]"
        va_end(copy);
        AppendLogLine(*current, line);
    }
    av_log_default_callback(object, level, format, args);
}

} // namespace

void AppendLogLine(TLogCapture& capture, const char* line) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    if (text.empty())
        return;
    if (!capture.text_.empty())
        capture.text_ += "; ";
    capture.text_ += text;
}

TLogCapture::TLogCapture() : outer_(current) {
    static std::once_flag installed;
    std::call_once(installed, [] { av_log_set_callback(CapturingCallback); });
    current = this;
}

TLogCapture::~TLogCapture() {
    current = outer_;
}

std::string TLogCapture::Explain(const std::string& message) const {
    return text_.empty() ? message : message + " (" + text_ + ")";
}

} // namespace ff
