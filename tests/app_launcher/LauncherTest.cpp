// The launcher as the user meets it: its layout and title, the hint line, and the Cut button
// running the cut window modally and coming back, and the Join button the join window.
#include "app/OptionsFile.h"
#include "app/UnitVanta.h"
#include "cut/UnitSelva.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "media/UnitMyEncode.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"

#include "RunAgain.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <functional>
#include <memory>
#include <stdexcept>

#include <pwd.h>
#include <unistd.h>

namespace {

// Each test gets its own temporary program folder, so no Options.ini is there at the start.
// Message boxes are answered with Ok and collected in shown instead of appearing; a test that
// opens a modal window sets its own modal handler.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Checked first because an invalid folder has an empty path, and the program folder below
        // would then be "/".
        ASSERT_TRUE(folder.isValid());
        // Names are appended straight to the program folder, so the path must end in "/".
        SetProgramFolder(folder.path() + "/");
        // The language packs shipped beside the test program, as the program finds them.
        const QDir shipped(QCoreApplication::applicationDirPath() + "/Languages");
        QDir(folder.path()).mkpath("Languages");
        for (const QString& name : shipped.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(name), LanguageFolder() + name)) << name.toStdString();
        // The language and its messages belong to the whole process, so what an earlier test chose
        // is cleared here.
        SetCurrentLanguage(QString());
        LoadDefaultMessages();
        SetMessageHandler([this](const TShownMessage& message) {
            shown.push_back(message);
            return TMsgResult::Ok;
        });
    }
    void TearDown() override {
        // The message handler holds a pointer to this fixture and the modal handlers refer to
        // locals of the test body, so neither may outlive the test.
        SetMessageHandler(nullptr);
        SetModalHandler(nullptr);
    }

    // The caller owns the launcher. It is shown at once because the tests check whether it hides
    // and comes back.
    std::unique_ptr<TFrmVanta> CreateLauncher() {
        auto launcher = std::make_unique<TFrmVanta>();
        launcher->show();
        return launcher;
    }
    // Empty when the file is missing or cannot be opened.
    QString OptionsText() {
        QFile file(OptionsFilePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir folder;
    std::vector<TShownMessage> shown;
};

// Sends the event directly, so the result is there on return and no real pointer has to move.
void Enter(QWidget* widget) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(widget, &enter);
}

void Leave(QWidget* widget) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

TEST_F(LauncherTest, ShowsTitleAndDesignedLayout) {
    auto launcher = CreateLauncher();
    EXPECT_EQ(launcher->LabelTitle->text(), "Orvia Cutter Joiner 2.1.0.0");
    EXPECT_EQ(launcher->LabelWizard->text(), "Please select the mode you want to use");
    EXPECT_EQ(launcher->size(), QSize(404, 232));
    EXPECT_TRUE(launcher->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(launcher->BtnCut->text(), "Cut");
    EXPECT_EQ(launcher->BtnJoin->text(), "Join");

    // Object names with x, y, width and height inside the window.
    const std::pair<const char*, QRect> layout[] = {
        {"ImageBk", {0, 0, 404, 232}},       {"LabelFormTop", {0, 0, 404, 31}},
        {"Language", {365, 36, 18, 13}},     {"LabelWizard", {11, 196, 384, 18}},
        {"BtnSysMinSize", {304, 1, 33, 20}}, {"BtnSysClose", {337, 1, 47, 20}},
        {"BtnCut", {95, 62, 106, 126}},      {"BtnJoin", {205, 62, 106, 126}}};
    for (const auto& [name, geometry] : layout) {
        auto* control = launcher->findChild<QWidget*>(name);
        // Ends the test here, since the next line would use the null pointer.
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->geometry(), geometry) << name;
    }
    EXPECT_EQ(launcher->LabelTitle->pos(), QPoint(32, 9));
    EXPECT_EQ(launcher->BtnSysMinSize->toolTip(), "Minimize");
    EXPECT_EQ(launcher->BtnSysClose->toolTip(), "Close");
    // The skin gives the window its rounded outline.
    EXPECT_EQ(launcher->mask().boundingRect(), QRect(QPoint(1, 1), QPoint(403, 231)));
    // This point is the corner of the bounding rectangle above, yet outside the mask: the outline
    // is cut away there, which a plain rectangle would not show.
    EXPECT_FALSE(launcher->mask().contains(QPoint(1, 1)));
}

TEST_F(LauncherTest, HintLineFollowsTheMouse) {
    auto launcher = CreateLauncher();
    // The order matters: each leave must bring back the general hint before the next button is
    // entered.
    const QString steps[][2] = {{"enter Cut", "Cut certain parts of video"},
                                {"leave Cut", "Please select the mode you want to use"},
                                {"enter Join", "Join multiple video files"},
                                {"leave Join", "Please select the mode you want to use"}};
    for (const auto& [step, hint] : steps) {
        // The step's text selects both button and event: "leave Join" does not end in "Cut", so
        // BtnJoin gets the leave event.
        QWidget* button = step.endsWith("Cut") ? static_cast<QWidget*>(launcher->BtnCut) : launcher->BtnJoin;
        if (step.startsWith("enter"))
            Enter(button);
        else
            Leave(button);
        EXPECT_EQ(launcher->LabelWizard->text(), hint) << step.toStdString();
    }
}

TEST_F(LauncherTest, CutRunsTheCutWindowModallyAndComesBack) {
    auto launcher = CreateLauncher();
    // A QPointer turns null when its object is destroyed, which lets the test check the window's
    // end without touching freed memory.
    QPointer<QDialog> seen;
    bool launcherHidden = false;
    QString totals;
    // Takes the place of the modal loop: it looks at the window, closes it and returns the
    // dialog's result. What the test wants to know is copied out, because the window is gone by
    // the time of the checks.
    SetModalHandler([&](QDialog& dialog) {
        seen = &dialog;
        // Has to be read during the run; afterwards the launcher is visible again.
        launcherHidden = !launcher->isVisible();
        if (auto* items = dialog.findChild<TLabel*>("LabelItems"))
            totals = items->text();
        dialog.close();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(launcher->BtnCut, Qt::LeftButton);

    EXPECT_TRUE(launcherHidden);
    EXPECT_EQ(totals, "The list has 0 Items. Total duration 00:00:00:000");
    EXPECT_TRUE(seen.isNull()) << "the cut window must be destroyed after its run";
    EXPECT_TRUE(launcher->isVisible());
    EXPECT_TRUE(shown.empty());
}

TEST_F(LauncherTest, LauncherComesBackWhenTheCutWindowFails) {
    auto launcher = CreateLauncher();
    QPointer<QDialog> seen;
    // The return type is written out because a body that only throws would be deduced as void.
    SetModalHandler([&](QDialog& dialog) -> int {
        seen = &dialog;
        throw std::runtime_error("out of windows");
    });
    // The exception has to end inside this call: the launcher turns its text into an error box,
    // and it would otherwise leave the test body.
    launcher->BtnCutClick();
    // The window must be destroyed on the failing path too.
    EXPECT_TRUE(seen.isNull());
    EXPECT_TRUE(launcher->isVisible());
    // Stops here if no message was shown, as shown[0] would not exist.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "out of windows");
    EXPECT_EQ(shown[0].Caption, "Error");
    EXPECT_EQ(shown[0].Icon, TMsgIcon::Error);
}

TEST_F(LauncherTest, JoinRunsTheJoinWindowModallyAndComesBack) {
    auto launcher = CreateLauncher();
    QPointer<QDialog> seen;
    bool launcherHidden = false;
    QString title;
    SetModalHandler([&](QDialog& dialog) {
        seen = &dialog;
        launcherHidden = !launcher->isVisible();
        if (auto* label = dialog.findChild<TLabel*>("LabelTitle"))
            title = label->text();
        dialog.close();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(launcher->BtnJoin, Qt::LeftButton);

    EXPECT_TRUE(launcherHidden);
    EXPECT_EQ(seen.isNull(), true) << "the join window must be destroyed after its run";
    EXPECT_EQ(title, "Orvia Joiner");
    EXPECT_TRUE(launcher->isVisible());
    EXPECT_TRUE(shown.empty());
}

TEST_F(LauncherTest, LauncherComesBackWhenTheJoinWindowFails) {
    auto launcher = CreateLauncher();
    // Fails at the same point as in the cut window's test, this time for the path behind Join.
    SetModalHandler([&](QDialog&) -> int { throw std::runtime_error("out of windows"); });
    launcher->BtnJoinClick();
    EXPECT_TRUE(launcher->isVisible());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "out of windows");
    EXPECT_EQ(shown[0].Caption, "Error");
}

TEST_F(LauncherTest, ClosingWritesTheLanguageBack) {
    // Without a saved language, closing writes the default, English; a saved one is written back
    // unchanged.
    const std::pair<QString, QString> cases[] = {{"", "English"}, {"Chinese", "Chinese"}};
    for (const auto& [saved, written] : cases) {
        // Clears what the previous round wrote, so each round starts from its own saved value
        // only.
        QFile::remove(OptionsFilePath());
        if (!saved.isEmpty())
            WriteLanguageOption(saved);
        // Created after the option is written, so that it starts with the saved language.
        auto launcher = CreateLauncher();
        QTest::mouseClick(launcher->BtnSysClose, Qt::LeftButton);
        EXPECT_FALSE(launcher->isVisible());
        EXPECT_EQ(ReadLanguageOption(), written) << saved.toStdString();
        EXPECT_TRUE(OptionsText().contains("[LANGUAGE]")) << OptionsText().toStdString();
    }
}

// An installed copy as a user meets it: the program folder is not the user's to write. The chosen
// language is kept in the user's configuration folder, and no closing tells of a failed save.
// Run as root, the case runs itself again as "nobody" in a root-owned program folder, so the
// folder's permissions are the system's own and not a stand-in.
constexpr char kInstalledFolderVariable[] = "ORVIA_TEST_INSTALLED_FOLDER";

TEST_F(LauncherTest, InstalledCopyKeepsTheLanguageForAUserWhoCannotWriteItsFolder) {
    QTemporaryDir config;
    // Set only by the root branch below for the second run, where it names the locked folder;
    // empty in a run started normally.
    const QString inner = qEnvironmentVariable(kInstalledFolderVariable);
    if (inner.isEmpty() && ::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        // That is 0755: the owner may write, others may only read and enter. QTemporaryDir creates
        // its folder for the owner alone, so "nobody" could not even read the packs without this.
        const auto everyoneReads = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                   QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        ASSERT_TRUE(QFile::setPermissions(folder.path(), everyoneReads));
        ASSERT_TRUE(QFile::setPermissions(LanguageFolder(), everyoneReads));
        // The configuration folder must belong to "nobody" before the second run, which has to
        // create its Options.ini there.
        ASSERT_EQ(::chown(QFile::encodeName(config.path()).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        // The second list runs the test through setpriv, which changes user and group and drops
        // root's supplementary groups, so no access is left over from them; "--" ends setpriv's
        // own options.
        const TRunAgainResult user = RunCurrentTestAgain(
            {{kInstalledFolderVariable, folder.path() + "/"},
             {"XDG_CONFIG_HOME", config.path()},
             {"HOME", config.path()},
             {"ASAN_OPTIONS", "detect_leaks=0"}}, // the leak checker cannot follow a changed user
            {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"});
        EXPECT_TRUE(user.Passed()) << user.Output.toStdString();
        // Checked from outside as well: the second run left nothing in the program folder and kept
        // the choice in the user's configuration.
        EXPECT_FALSE(QFile::exists(folder.path() + "/Options.ini"));
        QFile kept(config.path() + "/orvia-cutter-joiner/Options.ini");
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_TRUE(kept.readAll().contains("Default=Chinese"));
        // The walk through the launcher below was done by the second run.
        return;
    }
    if (!inner.isEmpty()) {
        // SetUp has also run in this process and chosen a writable folder of its own; the locked
        // one replaces it.
        SetProgramFolder(inner);
    } else { // a user already: the folder is locked as the package's would be
        // Without write permission on the folder no file can be created in it.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }
    // If the folder could still be written, the rest would prove nothing about an installed copy.
    ASSERT_FALSE(QFileInfo(ProgramFolder()).isWritable());

    auto launcher = CreateLauncher();
    ASSERT_EQ(CurrentLanguage(), "English");
    QAction* chinese = launcher->PopupMenuLanguage->findChild<QAction*>("PM_Chinese");
    ASSERT_NE(chinese, nullptr);
    // Choosing the language and then closing is the user's way to save it.
    chinese->trigger();
    QTest::mouseClick(launcher->BtnSysClose, Qt::LeftButton);
    launcher.reset();
    // Forgets the choice in this process, so the second launcher can have Chinese only from the
    // saved file.
    SetCurrentLanguage(QString());

    launcher = CreateLauncher();
    EXPECT_EQ(CurrentLanguage(), "Chinese");
    QTest::mouseClick(launcher->BtnSysClose, Qt::LeftButton);
    // Reports each message with its text, so a failed save announced at either closing fails the
    // test.
    for (const TShownMessage& message : shown)
        ADD_FAILURE() << "shown: " << message.Text.toStdString();
    EXPECT_TRUE(QFile::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + "/orvia-cutter-joiner/Options.ini"));
    EXPECT_FALSE(QFile::exists(ProgramFolder() + "Options.ini"));
    // The temporary folder needs its write permission back, or its contents could not be removed
    // at the end.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(LauncherTest, MinimiseTakesEveryWindowDown) {
    auto launcher = CreateLauncher();
    // A window without a parent, so it does not go down merely as the launcher's child.
    QWidget other;
    other.show();
    QTest::mouseClick(launcher->BtnSysMinSize, Qt::LeftButton);
    EXPECT_TRUE(launcher->isMinimized());
    EXPECT_TRUE(other.isMinimized());
}

// One step of a user's walk through modal windows: when the window on top is the one the step
// waits for, the step acts on it.
struct TWalkStep {
    // Called with null while no modal window is open.
    std::function<bool(QWidget* modal)> Ready;
    std::function<void(QWidget* modal)> Act;
};

// Runs the program's own event loop with its quit rule and walks the steps; the result of
// QApplication::exec() and how many steps were taken before it returned.
std::pair<int, size_t> RunProgramWalk(TFrmVanta& launcher, const std::vector<TWalkStep>& steps) {
    size_t next = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // All steps are taken; what remains is for the program to end by itself.
        if (next >= steps.size())
            return;
        QWidget* modal = QApplication::activeModalWidget();
        // Not there yet: the same step is tried again at the next tick, 20 ms later.
        if (!steps[next].Ready(modal))
            return;
        // Counted before it acts, because a step may open a modal window whose own loop keeps this
        // timer running; the following step must then be next, not this one again.
        const TWalkStep& step = steps[next++];
        // The focus is in another program: no window of ours is active.
        QApplication::setActiveWindow(nullptr);
        // Runs after this slot has returned, so the watcher can fire inside a loop the step opens.
        // With the modal window as context, the step is dropped if that window is destroyed first.
        // Step and window are captured by value because these locals are gone by then.
        QTimer::singleShot(0, modal ? static_cast<QObject*>(modal) : &launcher,
                           [step, modal] { step.Act(modal); });
    });
    watcher.start(20);
    // Exit code 3 tells a stuck walk from a normal end, which gives 0.
    QTimer::singleShot(60000, [] { QCoreApplication::exit(3); }); // a walk that got stuck
    const int result = QApplication::exec();
    return {result, next};
}

// False for null too, so a step waiting for a window type simply waits while none is open.
template <typename T> bool Is(QWidget* modal) {
    return qobject_cast<T*>(modal) != nullptr;
}

TEST_F(LauncherTest, ClosingDialogsAndMessageBoxesKeepsTheProgramRunning) {
    // The handler from SetUp would answer without opening a window, and the walk needs real boxes
    // to close.
    SetMessageHandler(nullptr); // real message boxes
    auto launcher = CreateLauncher();
    EndProgramWithLauncher(*launcher);
    QStringList boxTexts;
    QList<QRgb> boxCorners;
    bool launcherHiddenMeanwhile = false;
    auto answerBox = [&](QWidget* modal) {
        auto* box = static_cast<QMessageBox*>(modal);
        boxTexts << box->text();
        // Taken before Return closes the box; the pixel near the corner shows its background.
        boxCorners << box->grab().toImage().pixel(3, 3);
        QTest::keyClick(box, Qt::Key_Return);
    };
    auto cutWindow = [](QWidget* modal) { return Is<TFrmSelva>(modal); };
    auto pressCut = [&](QWidget* modal) {
        launcherHiddenMeanwhile = !launcher->isVisible();
        // The cast relies on the step's condition having checked the type.
        static_cast<TFrmSelva*>(modal)->BtnCut->click();
    };
    auto editProfile = [](QWidget*) {
        // The two empty values are the video and audio codecs.
        TEncodeProfile profile{
            "MP4 - MP4 Video", ".mp4", "", "Auto", "Auto", "Auto", "", "Auto", "Auto", "1"};
        EditEncodeProfile(640, 480, 25, profile);
    };
    auto encodeDialog = [](QWidget* modal) { return Is<TFrmMyEncode>(modal); };
    auto messageBox = [](QWidget* modal) { return Is<QMessageBox>(modal); };
    // Each dismissed box or dialog is followed by a step that needs the window beneath it, so a
    // program that quit early leaves steps untaken. The last step also asks for a visible
    // launcher: having no modal window open is not enough to show that it has come back.
    const std::vector<TWalkStep> steps = {
        {[](QWidget* modal) { return modal == nullptr; }, [&](QWidget*) { launcher->BtnCut->click(); }},
        {cutWindow, pressCut},
        {messageBox, answerBox},
        {cutWindow, pressCut},
        {messageBox, answerBox},
        {cutWindow, editProfile},
        {encodeDialog, [](QWidget* modal) { modal->findChild<QPushButton*>("BtnOk")->click(); }},
        {cutWindow, editProfile},
        // A message box over the dialog, the user working in it, then the dialog's Cancel.
        {encodeDialog,
         [](QWidget* modal) {
             // The walk has just cleared the active window; here the dialog must be active when
             // the box opens over it.
             QApplication::setActiveWindow(modal);
             ShowMessage("Can not open the file.", "Error", TMsgIcon::Error);
         }},
        {messageBox, answerBox},
        {encodeDialog, [](QWidget* modal) { modal->findChild<QPushButton*>("BtnCancel")->click(); }},
        {cutWindow, [](QWidget* modal) { static_cast<TFrmSelva*>(modal)->BtnSysClose->click(); }},
        {[&](QWidget* modal) { return modal == nullptr && launcher->isVisible(); },
         [&](QWidget*) { launcher->BtnSysClose->click(); }},
    };
    const auto [result, taken] = RunProgramWalk(*launcher, steps);
    ReleaseEncodeDialog();

    // Comes first because a short count names the step after which the program ended.
    EXPECT_EQ(taken, steps.size()) << "the program ended after step " << taken;
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(launcherHiddenMeanwhile);
    EXPECT_EQ(boxTexts, QStringList({"Please open a video file.", "Please open a video file.",
                                     "Can not open the file."}));
    // A box over the dialog is painted in the program's own colours, not the dialog's blue-grey.
    ASSERT_EQ(boxCorners.size(), 3);
    // The mask drops the alpha byte of the pixel, leaving red, green and blue to compare.
    EXPECT_NE(boxCorners[2] & 0xFFFFFF, 0xDBE4EDu);
    // The first box opened over the cut window, the third over the dialog; both must have the same
    // background.
    EXPECT_EQ(boxCorners[2], boxCorners[0]);
}

} // namespace
