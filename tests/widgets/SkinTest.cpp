// The skin face, the nine-sliced window skin and the rounded outline, checked pixel by pixel.
#include "chrome/Skin.h"
#include "resources/Pictures.h"

#include <gtest/gtest.h>

namespace {

// Checks the drawn window parts by single pixels: first the 100 x 100 face, then the window skin
// made from it, the window outline and the button pictures. PaintSkin leaves out the magenta ring
// of the face, copies its corners and stretches the parts between them. A wrong pixel in the face
// can therefore fail the skin tests too, so look at the face tests first. Sizes passed in are
// logical, while positions are image pixels; the two differ by the scale given to SkinFace.
const QColor kMagenta(255, 0, 255);
const QColor kBorder(6, 32, 58);
const QColor kWhite(255, 255, 255);
const QColor kBody(224, 232, 241);

// Within a few steps of each channel: the title band is a gradient.
bool Near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(SkinFace, HasTheLayoutTheSlicerExpects) {
    const QImage face = SkinFace();
    ASSERT_EQ(face.size(), QSize(100, 100));
    EXPECT_FALSE(face.hasAlphaChannel());
    // The ring is one pixel wide, at 0 and 99; the border lies just inside it, at 1 and 98.
    for (QPoint p : {QPoint(0, 0), QPoint(99, 50), QPoint(50, 99), QPoint(0, 99)})
        EXPECT_EQ(face.pixelColor(p), kMagenta) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(1, 1), QPoint(98, 50), QPoint(50, 98), QPoint(1, 60)})
        EXPECT_EQ(face.pixelColor(p), kBorder) << p.x() << "," << p.y();
    // x 60 is clear of the icon, which the count below looks for left of x 40. The band ends at y
    // 31, one row above the white line.
    EXPECT_TRUE(Near(face.pixelColor(60, 3), QColor(71, 132, 180), 14));
    EXPECT_TRUE(Near(face.pixelColor(60, 31), QColor(13, 106, 175), 8));
    EXPECT_EQ(face.pixelColor(60, 32), kWhite);
    EXPECT_EQ(face.pixelColor(60, 33), kBody);
    EXPECT_EQ(face.pixelColor(60, 97), kBody);
    // The film-strip icon brightens the band's left end only.
    int iconPixels = 0;
    // Each comparison adds 1 when true, so the sum is the number of bright pixels.
    for (int y = 2; y < 32; ++y)
        for (int x = 2; x < 40; ++x)
            iconPixels += face.pixelColor(x, y).lightness() > 200;
    EXPECT_GT(iconPixels, 40);
}

TEST(SkinFace, IsCrispAtTwiceThePixels) {
    const QImage face = SkinFace(2.0);
    ASSERT_EQ(face.size(), QSize(200, 200));
    EXPECT_EQ(face.devicePixelRatio(), 2.0);
    // Every logical pixel becomes two: the ring takes 0 and 1, the border 2 and 3, and the white
    // line at y 32 becomes 64 and 65. Exact colours on both show that nothing was blended by
    // enlarging.
    EXPECT_EQ(face.pixelColor(1, 1), kMagenta);
    EXPECT_EQ(face.pixelColor(2, 2), kBorder);
    EXPECT_EQ(face.pixelColor(3, 3), kBorder);
    EXPECT_EQ(face.pixelColor(120, 64), kWhite);
    EXPECT_EQ(face.pixelColor(120, 65), kWhite);
    EXPECT_EQ(face.pixelColor(120, 66), kBody);
}

TEST(Skin, CornersKeepTheirPixelsAndEdgesStretch) {
    const QImage face = SkinFace();
    const QImage skin = PaintSkin(face, QSize(404, 232)).toImage();
    ASSERT_EQ(skin.size(), QSize(404, 232));
    EXPECT_EQ(skin.pixelColor(0, 0).alpha(), 0); // the magenta ring is not drawn
    EXPECT_EQ(skin.pixelColor(403, 231).alpha(), 0);
    EXPECT_EQ(skin.pixelColor(403, 100).alpha(), 0);
    EXPECT_EQ(skin.pixelColor(1, 1), kBorder);
    EXPECT_EQ(skin.pixelColor(402, 230), kBorder);
    EXPECT_EQ(skin.pixelColor(402, 120), kBorder); // right edge stretched down
    EXPECT_EQ(skin.pixelColor(200, 1), kBorder);   // top edge stretched across
    EXPECT_EQ(skin.pixelColor(200, 32), kWhite);
    EXPECT_EQ(skin.pixelColor(200, 150), kBody);
    EXPECT_EQ(skin.pixelColor(200, 230), kBorder);
    for (int y = 0; y < 40; ++y) { // the top-left corner with its icon is copied as it is
        for (int x = 0; x < 40; ++x) {
            // Magenta pixels are transparent in the skin, so they cannot be compared. The assert
            // ends the test at the first difference instead of reporting up to 1600.
            if (face.pixelColor(x, y) != kMagenta) {
                ASSERT_EQ(skin.pixelColor(x, y), face.pixelColor(x, y)) << x << "," << y;
            }
        }
    }
    // 380 is 24 short of the width 404, as 76 is 24 short of 100, so both name the same corner
    // pixel.
    EXPECT_EQ(skin.pixelColor(380, 15), face.pixelColor(76, 15)); // top-right corner
}

TEST(Skin, FillsALargeWindowAtTwiceThePixels) {
    const QPixmap skin = PaintSkin(SkinFace(2.0), QSize(889, 521));
    EXPECT_EQ(skin.deviceIndependentSize().toSize(), QSize(889, 521));
    const QImage image = skin.toImage();
    ASSERT_EQ(image.size(), QSize(1778, 1042));
    EXPECT_EQ(image.pixelColor(2, 2), kBorder);
    // Counting back from 1778 x 1042, the ring takes the last two columns and rows, and the border
    // the two before them: 1774 and 1775 across, 1038 and 1039 down.
    EXPECT_EQ(image.pixelColor(1774, 1038), kBorder);
    EXPECT_EQ(image.pixelColor(900, 64), kWhite);
    EXPECT_EQ(image.pixelColor(900, 600), kBody);
}

TEST(Skin, OutlineCutsTheCornersFromOneToTheSize) {
    const QRegion outline = RoundedWindowRegion(QSize(404, 232));
    // A QRect made from two points includes both, so this one is 403 x 231 pixels.
    EXPECT_EQ(outline.boundingRect(), QRect(QPoint(1, 1), QPoint(403, 231)));
    // 6, 6 must be inside while 1, 1 is not, which limits how much the rounding may cut from that
    // corner.
    for (QPoint p : {QPoint(200, 1), QPoint(1, 100), QPoint(403, 100), QPoint(200, 231), QPoint(6, 6)})
        EXPECT_TRUE(outline.contains(p)) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(0, 100), QPoint(1, 1), QPoint(403, 1), QPoint(403, 231), QPoint(1, 231)})
        EXPECT_FALSE(outline.contains(p)) << p.x() << "," << p.y();
}

TEST(Pictures, EveryButtonFaceRendersAtItsSize) {
    struct Face {
        const char* name;
        QSize size;
    };
    const Face faces[] = {
        {"ModeCut", {84, 84}},   {"ModeJoin", {84, 84}},  {"SysMin", {33, 20}},  {"SysClose", {47, 20}},
        {"Open", {72, 23}},      {"Cut", {72, 23}},       {"AddItem", {24, 24}}, {"DelItem", {24, 24}},
        {"Help", {24, 24}},      {"Play", {18, 18}},      {"Pause", {18, 18}},   {"Stop", {18, 18}},
        {"NextFrame", {18, 18}}, {"NextKey", {18, 18}},   {"PreKey", {18, 18}},  {"SetBegin", {22, 22}},
        {"SetEnd", {22, 22}},    {"GoToBegin", {22, 22}}, {"GoToEnd", {22, 22}}, {"Sound", {18, 18}},
        {"Muted", {18, 18}},     {"TaskButton", {78, 26}}};
    for (const Face& f : faces)
        for (QString name : {QString(f.name), QString(f.name) + "_hot"}) {
            const QPixmap picture = Picture(name, f.size);
            ASSERT_FALSE(picture.isNull()) << name.toStdString();
            EXPECT_EQ(picture.deviceIndependentSize().toSize(), f.size) << name.toStdString();
            // Compares each picture with its partner, the normal face with the hot one and the
            // other way round. A hot face that was never drawn differently fails here.
            EXPECT_NE(picture.toImage(),
                      Picture(name == f.name ? name + "_hot" : QString(f.name), f.size).toImage())
                << name.toStdString() << ": hot and normal look the same";
        }
    for (auto [name, size] : {std::pair{"TagStart", QSize(16, 16)}, std::pair{"TagEnd", QSize(16, 16)},
                              std::pair{"Flag", QSize(18, 13)}, std::pair{"StartHint", QSize(72, 72)}})
        EXPECT_FALSE(Picture(name, size).isNull()) << name;
    // An unknown name gives a null pixmap, which is what makes the isNull() checks above
    // meaningful.
    EXPECT_TRUE(Picture("NoSuchPicture", {10, 10}).isNull());
}

TEST(Pictures, TagMarksSitAtTheirOffsets) {
    // The start tag's pole is at x 13, the end tag's at x 3: the window places them by these.
    const QImage start = Picture("TagStart", {16, 16}).toImage();
    const QImage end = Picture("TagEnd", {16, 16}).toImage();
    // Row 14 is near the foot of the 16 rows. A limit of 200 leaves room for smoothed edges on the
    // pole, while the opposite side must be fully clear, so swapped or mirrored tags fail.
    EXPECT_GT(start.pixelColor(13, 14).alpha(), 200);
    EXPECT_EQ(start.pixelColor(4, 14).alpha(), 0);
    EXPECT_GT(end.pixelColor(3, 14).alpha(), 200);
    EXPECT_EQ(end.pixelColor(12, 14).alpha(), 0);
}

} // namespace
