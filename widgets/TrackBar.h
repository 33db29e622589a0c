// A horizontal track bar: a thin groove, a selection range drawn in its own colour and a thumb.
// Values run from Min to Max; value Min sits kMarginLeft pixels from the left edge and Max
// kMarginRight pixels from the right edge, so a window can put markers over exact values.
// Changed is emitted for every change of Position, whether the user or the program made it.
#pragma once

#include <QColor>
#include <QWidget>

class TTrackBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Min READ Min WRITE SetMin)
    Q_PROPERTY(int Max READ Max WRITE SetMax)
    Q_PROPERTY(int Position READ Position WRITE SetPosition NOTIFY Changed)
    Q_PROPERTY(int PageSize READ PageSize WRITE SetPageSize)
    Q_PROPERTY(int SelStart READ SelStart WRITE SetSelStart)
    Q_PROPERTY(int SelEnd READ SelEnd WRITE SetSelEnd)
    Q_PROPERTY(QColor SelColor READ SelColor WRITE SetSelColor)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    static constexpr int kMarginLeft = 10; // pixels from the left edge to value Min
    static constexpr int kMarginRight = 9; // pixels from value Max to the right edge
    static constexpr int kThumbWidth = 11;

    explicit TTrackBar(QWidget* parent = nullptr);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    int PageSize() const { return pageSize_; }
    int SelStart() const { return selStart_; }
    int SelEnd() const { return selEnd_; }
    QColor SelColor() const { return selColor_; }
    int Tag() const { return tag_; }

    void SetMin(int value);
    void SetMax(int value);
    void SetPosition(int value);
    void SetPageSize(int value) { pageSize_ = value; }
    void SetSelStart(int value);
    void SetSelEnd(int value);
    void SetSelColor(const QColor& color);
    void SetTag(int tag) { tag_ = tag; }

    // The x of a value's centre in this widget's pixels, and the value nearest to an x.
    int ValueToX(int value) const;
    int XToValue(int x) const;

    QSize sizeHint() const override { return {150, 22}; }

signals:
    void Changed(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int Span() const { return max_ - min_; }
    int TrackWidth() const { return std::max(1, width() - kMarginLeft - kMarginRight); }

    int min_ = 0;
    int max_ = 10;
    int position_ = 0;
    int pageSize_ = 1;
    int selStart_ = 0;
    int selEnd_ = 0;
    QColor selColor_{0x32, 0x98, 0xCC};
    int tag_ = 0;
    bool dragging_ = false;
};
