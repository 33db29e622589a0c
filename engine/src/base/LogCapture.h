// FFmpeg explains most refusals only in its log ("MPEG-1/2 does not support 15/1 fps"). While a
// TLogCapture lives, error lines logged on its thread are kept so the refusal's reason can be
// shown with it; other lines go to FFmpeg's default log as before (quiet in the library).
#pragma once

#include <string>

namespace ff {

class TLogCapture {
public:
    TLogCapture();
    ~TLogCapture();
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

    // `message` followed by " (<logged lines>)" when something was logged.
    std::string Explain(const std::string& message) const;
    // True when a kept line holds `text`.
    bool Logged(const std::string& text) const { return text_.find(text) != std::string::npos; }

private:
    friend void AppendLogLine(TLogCapture& capture, const char* line);
    std::string text_;
    TLogCapture* outer_;
};

} // namespace ff
