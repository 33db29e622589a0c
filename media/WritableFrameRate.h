// Some encoders write only certain frame rates (MPEG-1 and MPEG-2: 23.976, 24, 25, 29.97, 30, 50,
// 59.94, 60): the profile takes the whole rate nearest to the wanted one that the chosen encoder
// can write, so the user sees it before the job rather than a refusal from the encoder.
#pragma once

#include <QString>

// frameRate (whole frames per second in decimal) as the encoder of videoCodec ("display|encoder")
// can write it: unchanged when the encoder takes any rate, when the rate is not a number or when
// no media engine is loaded to ask; else the nearest whole rate it lists (the lower on a tie).
QString WritableFrameRate(const QString& videoCodec, const QString& frameRate);
