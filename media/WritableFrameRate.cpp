/*
 * Scans the rates the engine lists for the encoder and keeps the closest whole one.
 */
#include "media/WritableFrameRate.h"

#include "engine/FFComponents.h"
#include "media/UnitSelvaFunction.h"

#include <cmath>
#include <limits>

QString WritableFrameRate(const QString& videoCodec, const QString& frameRate) {
    bool isNumber = false;
    const int wanted = frameRate.toInt(&isNumber);
    if (!isNumber)
        return frameRate;
    const std::vector<ff::TFrameRate> rates =
        ff::SupportedFrameRates(CodecEncoderPart(videoCodec).toStdString());
    int nearest = 0;
    double distance = std::numeric_limits<double>::max();
    for (const ff::TFrameRate& rate : rates) {
        // Only whole rates: the profile and the "-r" option hold whole numbers.
        if (rate.Den <= 0 || rate.Num % rate.Den != 0)
            continue;
        const int whole = rate.Num / rate.Den;
        const double away = std::abs(whole - wanted);
        // With 30 and 50 listed, a wanted 40 is 10 from both; the second test picks 30 in whatever
        // order they come.
        if (away < distance || (away == distance && whole < nearest)) {
            nearest = whole;
            distance = away;
        }
    }
    // Nothing was kept if the list is empty or holds only fractions such as 30000/1001.
    return nearest > 0 ? QString::number(nearest) : frameRate;
}
