// The shadow picture's maths against values worked out by hand: the premultiplication table, the
// in-place blur with clamped edges, the colouring, and the whole shadow of a small rounded window.
#include "chrome/ShadowPicture.h"
#include "chrome/Skin.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const QColor kBlue(74, 121, 161);

TEST(PremulTable, IsTheProductDividedBy255Truncated) {
    const struct {
        int i, j, expected;
    } cases[] = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},     {0, 255, 0},     {1, 255, 1},
                 {255, 77, 77}, {128, 128, 64},  {161, 200, 126}, {254, 254, 253}, {74, 128, 37}};
    // For example 161 x 200 = 32200, and 32200 / 255 = 126.27, stored as 126. Both index orders
    // are checked, since callers may put colour or alpha first.
    const TPremulTable& t = PremulTable();
    for (const auto& c : cases) {
        EXPECT_EQ(t[c.i][c.j], c.expected) << c.i << " x " << c.j;
        EXPECT_EQ(t[c.j][c.i], c.expected) << c.j << " x " << c.i;
    }
    EXPECT_EQ(&PremulTable(), &t) << "built once";
}

// A picture from rows of blue values; red is twice blue (capped), green 0, alpha as given.
QImage Bitmap(const std::vector<std::vector<int>>& blue, int alpha = 0) {
    // The width comes from the first row, so there must be at least one row and the rows must be
    // equally long.
    QImage image(int(blue[0].size()), int(blue.size()), QImage::Format_ARGB32_Premultiplied);
    // The values are stored as raw words, so red may exceed alpha: blue 100 with alpha 100 gives
    // red 200. Adding x + y makes neighbouring alphas differ, so a blur that touched alpha would
    // be noticed.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] =
                qRgba(std::min(255, 2 * blue[y][x]), 0, blue[y][x], alpha + x + y);
    return image;
}

// The result is indexed row first, like the tables it is compared with. The channel is picked by
// passing qRed, qGreen, qBlue or qAlpha.
std::vector<std::vector<int>> Channel(const QImage& image, int (*channel)(QRgb)) {
    std::vector<std::vector<int>> values(image.height(), std::vector<int>(image.width()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            values[y][x] = channel(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]);
    return values;
}

TEST(BlurPass, AveragesTheFourDiagonalPixelsInPlaceWithClampedEdges) {
    using Rows = std::vector<std::vector<int>>;
    // Pixels are visited row by row, and each becomes the truncated mean of the four at distance r
    // along the diagonals. In the row of three the first pixel is (40 + 120 + 40 + 120) / 4 = 80,
    // and the second already reads that 80: (80 + 120 + 80 + 120) / 4 = 100. Red is blurred by
    // itself, not derived from blue: in the 2x2 case (0,1) has blue 31 / 4 = 7 but red 62 / 4 =
    // 15.
    const struct {
        const char* name;
        Rows before;
        int r;
        Rows blue; // worked out by hand
        Rows red;
    } cases[] = {
        // (1,0) reads the already blurred (0,0): 25 / 4 = 6, not 100 / 4.
        {"2x2 in place", {{100, 0}, {0, 0}}, 1, {{25, 6}, {7, 9}}, {{50, 12}, {15, 19}}},
        // Every corner outside the picture is clamped onto its edge or onto the pixel itself.
        {"3x3 white centre",
         {{0, 0, 0}, {0, 255, 0}, {0, 0, 0}},
         1,
         {{63, 15, 67}, {19, 32, 20}, {12, 12, 16}},
         {{63, 15, 67}, {19, 32, 20}, {12, 12, 16}}},
        {"row of three, radius 2", {{40, 80, 120}}, 2, {{80, 100, 100}}, {{160, 200, 200}}},
        {"single pixel, radius 3", {{13}}, 3, {{13}}, {{26}}},
    };
    for (const auto& c : cases) {
        QImage image = Bitmap(c.before, 100);
        const auto alphaBefore = Channel(image, qAlpha);
        BlurPass(image, c.r);
        EXPECT_EQ(Channel(image, qBlue), c.blue) << c.name;
        EXPECT_EQ(Channel(image, qRed), c.red) << c.name;
        EXPECT_EQ(Channel(image, qGreen), Rows(c.before.size(), std::vector<int>(c.before[0].size())))
            << c.name;
        EXPECT_EQ(Channel(image, qAlpha), alphaBefore) << c.name << ": alpha untouched";
    }
}

TEST(ApplyShadow, PremultipliesTheColourByTheAlpha) {
    // With alphaFromBlue the blue channel becomes the alpha and the old alpha is ignored: blue 128
    // gives alpha 128, and 161 x 128 / 255 = 80.8 is cut to 80. Without it the alpha stays and the
    // old colour is ignored: alpha 100 turns 74 into 29.
    const struct {
        QRgb before;
        QColor colour;
        bool alphaFromBlue;
        QRgb after;
    } cases[] = {
        {qRgba(9, 9, 255, 0), kBlue, true, qRgba(74, 121, 161, 255)},
        {qRgba(200, 100, 0, 255), kBlue, true, qRgba(0, 0, 0, 0)},
        {qRgba(0, 0, 128, 3), kBlue, true, qRgba(37, 60, 80, 128)},
        {qRgba(1, 2, 3, 200), Qt::white, false, qRgba(200, 200, 200, 200)},
        {qRgba(1, 2, 3, 100), kBlue, false, qRgba(29, 47, 63, 100)},
    };
    for (const auto& c : cases) {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setPixel(0, 0, c.before);
        ApplyShadow(image, c.colour, c.alphaFromBlue);
        EXPECT_EQ(image.pixel(0, 0), c.after) << std::hex << c.before;
    }
}

TEST(ApplyShadow, RecolouringKeepsTheBlurredAlpha) {
    QImage grey = Bitmap({{0, 40, 90}, {130, 200, 255}});
    QImage recoloured = grey;
    ApplyShadow(recoloured, kBlue, true);
    // The second call must keep the alpha. The first one has overwritten blue with the
    // premultiplied colour, so a full 255 now reads 161 there and would give too faint a shadow if
    // it were taken as alpha again.
    ApplyShadow(recoloured, QColor(255, 0, 0), false);
    QImage fresh = grey;
    ApplyShadow(fresh, QColor(255, 0, 0), true);
    EXPECT_EQ(recoloured, fresh);
}

// The 100 x 60 window with the rounded outline every main window has.
class RoundedWindowShadow : public ::testing::Test {
protected:
    // The members are initialised in the order of their declaration, and each needs the ones above
    // it, so they must not be reordered.
    const QSize window{100, 60};
    const QRegion outline = RoundedWindowRegion(window);
    const QImage picture = ShadowPicture(window, outline, kBlue);
    int Alpha(int x, int y) const { return qAlpha(picture.pixel(x, y)); }
};

TEST_F(RoundedWindowShadow, IsTheWindowPlusSixteenOnEachSide) {
    EXPECT_EQ(picture.size(), QSize(132, 92));
    EXPECT_EQ(picture.format(), QImage::Format_ARGB32_Premultiplied);
}

TEST_F(RoundedWindowShadow, IsClearUnderTheWindow) {
    int covered = 0;
    // The outline is in window coordinates, and the window starts 16 pixels into the picture. The
    // rectangles of a region do not overlap, so the count takes no pixel twice.
    for (const QRect& rect : outline.translated(16, 16))
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x, ++covered)
                ASSERT_EQ(picture.pixel(x, y), 0u) << x << "," << y;
    // Guards against an empty outline, with which the loop would pass without checking anything.
    // The bound is 99 x 59 - 40 = 5801 pixels, which leaves room for the cut corners.
    EXPECT_GT(covered, 99 * 59 - 40);
}

TEST_F(RoundedWindowShadow, FringeFallsOffOutwardsOnEverySide) {
    // From the pixel next to the window's edge outwards to the picture's edge, mid-side.
    const struct {
        // The outline leaves out the window's row 0 and column 0, so left and top start at 16,
        // inside the window's rectangle. Right and bottom start just past it, at 16 + 100 = 116
        // and 16 + 60 = 76.
        const char* side;
        QPoint start, step;
    } sides[] = {{"left", {16, 46}, {-1, 0}},
                 {"top", {66, 16}, {0, -1}},
                 {"right", {116, 46}, {1, 0}},
                 {"bottom", {66, 76}, {0, 1}}};
    for (const auto& s : sides) {
        QPoint p = s.start;
        const int nearest = Alpha(p.x(), p.y());
        EXPECT_GT(nearest, 40) << s.side;
        int previous = nearest;
        for (p += s.step; picture.rect().contains(p); p += s.step) {
            // Equal neighbours are allowed, because whole-number alphas can repeat where the
            // fringe is faint.
            EXPECT_LE(Alpha(p.x(), p.y()), previous) << s.side << " at " << p.x() << "," << p.y();
            previous = Alpha(p.x(), p.y());
        }
        EXPECT_LT(previous, nearest / 4) << s.side << ": faint at the picture's edge";
    }
    EXPECT_EQ(Alpha(0, 0), 0);
    EXPECT_EQ(Alpha(131, 0), 0);
    EXPECT_EQ(Alpha(0, 91), 0);
}

TEST_F(RoundedWindowShadow, ShowsThroughTheCutCornersInTheShadowColour) {
    EXPECT_FALSE(outline.contains(QPoint(1, 1)));
    // (17, 17) in the picture is the window's pixel (1, 1), which the outline cuts off.
    EXPECT_GT(Alpha(17, 17), 0);
    const TPremulTable& t = PremulTable();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            const int a = qAlpha(p);
            // Holds for clear pixels as well: with alpha 0 the table gives 0 for the three
            // channels.
            ASSERT_EQ(p, qRgba(t[74][a], t[121][a], t[161][a], a)) << x << "," << y;
        }
}

TEST(ShadowPicture, ARectangularWindowGetsARectangularShadow) {
    // An empty region stands for a window without a mask and must give the same picture as a
    // region covering the full rectangle.
    const QImage none = ShadowPicture({40, 30}, QRegion(), kBlue);
    const QImage rect = ShadowPicture({40, 30}, QRegion(0, 0, 40, 30), kBlue);
    EXPECT_EQ(none, rect);
    EXPECT_EQ(none.size(), QSize(72, 62));
    EXPECT_EQ(qAlpha(none.pixel(16, 16)), 0); // the window's own corner is covered
    EXPECT_GT(qAlpha(none.pixel(15, 15)), 0); // and the fringe starts right outside it
    // The opposite corner of the window: 16 + 39 = 55 and 16 + 29 = 45.
    EXPECT_EQ(qAlpha(none.pixel(55, 45)), 0);
}

} // namespace
