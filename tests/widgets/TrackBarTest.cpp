// The track bar as a window uses it: values mapped to exact pixels, a selection drawn in its
// own colour, and a change signal for every move, whoever makes it.
#include "widgets/TrackBar.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The position bar of the cut window: 472 pixels wide, one value per pixel.
struct PositionBar : ::testing::Test {
    TTrackBar bar;
    void SetUp() override {
        bar.resize(472, 22);
        // Value v sits at x = v + 10, so 0..453 covers pixels 10..463 of the 472.
        bar.SetMax(453);
        bar.SetPageSize(5);
    }
    // Renders the bar into an image without needing it on screen and samples the middle row, y =
    // 11 here. Image and widget pixels agree only at a device pixel ratio of 1.
    QColor PixelAt(int x) { return bar.grab().toImage().pixelColor(x, bar.height() / 2); }
};

TEST_F(PositionBar, ValuesSitOnExactPixels) {
    EXPECT_EQ(bar.ValueToX(0), 10);
    EXPECT_EQ(bar.ValueToX(453), 463);
    EXPECT_EQ(bar.ValueToX(200), 210);
    EXPECT_EQ(bar.XToValue(210), 200);
    // Points off the scale clamp to its ends: -50 would work out to -60 and 1000 to 990.
    EXPECT_EQ(bar.XToValue(-50), 0);
    EXPECT_EQ(bar.XToValue(1000), 453);
}

TEST_F(PositionBar, ProgramMovesEmitChangedOncePerChangeAndClamp) {
    QSignalSpy changed(&bar, &TTrackBar::Changed);
    bar.SetPosition(100);
    bar.SetPosition(100);
    bar.SetPosition(9999);
    // The repeated 100 emits nothing and 9999 is reported as 453, the value actually taken. ASSERT
    // stops here because at(1) below needs a second entry.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 100);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 453);
    EXPECT_EQ(bar.Position(), 453);
    // Lowering the maximum below the current position pulls the position down with it.
    bar.SetMax(200);
    EXPECT_EQ(bar.Position(), 200);
}

TEST_F(PositionBar, UserClickAndDragMoveThePosition) {
    QSignalSpy changed(&bar, &TTrackBar::Changed);
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(110, 11));
    EXPECT_EQ(bar.Position(), 100);
    QMouseEvent move(QEvent::MouseMove, QPointF(160, 11), bar.mapToGlobal(QPointF(160, 11)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &move);
    EXPECT_EQ(bar.Position(), 150);
    // The release counts as a last move: x = 170 gives 160, though the drag had stopped at 150.
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(170, 11));
    EXPECT_EQ(bar.Position(), 160);
    EXPECT_EQ(changed.last().at(0).toInt(), 160);
}

TEST_F(PositionBar, KeysStepByOneAndByPage) {
    bar.SetPosition(50);
    bar.setFocus();
    QTest::keyClick(&bar, Qt::Key_Right);
    EXPECT_EQ(bar.Position(), 51);
    // Page Up goes towards the start: 51 - 5 = 46.
    QTest::keyClick(&bar, Qt::Key_PageUp);
    EXPECT_EQ(bar.Position(), 46);
    QTest::keyClick(&bar, Qt::Key_End);
    EXPECT_EQ(bar.Position(), 453);
}

TEST_F(PositionBar, SelectionIsPaintedInSelColor) {
    const QColor selColor(0x32, 0x98, 0xCC);
    bar.SetSelColor(selColor);
    bar.SetSelStart(100);
    bar.SetSelEnd(300);
    // Parks the position at x = 10, away from the pixels sampled at 210, 360 and 60.
    bar.SetPosition(0);
    EXPECT_EQ(PixelAt(bar.ValueToX(200)), selColor);
    EXPECT_NE(PixelAt(bar.ValueToX(350)), selColor);
    EXPECT_NE(PixelAt(bar.ValueToX(50)), selColor);

    bar.SetSelStart(0);
    bar.SetSelEnd(0);
    EXPECT_NE(PixelAt(bar.ValueToX(200)), selColor);
}

TEST(TrackBar, EmptyRangeHasOneValue) {
    TTrackBar bar;
    bar.resize(100, 20);
    // A zero maximum leaves no span to divide by, yet both mappings must still answer.
    bar.SetMax(0);
    EXPECT_EQ(bar.XToValue(80), 0);
    EXPECT_EQ(bar.ValueToX(0), TTrackBar::kMarginLeft);
    bar.SetPosition(5);
    EXPECT_EQ(bar.Position(), 0);
}

} // namespace
