// The cut window's keys: each does what its button does and its hint names it; none acts while
// a job's progress panel is up or a text field has the focus.
#include "PreviewDriver.h"

#include "EventLoopSteps.h"
#include "KeyVersusButton.h"
#include "app/UnitVanta.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "widgets/BitmapButton.h"

#include <QLineEdit>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

class CutKey : public PreviewTest, public ::testing::WithParamInterface<TWindowKey> {
protected:
    // A fresh window with the video open, the start tag at 2 s and the picture at 3 s; then
    // `press`, and what a person sees and what the player was asked.
    TSeen After(const std::function<void(QWidget&)>& press) {
        // The new window is built before the assignment destroys the old one, so the two exist
        // together for a moment. Starting over keeps one press from affecting the next.
        window = std::make_unique<TFrmSelva>();
        ShowActive(*window);
        OpenVideo();
        ShowPicture(2'000'000);
        QTest::mouseClick(window->BtnSetBegin, Qt::LeftButton);
        ShowPicture(3'000'000);
        // Opening and tagging are the same for every press, so their traces are dropped and the
        // lists hold just what `press` caused.
        Player().Calls.clear();
        shown.clear();
        dialogs.clear();
        press(*window);
        TSeen seen = Player().Calls;
        for (const char* label : {"LabelFromTo", "LabelVideoLenInfo", "LabelTime"})
            seen.push_back(label + std::string(": ") + Text(label).toStdString());
        seen.push_back("pause shown: " + std::to_string(window->BtnPause->isVisible()));
        for (const TShownMessage& message : shown)
            seen.push_back("message: " + message.Text.toStdString());
        seen.push_back("open dialogs: " + std::to_string(dialogs.size()));
        seen.push_back("clips: " + std::to_string(window->Items.size()));
        return seen;
    }
};

TEST_P(CutKey, DoesWhatItsButtonDoes) {
    dialogAnswer = QStringList{QStringLiteral("/videos/first.mp4")};
    // After goes in as a callback, so whatever the helper presses, it starts from a new window in
    // the same state.
    ExpectKeyDoesWhatItsButtonDoes(GetParam(), [this](const auto& press) { return After(press); });
}

// The player is paused when After calls `press`, so Space is matched with BtnPlay; its use as
// pause is tried in the event loop test below. The last string is the hint expected on the button.
INSTANTIATE_TEST_SUITE_P(
    CutWindow, CutKey,
    ::testing::Values(
        TWindowKey{"Space", Qt::Key_Space, Qt::NoModifier, "BtnPlay", "Play (Space)"},
        TWindowKey{"Right", Qt::Key_Right, Qt::NoModifier, "BtnNextFrame", "Next frame (Right)"},
        TWindowKey{"Up", Qt::Key_Up, Qt::NoModifier, "BtnNextKey", "Next keyframe (Up)"},
        TWindowKey{"Down", Qt::Key_Down, Qt::NoModifier, "BtnPreKey", "Previous keyframe (Down)"},
        TWindowKey{"I", Qt::Key_I, Qt::NoModifier, "BtnSetBegin", "Set as start tag (I)"},
        TWindowKey{"O", Qt::Key_O, Qt::NoModifier, "BtnSetEnd", "Set as end tag (O)"},
        TWindowKey{"Home", Qt::Key_Home, Qt::NoModifier, "BtnGoToBegin", "Locate to the start tag (Home)"},
        TWindowKey{"End", Qt::Key_End, Qt::NoModifier, "BtnGoToEnd", "Locate to the end tag (End)"},
        TWindowKey{"Delete", Qt::Key_Delete, Qt::NoModifier, "BtnDelItem", "Remove (Delete)"},
        TWindowKey{"CtrlO", Qt::Key_O, Qt::ControlModifier, "BtnOpen", "Open (Ctrl+O)"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A window with a video open and its call and dialog logs empty, so a key that gets through shows
// up as a player call, a dialog or a changed tag.
class CutKeysHeld : public PreviewTest {
protected:
    void SetUp() override {
        PreviewTest::SetUp();
        ShowActive(*window);
        OpenVideo();
        ShowPicture(3'000'000);
        Player().Calls.clear();
        // OpenVideo itself asked for a dialog, which must not count against the keys.
        dialogs.clear();
    }
    // Keys that would each change something: play, step, tag, open.
    void PressKeys(QWidget* target) {
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Right, Qt::Key_Up, Qt::Key_I, Qt::Key_Home})
            QTest::keyClick(target, key);
        QTest::keyClick(target, Qt::Key_O, Qt::ControlModifier);
    }
};

TEST_F(CutKeysHeld, DoNothingWhileTheProgressPanelIsUp) {
    const QString tags = Text("LabelFromTo");
    window->BeginWork();
    ASSERT_TRUE(window->PanelProcess->isVisible());
    Player().Calls.clear();
    PressKeys(window.get());
    EXPECT_EQ(Player().Calls, std::vector<std::string>{});
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(Text("LabelFromTo"), tags);

    window->EndWork();
    QTest::keyClick(window.get(), Qt::Key_Right);
    // Calls was cleared but Steps was not, so 1 also means that the Right and Up keys pressed
    // under the panel made no step.
    EXPECT_EQ(Player().Steps, 1) << "the keys are back once the panel has gone";
}

TEST_F(CutKeysHeld, DoNothingWhileATextFieldHasTheFocus) {
    auto* field = new QLineEdit(window->PanelCutInfo);
    field->show();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 1000));
    PressKeys(field);
    EXPECT_EQ(Player().Calls, std::vector<std::string>{});
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(field->text(), QStringLiteral(" i")); // the letters went into the field

    field->clearFocus();
    window->setFocus();
    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_EQ(Player().Steps, 1);
}

TEST(CutKeyHints, FollowTheChineseHintText) {
    QTemporaryDir folder;
    UseProgramFolderWithShippedPacks(folder.path());
    SetCurrentLanguage(QStringLiteral("Chinese"));
    // The table is loaded before the window is built, so the window finds the Chinese hints; the
    // key's name in brackets stays as it is in English.
    LoadMessageTable(LanguageFilePath(CurrentLanguage()));
    TFrmSelva window;
    EXPECT_EQ(window.BtnPlay->toolTip(), QStringLiteral("播放 (Space)"));
    EXPECT_EQ(window.BtnSetBegin->toolTip(), QStringLiteral("设为开始标记 (I)"));
    EXPECT_EQ(window.BtnDelItem->toolTip(), QStringLiteral("删除 (Delete)"));
    // The language and the message table are shared by the whole program, so they are put back for
    // the tests that follow.
    SetCurrentLanguage(QString());
    LoadDefaultMessages();
}

// The launcher opens the cut window; a person uses its keys; it closes and the launcher is back.
TEST(CutKeysEventLoop, WorkThroughTheProgramsOwnLoopWithTheLauncherHidden) {
    QTemporaryDir folder;
    UseProgramFolderWithShippedPacks(folder.path());
    LoadDefaultMessages();
    fake::TFakeEngine engine;
    ff::InstallEngine(&engine);
    SetOpenFilesHandler(
        [](const TOpenFileRequest&) { return QStringList{QStringLiteral("/videos/walk.mp4")}; });
    // Steps and message boxes go into one list, so an unexpected message makes the final
    // comparison fail as well.
    QStringList seen;
    SetMessageHandler([&](const TShownMessage& message) {
        seen << "message: " + message.Text;
        return TMsgResult::Ok;
    });
    TFrmVanta launcher;
    launcher.show();
    const bool ended = WalkThroughEventLoop<TFrmSelva>(
        launcher, launcher.BtnCut,
        [&](TFrmSelva* window) {
            seen << QString("launcher hidden: %1").arg(!launcher.isVisible());
            window->activateWindow();
            QTest::qWaitForWindowActive(window);
            QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
            // Null if Ctrl+O did not open anything; the list then says so and the steps that need
            // a player are skipped.
            fake::TFakePlayer* player = engine.Player();
            seen
                << QString("opened: %1").arg(player ? QString::fromStdString(player->FileName()) : "nothing");
            if (player) {
                // The fake player has to be told to report the file open, and this comes before
                // the keys that play it.
                player->FireFileOpen();
                QTest::keyClick(window, Qt::Key_Space);
                seen << QString("playing: %1").arg(!player->Paused());
                QTest::keyClick(window, Qt::Key_Space);
                seen << QString("playing: %1").arg(!player->Paused());
            }
            // Closing the window ends the walk and lets the launcher return; the last line,
            // "launcher back: 1", is added through `seen` by the helper, not here.
            window->close();
        },
        seen);
    // The engine and `seen` are locals that the installed pointer and the message handler refer
    // to, so these are removed before the function returns.
    ff::InstallEngine(nullptr);
    SetOpenFilesHandler(nullptr);
    SetMessageHandler(nullptr);
    EXPECT_TRUE(ended);
    EXPECT_EQ(seen, QStringList({"launcher hidden: 1", "opened: /videos/walk.mp4", "playing: 1", "playing: 0",
                                 "launcher back: 1"}));
}

} // namespace
