// The join window's keys: each does what its button does and its hint names it; none acts while
// a job's progress panel is up.
#include "JoinDriver.h"
#include "KeyVersusButton.h"

#include "widgets/BitmapButton.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"

#include <QTest>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Gives each key its own test. After turns one way of pressing into a list of strings, so the
// effects of a key and of its button can be compared as a whole.
class JoinKey : public JoinTest, public ::testing::WithParamInterface<TWindowKey> {
protected:
    // A fresh window listing A to D, B playing and C selected; then `press`, and what a person
    // sees and what the player was asked.
    TSeen After(const std::function<void(QWidget&)>& press) {
        // Replaces the window of the fixture, so nothing done by an earlier press is left in the
        // list. The new window is built before the old one is destroyed.
        window = std::make_unique<TFrmBrisa>();
        ShowActive(*window);
        AddLettered("ABCD");
        QTest::mouseDClick(window->Items[1].ItemImage, Qt::LeftButton, {}, QPoint(2, 2));
        Player().FireFileOpen();
        // The playing row and the selected row differ, so an action that took the wrong one of
        // them would show in the result.
        Click(2);
        // What building the list and starting the player recorded is dropped, leaving only the
        // effects of the press.
        Player().Calls.clear();
        shown.clear();
        dialogs.clear();
        press(*window);
        // Begins with a copy of the player's calls; the state of the window is added as labelled
        // lines, so a mismatch tells which part differs.
        TSeen seen = Player().Calls;
        seen.push_back("order: " + Order().toStdString());
        seen.push_back("numbers: " + Numbers().join(' ').toStdString());
        QStringList selected;
        for (int row : Selected())
            selected << QString::number(row);
        seen.push_back("selected: " + selected.join(' ').toStdString());
        seen.push_back("pause shown: " + std::to_string(window->BtnPause->isVisible()));
        for (const TShownMessage& message : shown)
            seen.push_back("message: " + message.Text.toStdString());
        seen.push_back("open dialogs: " + std::to_string(dialogs.size()));
        return seen;
    }
};

TEST_P(JoinKey, DoesWhatItsButtonDoes) {
    dialogAnswer = QStringList{FileOf('E')};
    // The helper is not a member of the fixture, so the lambda lends it After.
    ExpectKeyDoesWhatItsButtonDoes(GetParam(), [this](const auto& press) { return After(press); });
}

// Each row gives the test name, the key with its modifiers, the object name of the button and the
// expected hint. The name becomes part of the test's name, where GoogleTest allows no plus sign or
// blank, hence CtrlUp for Ctrl+Up.
INSTANTIATE_TEST_SUITE_P(
    JoinWindow, JoinKey,
    ::testing::Values(TWindowKey{"Space", Qt::Key_Space, Qt::NoModifier, "BtnPause", "Pause (Space)"},
                      TWindowKey{"Delete", Qt::Key_Delete, Qt::NoModifier, "BtnDelItem", "Remove (Delete)"},
                      TWindowKey{"CtrlUp", Qt::Key_Up, Qt::ControlModifier, "BtnMoveUp", "Move up (Ctrl+Up)"},
                      TWindowKey{"CtrlDown", Qt::Key_Down, Qt::ControlModifier, "BtnMovedown",
                                 "Move down (Ctrl+Down)"},
                      TWindowKey{"CtrlO", Qt::Key_O, Qt::ControlModifier, "BtnOpen", "Open (Ctrl+O)"}),
    [](const auto& info) { return std::string(info.param.Name); });

class JoinKeys : public JoinTest {
protected:
    void SetUp() override {
        JoinTest::SetUp();
        ShowActive(*window);
        AddLettered("ABCD");
        Click(1);
        // Filling the list went through the open dialog, so its requests are dropped before a test
        // counts them.
        dialogs.clear();
    }
};

TEST_F(JoinKeys, CtrlASelectsEveryRow) {
    QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Selected(), QList<int>({0, 1, 2, 3}));
    // The colour is checked too, so that the last row also looks selected.
    EXPECT_EQ(window->Items[3].ItemPanel->Color(), QColor(0xAF, 0xC4, 0xD8));
}

// The Parts give Escape no role, and one stray press must not lose a long list.
TEST_F(JoinKeys, EscapeKeepsTheWindowAndItsList) {
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QTest::keyClick(window->Items[2].ItemPanel, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Order(), "ABCD");
    EXPECT_TRUE(shown.empty());
}

TEST_F(JoinKeys, DoNothingWhileTheProgressPanelIsUp) {
    // Puts the window into its working state directly, with no join started.
    window->BeginWork();
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_A, Qt::ControlModifier},
                                                              {Qt::Key_Up, Qt::ControlModifier},
                                                              {Qt::Key_Delete, Qt::NoModifier},
                                                              {Qt::Key_O, Qt::ControlModifier}};
    // With B selected each key would leave a trace if it acted: Ctrl+A would select four rows,
    // Ctrl+Up would give BACD, Delete would remove B or ask first, and Ctrl+O would open a dialog.
    for (const auto& [key, modifiers] : keys)
        QTest::keyClick(window.get(), key, modifiers);
    EXPECT_EQ(Order(), "ABCD");
    EXPECT_EQ(Selected(), QList<int>{1});
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(dialogs.empty());
    // Ends the working state again, so that TearDown meets an idle window.
    window->EndWork();
}

} // namespace
