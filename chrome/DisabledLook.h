// The work windows' bitmap buttons look the same disabled as enabled: a disabled button shows
// its normal picture instead of a faded one.
#pragma once

#include <QList>

class TBitmapButton;

void ShowNormalPictureWhenDisabled(const QList<TBitmapButton*>& buttons);
