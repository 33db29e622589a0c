// Text subtitles written in another text format (SRT or ASS into MP4/MOV's own, and back), cut
// to the task's window: a line showing at the window's start is kept from there on.
#pragma once

#include "OutputStream.h"

#include <vector>

namespace ff {

class TTextConvert final : public TOutputStream {
public:
    TTextConvert(const AVStream& input, const TTimeWindow& window, AVCodecID format, TStreamWriter writer);
    // Opens the decoder and the encoder and adds the output stream.
    bool Setup(TOutputFile& file, std::string& error);

    int Start(std::string&) override { return 0; }
    int Handle(AVPacket* packet, std::string& error) override;
    int Finish(std::string&) override;

private:
    // Writes one decoded subtitle, its times in µs on the source clock.
    int Write(AVSubtitle& subtitle, int64_t start, int64_t end, std::string& error);

    const AVStream& input_;
    TTimeWindow window_;
    AVCodecID format_;
    AVStream* output_ = nullptr;
    CodecContextPtr decoder_;
    CodecContextPtr encoder_;
    PacketPtr encoded_;
    std::vector<uint8_t> buffer_;
};

} // namespace ff
