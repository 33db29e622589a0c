// The output options of a join task, worked out without a window.
#pragma once

#include "media/EncodeChoices.h"

#include <QString>

#include <functional>

// The re-encoding options of the joined file, each with one leading blank. The size is always
// given: the chosen one, else the first video's (firstWidth x firstHeight); channels not set
// ("0") are written as stereo.
QString JoinOptionsText(const TEncodeChoices& choices, int firstWidth, int firstHeight, int processorCount);

// The name the join dialog offers (without extension): `current` while folder + current +
// extension is free; else the first free of stem, stem2, stem3, ..., where the stem is
// `suggested` when `current` is it or it followed by a number (a name offered earlier), else
// `current`. `taken` defaults to "a file or folder of that name exists".
using TJoinPathTaken = std::function<bool(const QString& path)>;
QString FreeJoinName(const QString& current, const QString& suggested, const QString& folder,
                     const QString& extension, const TJoinPathTaken& taken = {});
