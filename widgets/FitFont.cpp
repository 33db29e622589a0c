#include "widgets/FitFont.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace {

int WidestText(const QFont& font, const QStringList& texts) {
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
}

} // namespace

void FitFontToRoom(QWidget* control, const QStringList& texts, int room) {
    // The parent's font taken whole: under a style sheet an empty font falls back to the
    // system's face instead of inheriting the window's.
    const QWidget* parent = control->parentWidget();
    QFont trial = parent ? parent->font() : QApplication::font();
    if (WidestText(trial, texts) > room) {
        int pixels = QFontInfo(trial).pixelSize();
        while (pixels > kSmallestFitPixels) {
            trial.setPixelSize(--pixels);
            if (WidestText(trial, texts) <= room)
                break;
        }
    }
    control->setFont(trial);
}

int TextRoom(const QLineEdit& line) {
    QStyleOptionFrame option;
    option.initFrom(&line);
    option.rect = line.rect();
    option.lineWidth =
        line.hasFrame() ? line.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &line) : 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = line.style()->subElementRect(QStyle::SE_LineEditContents, &option, &line);
    constexpr int kLineEditMargin = 2; // Qt keeps this much free on each side of the text
    return contents.marginsRemoved(line.textMargins()).width() - 2 * kLineEditMargin;
}

int TextRoom(const QComboBox& list) {
    QStyleOptionComboBox option;
    option.initFrom(&list);
    option.editable = list.isEditable();
    option.frame = list.hasFrame();
    option.subControls = QStyle::SC_All;
    const QRect field =
        list.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &list);
    return field.width() - 2; // the shown entry is drawn one pixel in from each side
}
