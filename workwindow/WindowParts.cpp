/*
 * Builds the named, fixed-geometry widgets of the work windows and scales pictures into
 * thumbnails. The makers pass parent, name and rectangle to Control and then set the look;
 * CaptionButton builds on Button, and DrawIntoThumbnail takes its target size from FitSize.
 */
#include "workwindow/WindowParts.h"

#include "resources/Pictures.h"
#include "widgets/BitmapButton.h"
#include "widgets/Controls.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace parts {

TFlatPanel* Panel(QWidget* parent, const char* name, QRect geometry, QColor colour, bool framed) {
    auto* panel = Control<TFlatPanel>(parent, name, geometry);
    panel->SetColor(colour);
    panel->SetFrameColor(kFrame);
    panel->SetFrameVisible(framed);
    return panel;
}

TLabel* Label(QWidget* parent, const char* name, QPoint place, const QString& text) {
    auto* label = Control<TLabel>(parent, name, QRect(place, QSize(0, 0)));
    label->SetText(text);
    return label;
}

TLabel* RightLabel(QWidget* parent, const char* name, int right, int top, const QString& text) {
    // QRect's right edge is left + width - 1, so with right = 100 the label covers 91 to 100.
    auto* label = Control<TLabel>(parent, name, QRect(right - 9, top, 10, 13));
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    label->SetText(text);
    return label;
}

TBitmapButton* Button(QWidget* parent, const char* name, QRect geometry, const QString& picture,
                      const QString& hint) {
    auto* button = Control<TBitmapButton>(parent, name, geometry);
    button->SetPictures(Picture(picture, geometry.size()),
                        Picture(picture + QStringLiteral("_hot"), geometry.size()));
    button->setToolTip(hint);
    return button;
}

TBitmapButton* CaptionButton(QWidget* parent, const char* name, QRect geometry, const QString& picture,
                             const QString& caption, int indent) {
    // No hint is passed, so the tooltip stays empty and TMediaWindow::AddKey falls back to the
    // caption.
    auto* button = Button(parent, name, geometry, picture);
    button->setText(caption);
    button->SetCaptionIndent(indent);
    return button;
}

QSize FitSize(QSize size, QSize box) {
    if (box.width() >= size.width() && box.height() >= size.height())
        return size;
    // The tighter side decides: 1920x1080 in 160x120 gives min(0.083, 0.111), hence 160x90.
    const double scale = std::min(double(box.width()) / size.width(), double(box.height()) / size.height());
    // nearbyint rounds halves to even in the default rounding mode.
    return {int(std::nearbyint(size.width() * scale)), int(std::nearbyint(size.height() * scale))};
}

void DrawIntoThumbnail(QLabel* thumbnail, const QImage& picture, QSize size) {
    // This is a copy of the label's pixmap, which must already exist because its size is the box.
    QPixmap drawn = thumbnail->pixmap();
    const QSize box = drawn.deviceIndependentSize().toSize();
    const QSize fitted = FitSize(size, box);
    {
        // The painter must end before the pixmap is handed back to the label.
        QPainter painter(&drawn);
        // Fitted in the window's units, resampled at the thumbnail's own pixel ratio.
        const qreal ratio = drawn.devicePixelRatio();
        // The aspect is already settled in fitted; at ratio 2, 160x90 units become 320x180 pixels.
        QImage scaled = picture.scaled(fitted * ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        scaled.setDevicePixelRatio(ratio);
        painter.drawImage(QPoint((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2),
                          scaled);
    }
    thumbnail->setPixmap(drawn);
}

void MaskFloatingPointExceptions() {
#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))
    // This glibc extension affects only the calling thread, so each thread needs its own call.
    fedisableexcept(FE_ALL_EXCEPT);
#endif
}

} // namespace parts
