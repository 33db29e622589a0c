/*
 * Passes each button's normal picture, as it is at the call, to SetDisabledPicture.
 */
#include "chrome/DisabledLook.h"

#include "widgets/BitmapButton.h"

void ShowNormalPictureWhenDisabled(const QList<TBitmapButton*>& buttons) {
    for (TBitmapButton* button : buttons)
        button->SetDisabledPicture(button->NormalPicture());
}
