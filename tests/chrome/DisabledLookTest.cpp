// The work windows' buttons keep their normal look while disabled.
#include "chrome/DisabledLook.h"
#include "widgets/BitmapButton.h"

#include <QPixmap>
#include <gtest/gtest.h>

namespace {

QPixmap Solid(QColor colour) {
    QPixmap picture(18, 18);
    picture.fill(colour);
    return picture;
}

TEST(DisabledLook, DisabledButtonsShowTheirNormalPicture) {
    TBitmapButton first, second, unlisted;
    // The button is as large as its picture, so the probe at (9, 9) reads the picture's middle.
    // Red and blue tell the two listed buttons apart, and yellow would show if the second picture
    // were painted.
    for (TBitmapButton* button : {&first, &second, &unlisted}) {
        button->resize(18, 18);
        button->SetPictures(Solid(button == &second ? Qt::red : Qt::blue), Solid(Qt::yellow));
        button->setEnabled(false);
    }
    // The third button is disabled like the others but left out, as the control.
    ShowNormalPictureWhenDisabled({&first, &second});
    EXPECT_EQ(first.grab().toImage().pixelColor(9, 9), QColor(Qt::blue));
    EXPECT_EQ(second.grab().toImage().pixelColor(9, 9), QColor(Qt::red));
    EXPECT_NE(unlisted.grab().toImage().pixelColor(9, 9), QColor(Qt::blue)) << "faded when not listed";
}

} // namespace
