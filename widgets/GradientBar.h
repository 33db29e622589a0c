// A progress bar: a percentage 0..100 drawn as a gradient ending in BarColor on BackColor,
// inside a one-pixel frame in BarColor.
#pragma once

#include <QColor>
#include <QWidget>

class TGradientBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Percent READ Percent WRITE SetPercent NOTIFY PercentChanged)
    Q_PROPERTY(QColor BarColor READ BarColor WRITE SetBarColor)
    Q_PROPERTY(QColor BackColor READ BackColor WRITE SetBackColor)

public:
    explicit TGradientBar(QWidget* parent = nullptr);

    int Percent() const { return percent_; }
    void SetPercent(int percent); // clamped to 0..100
    QColor BarColor() const { return barColor_; }
    void SetBarColor(const QColor& color);
    QColor BackColor() const { return backColor_; }
    void SetBackColor(const QColor& color);

    // Width in pixels of the filled part inside the frame.
    int FilledWidth() const;

    QSize sizeHint() const override { return {200, 16}; }

signals:
    void PercentChanged(int percent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int percent_ = 0;
    QColor barColor_{0x32, 0x98, 0xCC};
    QColor backColor_{0xDB, 0xE4, 0xED};
};
