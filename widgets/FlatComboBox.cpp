#include "widgets/FlatComboBox.h"

#include "widgets/FitFont.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr int kArrowWidth = 18; // pixels at the right end that open the list
constexpr int kRowPadding = 2;  // pixels above and below a drop-down row's text, together

// Every row of the drop-down list at least a full line of its font high: the list may draw in
// the field's font while the rows were measured in another (a smaller fitted size, or a CJK
// font with tall glyphs), and lines must not touch.
class TFullLineRows : public QStyledItemDelegate {
public:
    explicit TFullLineRows(QComboBox* list) : QStyledItemDelegate(list), list_(list) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int line =
            std::max({QFontMetrics(option.font).lineSpacing(), list_->fontMetrics().lineSpacing(),
                      list_->view()->fontMetrics().lineSpacing()});
        size.setHeight(std::max(size.height(), line + kRowPadding));
        return size;
    }

private:
    QComboBox* list_;
};

} // namespace

TFlatComboBox::TFlatComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setItemDelegate(new TFullLineRows(this));
    ApplyLook();
    QAbstractItemModel* entries = model();
    connect(entries, &QAbstractItemModel::rowsInserted, this, &TFlatComboBox::FitFontToEntries);
    connect(entries, &QAbstractItemModel::rowsRemoved, this, &TFlatComboBox::FitFontToEntries);
    connect(entries, &QAbstractItemModel::dataChanged, this, &TFlatComboBox::FitFontToEntries);
    connect(entries, &QAbstractItemModel::modelReset, this, &TFlatComboBox::FitFontToEntries);
}

void TFlatComboBox::FitFontToEntries() {
    if (fitting_)
        return;
    fitting_ = true;
    QStringList entries;
    for (int i = 0; i < count(); ++i)
        entries << itemText(i);
    FitFontToRoom(this, entries, TextRoom(*this));
    fitting_ = false;
}

void TFlatComboBox::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    // The window's font changed (a language applied): fit its new family and size.
    if (event->type() == QEvent::FontChange)
        FitFontToEntries();
}

void TFlatComboBox::SetFrameColor(const QColor& color) {
    frameColor_ = color;
    ApplyLook();
}

void TFlatComboBox::ApplyLook() {
    // "combobox-popup: 0" gives a plain list below the field that honours maxVisibleItems.
    const QString frame = frameColor_.name();
    // Both %1 marks take the frame colour, and %2 takes the width that paintEvent also uses to
    // place the chevron.
    setStyleSheet(QStringLiteral("QComboBox { border: 1px solid %1; background: white; padding: 0 3px;"
                                 " combobox-popup: 0; }"
                                 "QComboBox:disabled { border-color: #B8CCDA; }"
                                 "QComboBox::drop-down { border: none; width: %2px; }"
                                 "QComboBox QAbstractItemView { border: 1px solid %1; background: white;"
                                 " outline: none; selection-background-color: #D2E6F3;"
                                 " selection-color: #1B5F85; }")
                      .arg(frame)
                      .arg(kArrowWidth));
    update();
}

void TFlatComboBox::paintEvent(QPaintEvent* event) {
    // The field and its text come first, so the chevron lands on top of them.
    QComboBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At a width of 120 the centre is x = 120 - 9 - 1 = 110, the middle of the arrow strip inside
    // the one-pixel frame.
    const QPointF centre(width() - kArrowWidth / 2.0 - 1, height() / 2.0 + 0.5);
    QPainterPath chevron;
    chevron.moveTo(centre + QPointF(-3.5, -2));
    chevron.lineTo(centre + QPointF(0, 1.5));
    chevron.lineTo(centre + QPointF(3.5, -2));
    QColor ink = isEnabled() ? frameColor_ : QColor(0xB8, 0xCC, 0xDA);
    if (isEnabled() && underMouse())
        ink = ink.darker(130);
    painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);
}
