// The saved language at start-up and closing, and what a language reaches in the cut window
// that the launcher runs next.
#include "LanguageFixture.h"

#include "app/OptionsFile.h"
#include "cut/UnitSelva.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/Label.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>

namespace {

// Starts the launcher with different saved languages and index files, then follows the texts and
// fonts into the cut window it runs. The language option is saved before the launcher is created,
// because it is read at start-up, and read back after closing, because closing writes it. The
// current language and the message table live outside the launcher, so a test that imitates a
// second start clears them itself. Checks on a cut window run inside the RunCutWindow callback,
// while that window exists, and find its controls by type and object name.
template <class T> T* Control(QWidget& window, const char* name) {
    T* control = window.findChild<T*>(QLatin1String(name));
    EXPECT_NE(control, nullptr) << "no control " << name;
    return control;
}

TEST_F(LanguageTest, SavedChineseStartsInChinese) {
    InstallShippedPacks();
    SaveLanguage("Chinese");
    auto launcher = CreateLauncher();

    EXPECT_EQ(CurrentLanguage(), "Chinese");
    EXPECT_EQ(launcher->LabelTitle->text(), "Aurel视频剪切合并 2.1.0.0");
    EXPECT_EQ(launcher->windowTitle(), "Aurel视频剪切合并");
    EXPECT_EQ(launcher->BtnCut->text(), "剪切");
    EXPECT_EQ(launcher->BtnJoin->text(), "合并");
    EXPECT_EQ(launcher->Language->toolTip(), "界面语言");
    EXPECT_EQ(launcher->LabelWizard->text(), "请选择您要使用的模式");
    // The font name changes; the designed sizes and styles stay.
    const std::tuple<QWidget*, int, bool> fonts[] = {{launcher.get(), 11, false},
                                                     {launcher->BtnCut, 15, false},
                                                     {launcher->BtnJoin, 15, false},
                                                     {launcher->LabelTitle, 12, true}};
    // Each row gives the widget, its pixel size and whether it is bold. LabelTitle, at 12 pixels,
    // is the only bold one.
    for (const auto& [control, pixels, bold] : fonts) {
        EXPECT_EQ(control->font().family(), "微软雅黑") << control->objectName().toStdString();
        EXPECT_EQ(control->font().pixelSize(), pixels) << control->objectName().toStdString();
        EXPECT_EQ(control->font().bold(), bold) << control->objectName().toStdString();
    }
    // Entering the button replaces the general wizard text with that button's hint, which must
    // come from the Chinese messages too.
    EnterWidget(launcher->BtnJoin);
    EXPECT_EQ(launcher->LabelWizard->text(), "将多个视频文件合并为一个");

    launcher->close();
    EXPECT_EQ(ReadLanguageOption(), "Chinese");
}

TEST_F(LanguageTest, UnlistedSavedLanguageGivesTheEnglishTextsAndSavesEnglish) {
    struct TCase {
        const char* Name;
        bool ShipPacks;
        QString Saved;
    };
    // The second case shows that even English is not current when no index lists it. The third
    // shows that names are matched by exact case, so "english" is not "English".
    const TCase cases[] = {{"name not in the index", true, "Klingon"},
                           {"no index at all", false, "English"},
                           {"name edited to lower case", true, "english"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one program folder and one process. The options, the packs, the current
        // language, the messages and the recorded boxes are all cleared, or a case would start
        // with what the one before it left.
        QFile::remove(OptionsFilePath());
        QDir(LanguageFolder()).removeRecursively();
        if (c.ShipPacks)
            InstallShippedPacks();
        SaveLanguage(c.Saved);
        SetCurrentLanguage(QString());
        ClearMessages();
        shown.clear();
        auto launcher = CreateLauncher();

        // An empty name means no pack was applied, so the texts checked below are the ones built
        // into the program.
        EXPECT_EQ(CurrentLanguage(), "");
        EXPECT_EQ(launcher->BtnCut->text(), "Cut");
        EXPECT_EQ(launcher->BtnJoin->text(), "Join");
        EXPECT_EQ(launcher->LabelTitle->text(), "Orvia Cutter Joiner 2.1.0.0");
        EXPECT_EQ(launcher->LabelWizard->text(), "Please select the mode you want to use");
        EnterWidget(launcher->BtnCut);
        EXPECT_EQ(launcher->LabelWizard->text(), "Cut certain parts of video");
        RunCutWindow(*launcher, [](QDialog& window) {
            Control<QAbstractButton>(window, "BtnAddItem")->click(); // no video is open
        });
        // The click without a video must give exactly one box. The assertion also guards the
        // access to shown[0].
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Text, "Please open a video file.");
        EXPECT_EQ(shown[0].Caption, "Information");

        launcher->close();
        // English is written although the current language is empty, so the unlisted name does not
        // survive the closing.
        EXPECT_EQ(ReadLanguageOption(), "English");
        // Once the pack is back, the next start is in English again.
        launcher.reset();
        InstallShippedPacks();
        // The first launcher is gone, but these two outlive it; clearing them makes the next
        // creation act like a new program start.
        SetCurrentLanguage(QString());
        ClearMessages();
        launcher = CreateLauncher();
        // This time the name is "English" and not empty: the saved option now matches an entry of
        // the index.
        EXPECT_EQ(CurrentLanguage(), "English");
        launcher->close();
    }
}

TEST_F(LanguageTest, FirstStartWithoutOptionsAppliesEnglishAndTheFirstClosingsWriteTheKeys) {
    InstallShippedPacks();
    // The rest of the test relies on defaults, which an options file left in the folder would
    // override.
    ASSERT_FALSE(QFile::exists(OptionsFilePath()));
    auto launcher = CreateLauncher();
    EXPECT_EQ(CurrentLanguage(), "English");
    EXPECT_EQ(launcher->LabelTitle->text(), "Orvia Cutter Joiner 2.1.0.0");
    EXPECT_EQ(launcher->LabelTitle->font().family(), "Tahoma");

    QString offered;
    RunCutWindow(*launcher, [&](QDialog& window) {
        // The folder is copied out because the window is gone once RunCutWindow returns.
        offered = static_cast<TFrmSelva&>(window).OutputFolder;
        EXPECT_EQ(static_cast<TFrmSelva&>(window).FileNameAddition, "_clip");
    });
    EXPECT_EQ(offered, HomeFolder());
    // The cut options are already in the file while the launcher is still open, since the cut
    // window writes them at its own closing.
    const TWorkWindowOptions cut = ReadWorkWindowOptions(TWorkWindow::Cut);
    EXPECT_EQ(cut.OutputFolder, HomeFolder());
    EXPECT_EQ(cut.FileNameAddition, "_clip");
    // The open path is stored in normalised form, so the expected value goes through the same
    // function.
    EXPECT_EQ(cut.OpenPath, NormaliseOpenPath(HomeFolder()));
    // Looking at the raw text proves that the keys were written, and not just that reading gives
    // these values.
    for (const char* key : {"[CUT]", "OutputFolder=", "FileNameAddition=_clip", "OpenPath="})
        EXPECT_TRUE(OptionsText().contains(key)) << key;

    launcher->close();
    EXPECT_TRUE(OptionsText().contains("[LANGUAGE]")) << OptionsText().toStdString();
    EXPECT_EQ(ReadLanguageOption(), "English");
}

TEST_F(LanguageTest, ChineseChosenInTheLauncherReachesTheNextCutWindow) {
    InstallShippedPacks();
    auto launcher = CreateLauncher();
    launcher->findChild<QAction*>("PM_Chinese")->trigger();

    RunCutWindow(*launcher, [](QDialog& window) {
        EXPECT_EQ(window.font().family(), "微软雅黑");
        // The window's font is set in points, while the labels below keep a size in pixels, so the
        // two are checked by different calls.
        EXPECT_EQ(window.font().pointSize(), 9);
        EXPECT_EQ(Control<QWidget>(window, "BtnOpen")->font().family(), "微软雅黑"); // follows the window
        TLabel* step = Control<TLabel>(window, "LabelStep1");
        EXPECT_EQ(step->text(), "第一步 - 打开一个视频文件");
        EXPECT_EQ(step->font().family(), "微软雅黑");
        EXPECT_EQ(step->font().pixelSize(), 12) << "the label keeps its own size";
        EXPECT_EQ(Control<TLabel>(window, "LabelStep2")->text(), "第二步 - 设置片段的开始和结束标记");
        TLabel* title = Control<TLabel>(window, "LabelTitle");
        EXPECT_EQ(title->text(), "Aurel视频剪切");
        EXPECT_EQ(title->font().family(), "微软雅黑");
        EXPECT_TRUE(title->font().bold());
        EXPECT_EQ(Control<QAbstractButton>(window, "BtnOpen")->text(), "打开");
        EXPECT_EQ(Control<QWidget>(window, "BtnAddItem")->toolTip(), "添加片段");
        // This line is put together at run time from a message, a count and a duration, so it
        // shows that the message table reached the window as well as the captions.
        EXPECT_EQ(Control<TLabel>(window, "LabelItems")->text(), "列表中共有 0 个项目，总时长 00:00:00:000");
        EXPECT_EQ(Control<QAbstractButton>(window, "BtnTaskCancel")->text(), "取消");
    });
}

TEST_F(LanguageTest, ALongerLabelTextFromALanguageFileShowsWhole) {
    const QString longer = "Third step: begin cutting now";
    WriteFile("Languages/Lug.idx", "Test\n");
    WriteFile("Languages/Test.isl", "[FrmSelva]\nLabelStep3.Caption=" + longer.toUtf8() + "\n");
    SaveLanguage("Test");
    auto launcher = CreateLauncher();

    RunCutWindow(*launcher, [&](QDialog& window) {
        TLabel* step = Control<TLabel>(window, "LabelStep3");
        EXPECT_EQ(step->text(), longer);
        // The text is measured in the label's own font, so the check holds whatever width the font
        // at hand gives it.
        EXPECT_GE(step->width(), step->fontMetrics().horizontalAdvance(longer)) << "the text is cut off";
        EXPECT_EQ(step->x(), 94) << "it grows to the right";
    });
}

TEST_F(LanguageTest, MissingMessageFallsBackToItsEnglishDefault) {
    WriteFile("Languages/Lug.idx", "Test\n");
    // Only the caption's message is supplied. The box below therefore mixes both sources: "Notice"
    // from the file and the built-in English sentence for its text.
    WriteFile("Languages/Test.isl", "[Messages]\nMS_Info=Notice\n");
    SaveLanguage("Test");
    auto launcher = CreateLauncher();
    EXPECT_EQ(Msg(MS_NeedVideo), "Please open a video file.");

    RunCutWindow(*launcher, [](QDialog& window) {
        Control<QAbstractButton>(window, "BtnAddItem")->click(); // no video is open
    });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "Please open a video file.");
    EXPECT_EQ(shown[0].Caption, "Notice");
}

} // namespace
