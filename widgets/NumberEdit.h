// A whole-number edit field. The user may type digits and a leading sign; other keys are
// refused with a beep. When the user leaves the field (or presses Enter) the value is kept
// within minimum..maximum and an emptied field becomes the minimum. Values set by the program
// are shown as they are, without that limit. Out of focus the value is shown with a display
// format ("0" plain, ",0;(,0)" grouped with the locale's separator and negatives in
// parentheses); while the user edits it the plain number is shown.
#pragma once

#include <QLineEdit>
#include <QLocale>

class TNumberEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int value READ Value WRITE SetValue NOTIFY ValueChanged)
    Q_PROPERTY(int minimum READ Minimum WRITE SetMinimum)
    Q_PROPERTY(int maximum READ Maximum WRITE SetMaximum)
    Q_PROPERTY(QString displayFormat READ DisplayFormat WRITE SetDisplayFormat)

public:
    explicit TNumberEdit(QWidget* parent = nullptr);

    int Value() const { return value_; }
    // Shows value without applying the limits.
    void SetValue(int value);
    int Minimum() const { return minimum_; }
    void SetMinimum(int minimum) { minimum_ = minimum; }
    int Maximum() const { return maximum_; }
    void SetMaximum(int maximum) { maximum_ = maximum; }
    const QString& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString& format);

    // Formats value with sections "positive;negative;zero" of digit placeholders ("0", "#"),
    // a "," among them for thousands grouping, and literal characters around them.
    static QString FormatNumber(qint64 value, const QString& format, const QLocale& locale);

signals:
    // Every change of the value, typed or set by the program.
    void ValueChanged(int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void TextEdited(const QString& text);
    void ApplyLimits();
    void ShowValue(bool formatted);
    void StoreValue(int value);

    int value_ = 0;
    int minimum_ = 0;
    int maximum_ = 0; // no limits while minimum and maximum are both 0
    QString displayFormat_ = QStringLiteral("0");
};
