// A plain panel: a background colour and an optional one-pixel flat frame in its own colour.
// Tag is free for the window (a row number, a mark).
#pragma once

#include <QColor>
#include <QWidget>

class TFlatPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QColor FrameColor READ FrameColor WRITE SetFrameColor)
    Q_PROPERTY(bool FrameVisible READ FrameVisible WRITE SetFrameVisible)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    explicit TFlatPanel(QWidget* parent = nullptr);

    QColor Color() const { return color_; }
    void SetColor(const QColor& color);
    QColor FrameColor() const { return frameColor_; }
    void SetFrameColor(const QColor& color);
    bool FrameVisible() const { return frameVisible_; }
    void SetFrameVisible(bool visible);
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_{0xDB, 0xE4, 0xED};
    QColor frameColor_{0x32, 0x98, 0xCC};
    bool frameVisible_ = false;
    int tag_ = 0;
};
