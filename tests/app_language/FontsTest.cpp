// The font names the windows use resolve to faces that can draw their texts.
#include "app/Fonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>

#include <ostream>

// GoogleTest finds this printer through the namespace of QString, the global one, so it must stay
// outside the unnamed namespace below.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

TEST(ProgramFonts, TahomaIsTheTahomaFaceWhereItIsInstalled) {
    RegisterProgramFonts();
    // Either sign of the font is enough to run the test: the file the program would register, or a
    // family the system already has.
    if (!QFile::exists(TahomaFontFiles().first()) && !QFontDatabase::hasFamily("Tahoma"))
        GTEST_SKIP() << "no Tahoma-compatible font on this machine (tools/install-deps.sh installs one)";
    for (const bool bold : {false, true}) {
        QFont font("Tahoma");
        font.setPixelSize(11);
        font.setBold(bold);
        // QFontInfo describes the face actually matched, whereas QFont would only repeat what was
        // asked for.
        const QFontInfo face(font);
        EXPECT_EQ(face.family(), "Tahoma");
        EXPECT_EQ(face.bold(), bold);
    }
}

// Dark pixels of a text drawn black on white.
int Ink(const QFont& font, const QString& text) {
    // The 8 extra pixels leave a margin of 4 on each side, so strokes reaching past the advance
    // width are still counted.
    QImage image(QFontMetrics(font).horizontalAdvance(text) + 8, QFontMetrics(font).height() + 8,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText takes the baseline as its y, so the ascent is added to the top margin.
    painter.drawText(4, 4 + QFontMetrics(font).ascent(), text);
    painter.end();
    int ink = 0;
    // Antialiased edge pixels count only when darker than mid-grey; each comparison adds 0 or 1.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

// The titles and headings: bold must look bold, not only stand wider.
TEST(ProgramFonts, BoldTahomaTextsAreDrawnWithThickerStrokes) {
    RegisterProgramFonts();
    if (!QFile::exists(TahomaFontFiles().first()) && !QFontDatabase::hasFamily("Tahoma"))
        GTEST_SKIP() << "no Tahoma-compatible font on this machine (tools/install-deps.sh installs one)";
    for (const int pixels : {12, 15}) {
        QFont regular("Tahoma");
        regular.setPixelSize(pixels);
        QFont bold = regular;
        bold.setBold(true);
        const QString title = "Orvia Cutter Joiner 2.1.0.0";
        // Bold needs more than a quarter extra ink: if the regular text has 400 dark pixels, bold
        // must have at least 501. The same title and pixel size are used for both, so the weight
        // makes the difference.
        EXPECT_GT(Ink(bold, title), Ink(regular, title) * 5 / 4) << pixels << " px";
    }
}

TEST(ProgramFonts, TheChineseFontNameDrawsChineseTexts) {
    RegisterProgramFonts();
    // The requested name is added to its substitutes, since a machine may have the real font. The
    // test is skipped only when none of these families is installed.
    QStringList faces = ChineseFontSubstitutes();
    faces.prepend(QString::fromUtf8("微软雅黑"));
    if (std::none_of(faces.begin(), faces.end(),
                     [](const QString& f) { return QFontDatabase::hasFamily(f); }))
        GTEST_SKIP() << "no CJK font on this machine (tools/install-deps.sh installs one)";
    QFont font(QString::fromUtf8("微软雅黑"));
    font.setPointSize(9);
    const QFontInfo face(font);
    // The resolved face may be any family from the list; a system default outside it fails here.
    EXPECT_TRUE(faces.contains(face.family())) << face.family().toStdString();
    // A face that has the glyphs itself, not one that leaves them to a fallback.
    const QFontMetrics metrics(QFont(face.family()));
    for (const char32_t glyph : {U'视', U'频', U'剪', U'切', U'合', U'并', U'：'})
        EXPECT_TRUE(metrics.inFontUcs4(glyph))
            << "U+" << std::hex << uint32_t(glyph) << " in " << face.family().toStdString();
    // Interface texts mix in Latin letters, so the face must hold those as well.
    EXPECT_TRUE(metrics.inFontUcs4(U'A'));
}

} // namespace
