// The font names the windows use resolve to faces that can draw their texts.
#include "app/Fonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>

#include <algorithm>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

TEST(ProgramFonts, TahomaIsTheTahomaFaceWhereItIsInstalled) {
    RegisterProgramFonts();
    if (!QFile::exists(TahomaFontFiles().first()) && !QFontDatabase::hasFamily("Tahoma"))
        GTEST_SKIP() << "no Tahoma-compatible font on this machine (tools/install-deps.sh installs one)";
    for (const bool bold : {false, true}) {
        QFont font("Tahoma");
        font.setPixelSize(11);
        font.setBold(bold);
        const QFontInfo face(font);
        EXPECT_EQ(face.family(), "Tahoma");
        EXPECT_EQ(face.bold(), bold);
    }
}

TEST(ProgramFonts, TheChineseFontNameDrawsChineseTexts) {
    RegisterProgramFonts();
    QStringList faces = ChineseFontSubstitutes();
    faces.prepend(QString::fromUtf8("微软雅黑"));
    if (std::none_of(faces.begin(), faces.end(),
                     [](const QString& f) { return QFontDatabase::hasFamily(f); }))
        GTEST_SKIP() << "no CJK font on this machine (tools/install-deps.sh installs one)";
    QFont font(QString::fromUtf8("微软雅黑"));
    font.setPointSize(9);
    const QFontInfo face(font);
    EXPECT_TRUE(faces.contains(face.family())) << face.family().toStdString();
    // A face that has the glyphs itself, not one that leaves them to a fallback.
    const QFontMetrics metrics(QFont(face.family()));
    for (const char32_t glyph : {U'视', U'频', U'剪', U'切', U'合', U'并', U'：'})
        EXPECT_TRUE(metrics.inFontUcs4(glyph))
            << "U+" << std::hex << uint32_t(glyph) << " in " << face.family().toStdString();
    EXPECT_TRUE(metrics.inFontUcs4(U'A'));
}

} // namespace
