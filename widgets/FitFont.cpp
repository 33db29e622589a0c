#include "widgets/FitFont.h"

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
    control->setFont(QFont()); // the inherited font first
    if (WidestText(control->font(), texts) <= room)
        return;
    QFont trial = control->font();
    int pixels = QFontInfo(trial).pixelSize();
    while (pixels > kSmallestFitPixels) {
        trial.setPixelSize(--pixels);
        if (WidestText(trial, texts) <= room)
            break;
    }
    QFont smaller; // only the size is the control's own
    smaller.setPixelSize(pixels);
    control->setFont(smaller);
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
