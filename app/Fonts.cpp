#include "app/Fonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace {

const QString kTahoma = QStringLiteral("Tahoma");
const QString kChinese = QStringLiteral("微软雅黑");

void RegisterTahoma() {
    if (QFontDatabase::hasFamily(kTahoma))
        return;
    // Without these files the name resolves to the system's sans face.
    for (const QString& path : TahomaFontFiles())
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
}

} // namespace

QStringList ChineseFontSubstitutes() {
    return {QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
            QStringLiteral("Droid Sans Fallback")};
}

QStringList TahomaFontFiles() {
    // Where Debian's fonts-wine puts it. Its bold file is left out: it draws the letters with
    // the regular strokes, only spaced wider, so bold titles would look regular. With the regular
    // face alone, bold texts are drawn by thickening it.
    return {QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")};
}

void RegisterProgramFonts() {
    RegisterTahoma();
    if (!QFontDatabase::hasFamily(kChinese))
        QFont::insertSubstitutions(kChinese, ChineseFontSubstitutes());
}
