// The gradient progress bar and the flat panel, by what they paint.
#include "widgets/FlatPanel.h"
#include "widgets/GradientBar.h"
#include "widgets/Label.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Paints the progress bar and the flat panel into images and probes single pixels, then measures
// labels before and after a change. No window is shown for any of this. Text widths depend on the
// installed font, so the label tests compare sizes and edges with each other and not with fixed
// widths.
const QColor kBar(0x32, 0x98, 0xCC);
const QColor kBack(0xDB, 0xE4, 0xED);

TEST(GradientBar, FillsItsShareOfTheWidth) {
    TGradientBar bar;
    bar.resize(344, 16);
    bar.SetBarColor(kBar);
    bar.SetBackColor(kBack);
    QSignalSpy changed(&bar, &TGradientBar::PercentChanged);

    struct Case {
        int set, percent, filled;
    };
    // The frame takes one pixel at each side, so a full bar is 344 - 2 = 342 wide and half of it
    // 171. Values are clamped to 0 to 100 first, which makes 150 after 100 no change.
    for (const Case& c :
         {Case{0, 0, 0}, Case{50, 50, 171}, Case{100, 100, 342}, Case{150, 100, 342}, Case{-3, 0, 0}}) {
        bar.SetPercent(c.set);
        EXPECT_EQ(bar.Percent(), c.percent) << c.set;
        EXPECT_EQ(bar.FilledWidth(), c.filled) << c.set;
    }
    EXPECT_EQ(changed.count(), 3); // only real changes: 50, 100 and back to 0

    bar.SetPercent(50);
    // Half full, the bar ends near x 171: 100 lies in the filled part and 300 beyond it.
    const QImage shot = bar.grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 8), kBar);    // frame
    EXPECT_EQ(shot.pixelColor(300, 8), kBack); // unfilled
    EXPECT_NE(shot.pixelColor(100, 8), kBack); // filled
    EXPECT_EQ(shot.pixelColor(100, 14), kBar); // the gradient ends in the bar colour
}

TEST(FlatPanel, PaintsFrameAndBackground) {
    TFlatPanel panel;
    panel.resize(50, 30);
    panel.SetColor(kBack);
    panel.SetFrameColor(kBar);
    panel.SetFrameVisible(true);
    panel.SetTag(3);
    QImage shot = panel.grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), kBar);
    EXPECT_EQ(shot.pixelColor(49, 29), kBar);
    EXPECT_EQ(shot.pixelColor(25, 15), kBack);
    EXPECT_EQ(panel.property("Tag").toInt(), 3);

    panel.SetFrameVisible(false);
    shot = panel.grab().toImage();
    // Without its frame the panel paints its background right into the corner.
    EXPECT_EQ(shot.pixelColor(0, 0), kBack);
}

} // namespace

namespace {

TEST(Label, SizesItselfToItsTextAndKeepsARightEdge) {
    TLabel left;
    left.move(97, 59);
    left.SetText("Task has been completed");
    const int longWidth = left.width();
    EXPECT_GE(longWidth, left.fontMetrics().horizontalAdvance("Task has been completed"));
    left.setProperty("text", "Ok"); // as a language file sets it
    EXPECT_LT(left.width(), longWidth);
    EXPECT_EQ(left.pos(), QPoint(97, 59));

    TLabel right;
    right.setAlignment(Qt::AlignRight | Qt::AlignTop);
    // QRect::right() is x + width - 1, here 71 + 19 - 1.
    right.setGeometry(71, 59, 19, 13); // right edge at 89
    right.SetText("Output:");
    EXPECT_EQ(right.geometry().right(), 89);
    right.SetText("A much longer title:");
    // A right-aligned label grows to the left, so its x moves while this edge stays.
    EXPECT_EQ(right.geometry().right(), 89);
    EXPECT_EQ(right.text(), "A much longer title:");

    TLabel fixed;
    // Comes before the resize, as a label that sizes itself would give up the 384 x 18 at the next
    // text.
    fixed.SetAutoSize(false);
    fixed.resize(384, 18);
    fixed.SetText("x");
    EXPECT_EQ(fixed.size(), QSize(384, 18));
}

} // namespace

namespace {

TEST(Label, RefitsWhenItsFontChanges) {
    TLabel label;
    label.SetText("The list has 0 Items. Total duration 00:00:00:000");
    const int smallWidth = label.width();
    QFont big = label.font();
    big.setPixelSize(24);
    // The text is not set again, so the font change alone must trigger the new fit.
    label.setFont(big);
    EXPECT_GT(label.width(), smallWidth);
}

} // namespace
