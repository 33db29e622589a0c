// The window's keys: each presses its button, so it does exactly what a click does (nothing while
// the button is disabled), and the button's hint names the key after its own text.
#include "workwindow/MediaWindow.h"

#include "widgets/BitmapButton.h"
#include "widgets/FlatPanel.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

namespace {

bool IsTextField(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

} // namespace

bool TMediaWindow::KeysAllowed() const {
    // A key typed into a field belongs to the field; while a job runs the window takes none.
    return !Working && PanelProcess->isHidden() && !IsTextField(QApplication::focusWidget());
}

void TMediaWindow::AddKey(const QKeySequence& key, const std::function<void()>& action) {
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, action] {
        if (KeysAllowed())
            action();
    });
}

void TMediaWindow::AddKey(const QKeySequence& key, const QString& keyText,
                          const QList<TBitmapButton*>& buttons) {
    // Of a pair in one place (play and pause), the one shown.
    AddKey(key, [buttons] {
        for (TBitmapButton* button : buttons)
            if (!button->isHidden()) {
                button->click();
                return;
            }
    });
    // A button without a hint of its own is named by its caption.
    for (TBitmapButton* button : buttons) {
        const QString hint = button->toolTip().isEmpty() ? button->text() : button->toolTip();
        button->setToolTip(hint + QStringLiteral(" (") + keyText + QLatin1Char(')'));
    }
}

void TMediaWindow::keyPressEvent(QKeyEvent* event) {
    // Escape has no role here: a dialog would close on it, and one stray press would lose the list.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
