// The output options of a join task, worked out without a window.
#pragma once

#include "media/EncodeChoices.h"

// The re-encoding options of the joined file, each with one leading blank. The size is always
// given: the chosen one, else the first video's (firstWidth x firstHeight); channels not set
// ("0") are written as stereo.
QString JoinOptionsText(const TEncodeChoices& choices, int firstWidth, int firstHeight, int processorCount);
