// Cover art of a Matroska output: Matroska keeps a cover picture as a file attached to the
// whole file (named cover.jpg or cover.png), not as a stream of pictures. Its picture is the
// source stream's attached picture; the stream's packets are not needed.
#pragma once

#include "OutputStream.h"

namespace ff {

class TCoverAttachment final : public TOutputStream {
public:
    TCoverAttachment(const AVStream& input, TStreamWriter writer);
    // Adds the attachment with the picture in it.
    bool Setup(TOutputFile& file, std::string& error);

    int Start(std::string&) override { return 0; }
    int Handle(AVPacket* packet, std::string&) override;
    int Finish(std::string&) override { return 0; }

private:
    const AVStream& input_;
};

} // namespace ff
