// The preview's video sink: its size and pictures handed over from another thread, painted on
// the GUI thread.
#include "workwindow/PlayerScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Writes each pixel as blue, green, red, alpha. Stride is the byte length of a row and may be
// larger than width * 4; the bytes left over at the end of a row stay 0.
ff::TRGBImage Filled(int width, int height, int stride, QRgb colour) {
    ff::TRGBImage image;
    image.Width = width;
    image.Height = height;
    image.Stride = stride;
    image.Pixels.assign(size_t(stride) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.Pixels.data() + size_t(y) * stride + size_t(x) * 4;
            p[0] = uint8_t(qBlue(colour));
            p[1] = uint8_t(qGreen(colour));
            p[2] = uint8_t(qRed(colour));
            p[3] = 0xFF;
        }
    return image;
}

// What the window shows on its screen, as painted (not re-rendered for the question).
QRgb PaintedPixel(QWidget& window, QPoint at) {
    // A null grab gives 0, whose alpha is 0, while qRgb(0, 0, 0) has alpha 255, so a failed grab
    // can't pass for a black picture.
    const QPixmap shot = window.screen()->grabWindow(window.winId(), at.x(), at.y(), 1, 1);
    return shot.isNull() ? 0 : shot.toImage().pixel(0, 0);
}

class PlayerScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The panel gets its size before the screen is made, so the first test can expect 160x90
        // without showing anything.
        panel.setGeometry(0, 0, 160, 90);
        screen = new TPlayerScreen(&panel);
    }

    QWidget panel;
    TPlayerScreen* screen = nullptr;
};

} // namespace

TEST_F(PlayerScreenTest, FillsItsPanelAndTellsItsSizeToAnyThread) {
    EXPECT_EQ(screen->geometry(), QRect(0, 0, 160, 90));
    int width = 0;
    int height = 0;
    // The join has to come before the checks, as the thread writes width and height by reference.
    std::thread([&] { screen->Size(width, height); }).join();
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 90);

    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.resize(320, 180);
    std::thread([&] { screen->Size(width, height); }).join();
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 180);
    EXPECT_EQ(screen->size(), QSize(320, 180));
}

TEST_F(PlayerScreenTest, BlackUntilAPictureComesThenThatPicture) {
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_EQ(screen->grab().toImage().pixel(80, 45), qRgb(0, 0, 0));
    EXPECT_TRUE(screen->Picture().isNull());

    // Handed over on the render thread; painted once the GUI thread gets to it.
    const ff::TRGBImage picture = Filled(160, 90, 160 * 4 + 16, qRgb(10, 120, 250));
    std::thread([&] { screen->Present(picture); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return PaintedPixel(panel, {80, 45}) == qRgb(10, 120, 250); }, 3000));
    // The last pixel shows whether the 16 spare bytes per row were honoured: read with rows of 640
    // bytes instead of 656, row 89 would begin 89 * 16 = 1424 bytes too early.
    EXPECT_EQ(screen->Picture().pixel(159, 89), qRgb(10, 120, 250));

    screen->Clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return PaintedPixel(panel, {80, 45}) == qRgb(0, 0, 0); }, 3000));
    EXPECT_TRUE(screen->Picture().isNull());
}

TEST_F(PlayerScreenTest, PicturesWhosePixelsDoNotAddUpAreDropped) {
    // A good red picture goes in first. The bad ones have other colours or no pixels, so red still
    // being there at the end proves that none of them replaced it.
    screen->Present(Filled(160, 90, 160 * 4, qRgb(255, 0, 0)));
    ff::TRGBImage shortRows = Filled(160, 90, 160 * 4, qRgb(0, 255, 0));
    shortRows.Stride = 100; // less than a row
    screen->Present(shortRows);
    ff::TRGBImage cut = Filled(160, 90, 160 * 4, qRgb(0, 0, 255));
    // A full picture takes 640 * 90 = 57600 bytes; this one keeps 28800 while still claiming 90
    // rows.
    cut.Pixels.resize(cut.Pixels.size() / 2);
    screen->Present(cut);
    screen->Present(ff::TRGBImage{});
    EXPECT_EQ(screen->Picture().pixel(80, 45), qRgb(255, 0, 0));
}
