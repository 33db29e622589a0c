// A text label that can size itself to its text, as the windows' designed labels do. A
// right-aligned label keeps its right edge while it grows or shrinks. The text property is
// redeclared so that texts set by name (language files) resize the label too.
#pragma once

#include <QLabel>

class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE SetText)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)

public:
    explicit TLabel(QWidget* parent = nullptr);
    TLabel(const QString& text, QWidget* parent);

    void SetText(const QString& text);
    // The text, cut in the middle with an ellipsis when it is wider than maxWidth pixels in the
    // label's font, so that its start and its end (a file name's number and extension) stay.
    void SetElidedText(const QString& text, int maxWidth);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    // Re-fits the label after its font changed.
    void FitToText();

protected:
    void changeEvent(QEvent* event) override;

private:
    bool autoSize_ = true;
};
