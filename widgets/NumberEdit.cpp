/*
 * Edits a whole number, keeping the stored value apart from the shown text. Keys are screened in
 * keyPressEvent, then TextEdited stores what the text means at once, still without the limits.
 * Enter and loss of focus call ApplyLimits before ShowValue, because the limits look at the text
 * the user left behind. Every change of the value goes through StoreValue, which signals only real
 * changes.
 */
#include "widgets/NumberEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <climits>

namespace {

const QRegularExpression& TypedNumberPattern() {
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]*$"));
    return pattern;
}

bool HasDigits(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

bool IsPlaceholderRun(QChar c) {
    return c == u'0' || c == u'#' || c == u',';
}

// Digits of magnitude, at least minDigits of them, grouped by threes when asked.
QString Digits(quint64 magnitude, int minDigits, bool grouped, const QLocale& locale) {
    // Zero without a "0" placeholder gives no digits at all.
    QString digits = magnitude == 0 && minDigits == 0 ? QString() : QString::number(magnitude);
    if (digits.size() < minDigits)
        digits.prepend(QString(minDigits - digits.size(), u'0'));
    // Going from the right keeps the positions still to come valid: 1234567 gets its separators at
    // 4, then at 1.
    if (grouped)
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, locale.groupSeparator());
    return digits;
}

} // namespace

TNumberEdit::TNumberEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new QRegularExpressionValidator(TypedNumberPattern(), this)); // guards pasting
    // Only the user's edits raise textEdited, so the setText in ShowValue never feeds formatted
    // text back into the value.
    connect(this, &QLineEdit::textEdited, this, &TNumberEdit::TextEdited);
    ShowValue(true);
}

void TNumberEdit::SetValue(int value) {
    StoreValue(value);
    ShowValue(!hasFocus());
}

void TNumberEdit::SetDisplayFormat(const QString& format) {
    displayFormat_ = format;
    ShowValue(!hasFocus());
}

QString TNumberEdit::FormatNumber(qint64 value, const QString& format, const QLocale& locale) {
    const QStringList sections = format.split(u';');
    QString section = sections.value(0);
    bool minusSign = false;
    if (value < 0) {
        // The minus sign is added only when the format has no negative section: -5 is "-5" with
        // "0" but "(5)" with "0;(0)".
        minusSign = sections.value(1).isEmpty();
        if (!minusSign)
            section = sections.value(1);
    } else if (value == 0 && !sections.value(2).isEmpty()) {
        section = sections.value(2);
    }
    // Negating the unsigned form also works for the smallest qint64, whose magnitude has no signed
    // counterpart.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);

    qsizetype first = 0;
    while (first < section.size() && !IsPlaceholderRun(section[first]))
        ++first;
    // A section without placeholders is shown as it stands, with neither number nor sign.
    if (first == section.size())
        return section;
    qsizetype last = section.size() - 1;
    // This needs no bounds check, since the search above has already found a placeholder.
    while (!IsPlaceholderRun(section[last]))
        --last;
    const QString run = section.mid(first, last - first + 1);
    const QString number = Digits(magnitude, int(run.count(u'0')), run.contains(u','), locale);
    return section.left(first) + (minusSign ? QStringLiteral("-") : QString()) + number +
           section.mid(last + 1);
}

void TNumberEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ApplyLimits();
        ShowValue(false);
        QLineEdit::keyPressEvent(event); // lets the dialog's default button act
        return;
    }
    const QString typed = event->text();
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Shortcuts and keys without printable text, such as Backspace, skip the check and go straight
    // to the base class.
    if (!command && !typed.isEmpty() && typed.at(0).isPrint()) {
        QString candidate = text();
        qsizetype at = cursorPosition();
        if (hasSelectedText()) {
            at = selectionStart();
            candidate.remove(at, selectedText().size());
        }
        candidate.insert(at, typed);
        if (!TypedNumberPattern().match(candidate).hasMatch()) {
            QApplication::beep();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TNumberEdit::focusInEvent(QFocusEvent* event) {
    // The plain text goes in before the base class handles the focus, because setText would undo a
    // selection made there.
    ShowValue(false);
    QLineEdit::focusInEvent(event);
}

void TNumberEdit::focusOutEvent(QFocusEvent* event) {
    ApplyLimits();
    ShowValue(true);
    QLineEdit::focusOutEvent(event);
}

void TNumberEdit::TextEdited(const QString& text) {
    bool ok = false;
    const qint64 typed = text.toLongLong(&ok);
    // Reading into 64 bits lets 3000000000 parse and then be clamped to INT_MAX.
    if (ok)
        StoreValue(int(std::clamp<qint64>(typed, INT_MIN, INT_MAX)));
    else if (HasDigits(text)) // too many digits for an int
        StoreValue(text.startsWith(u'-') ? INT_MIN : INT_MAX);
    else
        StoreValue(0); // empty or a sign alone
}

void TNumberEdit::ApplyLimits() {
    if (minimum_ == 0 && maximum_ == 0)
        return;
    // The text only tells whether the field was emptied. With limits 5 and 60, a typed 90 becomes
    // 60 and an empty field 5. The minimum must not exceed the maximum, as std::clamp requires.
    StoreValue(HasDigits(text()) ? std::clamp(value_, minimum_, maximum_) : minimum_);
}

void TNumberEdit::ShowValue(bool formatted) {
    setText(formatted ? FormatNumber(value_, displayFormat_, locale()) : QString::number(value_));
}

void TNumberEdit::StoreValue(int value) {
    if (value == value_)
        return;
    value_ = value;
    emit ValueChanged(value_);
}
