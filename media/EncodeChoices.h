// What an options dialog hands its job builder for re-encoding, and the transcoder's output
// options made of it. No windows.
#pragma once

#include "media/UnitSelvaFunction.h"

#include <QString>

struct TEncodeChoices {
    QString VideoEncoder;
    QString VideoBitRate; // kbit/s
    QString FrameRate;
    QString FrameSize; // "WxH", empty when it is the source's own size
    QString AudioEncoder;
    QString AudioBitRate; // kbit/s
    QString SampleRate;   // Hz
    QString Channels;     // "0" when not set
};

// The profile's values with the encoders' names; the size only when it is not width x height.
TEncodeChoices EncodeChoicesOf(const TEncodeProfile& profile, int width, int height);

// "WxH" in decimal.
QString FrameSizeText(int width, int height);

// The re-encoding options in the transcoder's order, each with one leading blank: no "-s" for an
// empty size, no "-ac" for channels "0"; libx264 gets the threads of processorCount (when more
// than one) and the 4:2:0 pictures every player takes.
QString EncodeOptionsText(const TEncodeChoices& choices, int processorCount);

// The number of logical processors, at least 1.
int LogicalProcessors();
