// A work window's key against the button it stands for. Each run starts a fresh window in the same
// state, presses, and returns what a person sees; the key must change what is seen exactly as a
// click of its button does, and the button's hint must name the key.
#pragma once

#include <QAbstractButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

struct TWindowKey {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char* Button; // the button the key stands for
    const char* Hint;   // that button's hint in English
};

using TSeen = std::vector<std::string>;
// Makes the fresh window, runs the press on it and returns what is seen.
using TRunOnFreshWindow = std::function<TSeen(const std::function<void(QWidget& window)>& press)>;

// Shows the window and waits until it is the active one, as keys need.
inline void ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

inline void ExpectKeyDoesWhatItsButtonDoes(const TWindowKey& key, const TRunOnFreshWindow& run) {
    const TSeen untouched = run([](QWidget&) {});
    const TSeen byKey = run([&](QWidget& window) {
        QTest::keyClick(&window, key.Key, key.Modifiers);
        auto* button = window.findChild<QAbstractButton*>(QLatin1String(key.Button));
        ASSERT_NE(button, nullptr) << key.Button;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(key.Hint));
    });
    const TSeen byButton = run([&](QWidget& window) {
        if (auto* button = window.findChild<QAbstractButton*>(QLatin1String(key.Button)))
            QTest::mouseClick(button, Qt::LeftButton);
    });
    EXPECT_NE(byKey, untouched) << "the key did nothing";
    EXPECT_EQ(byKey, byButton);
}
