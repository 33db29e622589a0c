// Drives the dialogs as a user would, through the modal seam: the test's handler receives the
// dialog that would run modally, works its controls (found by name) and returns its result.
#pragma once

#include "QtPrinters.h"
#include "widgets/Seams.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

template <class T> T* Control(QWidget& window, const char* name) {
    T* control = window.findChild<T*>(QLatin1String(name));
    EXPECT_NE(control, nullptr) << "no control " << name;
    return control;
}

inline QComboBox* List(QWidget& window, const char* name) {
    return Control<QComboBox>(window, name);
}
inline QLineEdit* Edit(QWidget& window, const char* name) {
    return Control<QLineEdit>(window, name);
}

inline QStringList Items(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// Picks the entry with exactly this text, as a click in the drop-down list does.
inline void Choose(QComboBox* list, const QString& text) {
    const int index = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_GE(index, 0) << "no entry " << text.toStdString() << " in " << list->objectName().toStdString();
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// Shows the dialog as the modal loop would and makes it the active window, so focus moves.
inline void ShowActive(QDialog& dialog) {
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

// Installs handlers for one test and removes them when it ends.
class TSeamScope {
public:
    TSeamScope() = default;
    ~TSeamScope() {
        SetModalHandler(nullptr);
        SetMessageHandler(nullptr);
        SetFolderHandler(nullptr);
        SetDesktopHandler(nullptr);
    }
    TSeamScope(const TSeamScope&) = delete;
    TSeamScope& operator=(const TSeamScope&) = delete;

    // Every modal showing runs work on the shown dialog, as the user's part of the modal loop.
    // A dialog still shown afterwards is closed with Cancel, as with the close button.
    void OnModal(std::function<void(QDialog&)> work) {
        SetModalHandler([work = std::move(work)](QDialog& dialog) {
            dialog.setResult(QDialog::Rejected);
            ShowActive(dialog);
            work(dialog);
            if (dialog.isVisible())
                dialog.reject();
            return dialog.result();
        });
    }
    // Records every message box and answers OK.
    void RecordMessages() {
        SetMessageHandler([this](const TShownMessage& shown) {
            messages.push_back(shown);
            return TMsgResult::Ok;
        });
    }

    std::vector<TShownMessage> messages;
};
