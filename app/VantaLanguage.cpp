// The launcher's language menu: the languages listed in Languages/Lug.idx that have a language
// file, each with its flag, and applying the one the user picks.
#include "app/UnitVanta.h"

#include "app/QtTranslations.h"
#include "lang/Language.h"
#include "widgets/Label.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

namespace {

const QSize kFlagSize(18, 13);
constexpr QRgb kTransparentColour = 0xFF00FF; // magenta

// Spaces and control characters go at both ends of an index line.
QString TrimLine(const QString& line) {
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && line[first].unicode() <= 0x20)
        ++first;
    while (last > first && line[last - 1].unicode() <= 0x20)
        --last;
    return line.mid(first, last - first);
}

// A name becomes part of a menu item's identifier ("PM_" + name), so it is one word.
bool IsLanguageName(const QString& name) {
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_]+$"));
    return word.match(name).hasMatch();
}

// The index's names in file order; a line that is not a single word, or repeats a name, is left out.
QStringList ReadIndexNames(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList names;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString name = TrimLine(line);
        if (IsLanguageName(name) && !names.contains(name))
            names << name;
    }
    return names;
}

// The flag bitmap with magenta made transparent, at the image list's size; null when unreadable.
QPixmap LoadFlag(const QString& path) {
    QImage image(path);
    if (image.isNull())
        return {};
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) == kTransparentColour)
                row[x] = 0;
    }
    if (image.size() != kFlagSize)
        image = image.scaled(kFlagSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return QPixmap::fromImage(image);
}

} // namespace

void TFrmVanta::BuildLanguageMenu() {
    const QString indexPath = LanguageFolder() + QStringLiteral("Lug.idx");
    if (!QFileInfo::exists(indexPath))
        return;
    for (const QString& name : ReadIndexNames(indexPath)) {
        if (!QFileInfo(LanguageFilePath(name)).isFile())
            continue;
        QPixmap flag = LoadFlag(LanguageFolder() + name + QStringLiteral(".bmp"));
        if (flag.isNull())
            flag = Language->pixmap(); // the designed default flag stands in
        AddLanguageItem(name, flag);
    }
}

void TFrmVanta::AddLanguageItem(const QString& name, const QPixmap& flag) {
    const int index = int(LanguageNames.size());
    ImageListLanguage << flag;
    auto* item = new QAction(QIcon(flag), name, PopupMenuLanguage);
    item->setObjectName(QStringLiteral("PM_") + name);
    item->setProperty("Tag", index);
    connect(item, &QAction::triggered, this,
            [this, item] { ApplyLanguage(LanguageNames.value(item->property("Tag").toInt())); });
    PopupMenuLanguage->addAction(item);
    LanguageNames << name;
}

void TFrmVanta::LanguageClick() {
    // The menu hangs from the flag's bottom-left corner.
    PopupMenuLanguage->popup(Language->mapToGlobal(QPoint(-1, Language->height() + 1)));
}

void TFrmVanta::ApplyLanguage(const QString& name) {
    const qsizetype index = LanguageNames.indexOf(name);
    if (index < 0 || name == CurrentLanguage())
        return;
    SetCurrentLanguage(name);
    const QString path = LanguageFilePath(name);
    LoadMessageTable(path);
    UseQtTranslations(name);
    // The taskbar's text, unless the language file names the launcher otherwise. Not the
    // application's display name: the desktop would append that to every window's caption.
    setWindowTitle(ProgramTitle(name));
    ApplyLanguageToForm(this, path);
    ShowFlag(int(index));
    SetTitleAndFonts(name);
}

void TFrmVanta::ShowFlag(int index) {
    QPixmap picture(kFlagSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, ImageListLanguage.at(index));
    painter.end();
    Language->resize(kFlagSize);
    Language->setPixmap(picture);
}

bool TFrmVanta::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Language && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && Language->rect().contains(mouse->position().toPoint())) {
            LanguageClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
