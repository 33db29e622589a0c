// A drop-down list without typing, drawn flat: white field, a one-pixel frame in its frame
// colour and a small chevron, and a plain list that shows at most maxVisibleItems rows. Every
// entry shows whole when chosen: the list takes a smaller font size when its widest entry
// would not fit (see FitFont.h). Each drop-down row is at least a line of the font high.
#pragma once

#include <QColor>
#include <QComboBox>

class TFlatComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QColor frameColor READ FrameColor WRITE SetFrameColor)

public:
    explicit TFlatComboBox(QWidget* parent = nullptr);

    QColor FrameColor() const { return frameColor_; }
    void SetFrameColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyLook();
    void FitFontToEntries();

    QColor frameColor_{0x32, 0x98, 0xCC};
    bool fitting_ = false; // the fit's own font change is no reason to fit again
};
