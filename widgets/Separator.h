// A horizontal separator line, plain or fading out along its length. It paints only.
#pragma once

#include <QColor>
#include <QWidget>

class TSeparator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor color READ Color WRITE SetColor)
    Q_PROPERTY(bool gradient READ Gradient WRITE SetGradient)

public:
    explicit TSeparator(QWidget* parent = nullptr);

    QColor Color() const { return color_; }
    void SetColor(const QColor& color);
    // When set, the line fades from its colour at the left to nothing at the right.
    bool Gradient() const { return gradient_; }
    void SetGradient(bool gradient);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_{0x32, 0x98, 0xCC};
    bool gradient_ = false;
};
