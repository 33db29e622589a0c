// What the user sees of a picture button: which picture, where its caption goes, how two
// buttons on one spot act as a toggle.
#include "widgets/BitmapButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Watches the picture button from outside, by grabbing it into an image and by counting its
// signals. Pictures of one plain colour let a single pixel tell which of them was painted. Enter
// and leave events are sent straight to the widget and clicks come from QTest, so no real pointer
// is involved. The toggle test grabs the parent window instead, and the caption test looks at
// whole rows of the image.
QPixmap Solid(QColor color, QSize size = {20, 20}) {
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

// grab() paints a widget even if it was never shown, so a button needs no visible window. The
// centre is computed from the image, which keeps it right at any device pixel ratio.
QColor CentrePixel(QWidget& widget) {
    const QImage shot = widget.grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

void Enter(QWidget& widget) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // sendEvent delivers at once, so the button has its new state when this returns.
    QApplication::sendEvent(&widget, &enter);
}

void Leave(QWidget& widget) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
}

TEST(BitmapButton, ShowsHotPictureOnlyWhileTheMouseIsOver) {
    TBitmapButton button;
    button.resize(20, 20);
    button.SetPictures(Solid(Qt::blue), Solid(Qt::red));
    QSignalSpy entered(&button, &TBitmapButton::MouseEntered);
    QSignalSpy left(&button, &TBitmapButton::MouseLeft);

    EXPECT_EQ(CentrePixel(button), QColor(Qt::blue));
    Enter(button);
    EXPECT_TRUE(button.IsHot());
    EXPECT_EQ(CentrePixel(button), QColor(Qt::red));
    Leave(button);
    EXPECT_EQ(CentrePixel(button), QColor(Qt::blue));
    // The grabs in between must not emit anything: one crossing, one signal.
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(left.count(), 1);
}

TEST(BitmapButton, DisabledShowsItsDisabledPicture) {
    TBitmapButton button;
    button.resize(20, 20);
    button.SetPictures(Solid(Qt::blue), Solid(Qt::red));
    button.SetDisabledPicture(button.NormalPicture()); // what the work windows do
    button.setEnabled(false);
    EXPECT_EQ(CentrePixel(button), QColor(Qt::blue));

    // Set while the button is already disabled, so the new picture must show without another
    // change of state.
    button.SetDisabledPicture(Solid(Qt::gray));
    EXPECT_EQ(CentrePixel(button), QColor(Qt::gray));
}

TEST(BitmapButton, DisabledUnderTheMouseDropsItsHotLook) {
    TBitmapButton button;
    button.resize(20, 20);
    button.SetPictures(Solid(Qt::blue), Solid(Qt::red));
    button.SetDisabledPicture(button.NormalPicture());
    Enter(button);
    // No leave event follows. Disabling has to clear the hot state itself, or the button would
    // come back red.
    button.setEnabled(false);
    button.setEnabled(true);
    EXPECT_EQ(CentrePixel(button), QColor(Qt::blue));
}

TEST(BitmapButton, ClickNeedsEnabledButton) {
    TBitmapButton button;
    button.resize(20, 20);
    button.SetPictures(Solid(Qt::blue), Solid(Qt::red));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    // Two clicks were sent; the one on the disabled button must not count.
    EXPECT_EQ(clicked.count(), 1);
    // Without a focus policy a click leaves the keyboard focus where it was.
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
}

TEST(BitmapButton, TwoButtonsOnOneSpotActAsAToggle) {
    QWidget window;
    window.resize(40, 40);
    TBitmapButton play(&window);
    TBitmapButton pause(&window);
    for (TBitmapButton* b : {&play, &pause})
        b->setGeometry(10, 10, 20, 20);
    play.SetPictures(Solid(Qt::green), Solid(Qt::green));
    pause.SetPictures(Solid(Qt::yellow), Solid(Qt::yellow));
    // Both buttons fill the same rectangle, and the later child lies on top, so pause would cover
    // play if it started visible.
    pause.hide();
    auto swap = [&](TBitmapButton& from, TBitmapButton& to) {
        QObject::connect(&from, &QAbstractButton::clicked, [&] {
            from.hide();
            to.show();
        });
    };
    swap(play, pause);
    swap(pause, play);
    window.show();

    // Reads the window, not a button, to see what shows at the shared spot. Both buttons cover 10
    // to 29, so 20, 20 is inside either one.
    auto spotColour = [&] { return window.grab().toImage().pixelColor(20, 20); };
    EXPECT_EQ(spotColour(), QColor(Qt::green));
    QTest::mouseClick(&play, Qt::LeftButton);
    EXPECT_EQ(spotColour(), QColor(Qt::yellow));
    QTest::mouseClick(&pause, Qt::LeftButton);
    EXPECT_EQ(spotColour(), QColor(Qt::green));
}

// Rows of the image that hold at least one pixel of the given colour.
QList<int> RowsWith(const QImage& image, QColor colour) {
    // Each row is added at most once and from the top down, so first() and last() are the upper
    // and lower edge of what has that colour.
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) {
                rows.append(y);
                break;
            }
    return rows;
}

TEST(BitmapButton, CaptionIsDrawnBelowThePictureAtItsOffset) {
    TBitmapButton button;
    button.resize(106, 126);
    // White picture and black caption can be told apart by colour alone.
    button.SetPictures(Solid(Qt::white, {84, 84}), Solid(Qt::white, {84, 84}));
    QPalette palette = button.palette();
    palette.setColor(QPalette::ButtonText, Qt::black);
    button.setPalette(palette);
    QFont font = button.font();
    font.setPixelSize(15);
    button.setFont(font);
    button.SetCaptionOffset(95);
    button.setText("Cut");
    EXPECT_EQ(button.property("text").toString(), "Cut");

    const QImage shot = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QList<int> pictureRows = RowsWith(shot, Qt::white);
    ASSERT_FALSE(pictureRows.isEmpty());
    const int pictureTop = pictureRows.first();
    // Exactly 84 white rows mean the picture is neither scaled nor cut, and that nothing else in
    // the button is pure white.
    EXPECT_EQ(pictureRows.size(), 84);
    const QList<int> textRows = RowsWith(shot, Qt::black);
    ASSERT_FALSE(textRows.isEmpty());
    // The offset counts from the top of the picture, not of the button; 95 leaves 11 rows free
    // below its 84.
    EXPECT_GE(textRows.first(), pictureTop + 95);
    EXPECT_LT(textRows.last(), 126);
}

} // namespace
