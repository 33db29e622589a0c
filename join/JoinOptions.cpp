/*
 * Fills in the size and channels left open, on a copy, so the caller's choices stay as the user
 * made them.
 */
#include "join/JoinOptions.h"

QString JoinOptionsText(const TEncodeChoices& choices, int firstWidth, int firstHeight, int processorCount) {
    TEncodeChoices written = choices;
    if (written.FrameSize.isEmpty())
        written.FrameSize = FrameSizeText(firstWidth, firstHeight);
    if (written.Channels == QLatin1String("0"))
        written.Channels = QStringLiteral("2");
    return EncodeOptionsText(written, processorCount);
}
