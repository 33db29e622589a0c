// The launcher's language menu: which names Lug.idx lists, their flags, opening the menu under the
// flag, and what picking an item changes.
#include "LanguageFixture.h"

#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "resources/Pictures.h"
#include "widgets/BitmapButton.h"
#include "widgets/Label.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

// Drives the launcher as a user would and reads the results back from its widgets. Each test first
// writes packs into the fixture's program folder and only then creates the launcher, because the
// menu is checked straight after creation. The small helpers turn a menu into plain lists of texts
// or names, and a flag picture into an image whose pixels can be compared. Picking an item changes
// the current language, the message table, the fonts and the flag together, so the tests compare
// several of these after one trigger.
const QColor kMagenta(255, 0, 255);
const QColor kFlagBlue(10, 60, 200);

// An 18 x 13 24-bit flag, blue with a magenta top-left corner.
QByteArray FlagBitmap() {
    // RGB888 has no alpha channel, so a transparent pixel in the loaded flag can only come from
    // the magenta having been treated as the transparent colour.
    QImage image(18, 13, QImage::Format_RGB888);
    image.fill(kFlagBlue);
    image.setPixelColor(0, 0, kMagenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The texts come in the order of the menu's actions, so comparing the list also checks the order
// of the items.
QStringList ItemTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* item : menu->actions())
        texts << item->text();
    return texts;
}

QStringList ItemNames(const QMenu* menu) {
    QStringList names;
    for (const QAction* item : menu->actions())
        names << item->objectName();
    return names;
}

QAction* Item(const TFrmVanta& launcher, const QString& name) {
    // The search goes by object name, since a pack may change the text: the Chinese item reads
    // 简体中文 in the shipped packs but is still found as PM_Chinese.
    QAction* item = launcher.findChild<QAction*>("PM_" + name);
    EXPECT_NE(item, nullptr) << "no menu item for " << name.toStdString();
    return item;
}

QImage FlagShown(const TFrmVanta& launcher) {
    // QImage compares images of different pixel formats as unequal, so this side and the expected
    // one are both brought to ARGB32, which also keeps the alpha for the corner check.
    return launcher.Language->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST_F(LanguageTest, IndexListsSingleWordNamesThatHaveALanguageFile) {
    // The index mixes a byte order mark, padding, a blank line, a tab, a control character and
    // both kinds of line end. French has no .isl file and English comes twice, so six filled-in
    // lines shrink to English and Chinese.
    WriteFile("Languages/Lug.idx",
              "\xEF\xBB\xBF English \r\n\r\n\tChinese\x01\nFrench\nEnglish\nTwo words\n");
    WriteFile("Languages/English.isl", "[FrmVanta]\n");
    WriteFile("Languages/Chinese.isl", "[FrmVanta]\n");
    // This file exists so that only the space in the name can keep the entry out of the menu.
    WriteFile("Languages/Two words.isl", "[FrmVanta]\n");
    WriteFile("Languages/English.bmp", FlagBitmap()); // Chinese has no flag
    auto launcher = CreateLauncher();

    EXPECT_EQ(launcher->LanguageNames, QStringList({"English", "Chinese"}));
    EXPECT_EQ(ItemTexts(launcher->PopupMenuLanguage), QStringList({"English", "Chinese"}));
    EXPECT_EQ(ItemNames(launcher->PopupMenuLanguage), QStringList({"PM_English", "PM_Chinese"}));
    // The pictures are indexed with 0 and 1 below, so a wrong count has to end the test here.
    ASSERT_EQ(launcher->ImageListLanguage.size(), 2);
    for (QAction* item : launcher->PopupMenuLanguage->actions()) {
        EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();
        EXPECT_FALSE(item->isCheckable());
    }

    // Pixel (0, 0) is the magenta corner that FlagBitmap painted, and (9, 6) lies in the blue
    // middle of the 18 x 13 picture.
    const QImage english = launcher->ImageListLanguage[0].toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(english.size(), QSize(18, 13));
    EXPECT_EQ(english.pixelColor(0, 0).alpha(), 0) << "magenta is transparent";
    EXPECT_EQ(english.pixelColor(9, 6), kFlagBlue);
    // Without a flag of its own, a language shows the designed default flag.
    EXPECT_EQ(launcher->ImageListLanguage[1].toImage(), Picture("Flag", {18, 13}).toImage());
}

TEST_F(LanguageTest, WithoutIndexTheMenuIsEmpty) {
    // The pack changes a caption so that applying it by mistake would show: the button must still
    // read Cut, as no index lists English.
    WriteFile("Languages/English.isl", "[FrmVanta]\nBtnCut.Caption=Changed\n");
    auto launcher = CreateLauncher();
    EXPECT_TRUE(launcher->LanguageNames.isEmpty());
    EXPECT_TRUE(launcher->PopupMenuLanguage->actions().isEmpty());
    EXPECT_EQ(launcher->BtnCut->text(), "Cut");
}

TEST_F(LanguageTest, ClickOnTheFlagOpensTheMenuUnderIt) {
    InstallShippedPacks();
    auto launcher = CreateLauncher();
    QTest::mouseClick(launcher->Language, Qt::LeftButton, Qt::NoModifier, QPoint(9, 6));
    QMenu* menu = launcher->PopupMenuLanguage;
    ASSERT_TRUE(menu->isVisible());
    // The menu's corner is one pixel left of the flag and 14 down, which clears the 13 rows of the
    // picture.
    EXPECT_EQ(menu->pos(), launcher->Language->mapToGlobal(QPoint(-1, 14)));
    EXPECT_EQ(ItemTexts(menu), QStringList({"English", "简体中文"})); // the pack names its items
    menu->hide();
}

TEST_F(LanguageTest, PickingALanguageAppliesItAndPickingItAgainReloadsNothing) {
    InstallShippedPacks();
    auto launcher = CreateLauncher();
    ASSERT_EQ(CurrentLanguage(), "English");

    Item(*launcher, "Chinese")->trigger();
    EXPECT_EQ(CurrentLanguage(), "Chinese");
    EXPECT_EQ(launcher->BtnCut->text(), "剪切");
    EXPECT_EQ(launcher->LabelTitle->text(), "Aurel视频剪切合并 2.1.0.0");
    EXPECT_EQ(launcher->windowTitle(), "Aurel视频剪切合并"); // at once, not after a restart
    EXPECT_EQ(launcher->LabelWizard->text(), "请选择您要使用的模式");
    EXPECT_EQ(Msg(MS_NeedVideo), "请先打开一个视频文件。");
    // Flags are stored in menu order, English at 0 and Chinese at 1.
    EXPECT_EQ(FlagShown(*launcher),
              launcher->ImageListLanguage[1].toImage().convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(FlagShown(*launcher).pixelColor(0, 0).alpha(), 0) << "the flag's magenta corner";

    // The file changes on disk; picking the current language again must not read it.
    WriteFile("Languages/Chinese.isl",
              "[FrmVanta]\nBtnCut.Caption=Reloaded\n[Messages]\nMS_WizardInfo1=Reloaded\n");
    Item(*launcher, "Chinese")->trigger();
    EXPECT_EQ(launcher->BtnCut->text(), "剪切");
    // The wizard text comes from [Messages] and the button caption from [FrmVanta], so both
    // sections are shown to be left unread.
    EXPECT_EQ(Msg(MS_WizardInfo1), "请选择您要使用的模式");

    Item(*launcher, "English")->trigger();
    EXPECT_EQ(launcher->BtnCut->text(), "Cut");
    EXPECT_EQ(launcher->LabelTitle->text(), "Orvia Cutter Joiner 2.1.0.0");
    EXPECT_EQ(launcher->windowTitle(), "Orvia Cutter Joiner");
    EXPECT_EQ(launcher->LabelTitle->font().family(), "Tahoma");
    EXPECT_EQ(FlagShown(*launcher),
              launcher->ImageListLanguage[0].toImage().convertToFormat(QImage::Format_ARGB32));

    // English became current in between, so Chinese counts as a change again and the rewritten
    // file takes effect.
    Item(*launcher, "Chinese")->trigger(); // now it is read again
    EXPECT_EQ(launcher->BtnCut->text(), "Reloaded");
    EXPECT_EQ(launcher->LabelWizard->text(), "Reloaded");
}

// The buttons of a question box and of an error box, as shown.
QStringList BoxButtonTexts() {
    // A new box is built on each call, so its button texts are looked up with the translation in
    // force at that moment. It is never shown.
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok);
    return {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text(),
            box.button(QMessageBox::Ok)->text()};
}

TEST_F(LanguageTest, MessageBoxButtonsSpeakTheChosenLanguage) {
    // The button texts come from Qt's own translation file and not from a language pack, so
    // without that file there is nothing to check.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm"))
        GTEST_SKIP() << "Qt's translations are not installed (tools/install-deps.sh installs them)";
    InstallShippedPacks();
    auto launcher = CreateLauncher();
    EXPECT_EQ(BoxButtonTexts(), QStringList({"&Yes", "&No", "OK"}));
    Item(*launcher, "Chinese")->trigger();
    const QStringList chinese = BoxButtonTexts();
    // Only the character itself is looked for, as Qt's translation may put a shortcut letter next
    // to it.
    EXPECT_TRUE(chinese[0].contains(QString::fromUtf8("是"))) << chinese[0].toStdString();
    EXPECT_TRUE(chinese[1].contains(QString::fromUtf8("否"))) << chinese[1].toStdString();
    EXPECT_NE(chinese[2], "OK");
    Item(*launcher, "English")->trigger();
    EXPECT_EQ(BoxButtonTexts(), QStringList({"&Yes", "&No", "OK"}));
}

TEST_F(LanguageTest, LauncherSectionSetsItsCaptionAndRunTimeMenuItems) {
    WriteFile("Languages/Lug.idx", "Test\n");
    // Caption without a control name addresses the window itself. Blanks around the dot, the
    // equals sign and the value are dropped, so the second entry gives exactly "Together". The two
    // entries that match nothing must not stop the Hint after them from being applied.
    WriteFile("Languages/Test.isl", "[FrmVanta]\n"
                                    "Caption=Launcher under test\n"
                                    " BtnJoin . Caption = Together \n"
                                    "PM_Test.Caption=Testing\n"
                                    "NoSuchControl.Caption=ignored\n"
                                    "BtnCut.NoSuchProperty=ignored\n"
                                    "BtnSysClose.Hint=Shut\n");
    SaveLanguage("Test");
    auto launcher = CreateLauncher();
    EXPECT_EQ(launcher->windowTitle(), "Launcher under test");
    EXPECT_EQ(launcher->BtnJoin->text(), "Together");
    EXPECT_EQ(launcher->BtnCut->text(), "Cut");
    EXPECT_EQ(launcher->BtnSysClose->toolTip(), "Shut");
    // The item is made from the index while the program runs, yet the section reaches it by its
    // object name like a designed control.
    EXPECT_EQ(Item(*launcher, "Test")->text(), "Testing");
    // Not Chinese: the English title and the launcher's fonts keep their sizes.
    EXPECT_EQ(launcher->LabelTitle->text(), "Orvia Cutter Joiner 2.1.0.0");
    EXPECT_EQ(launcher->BtnCut->font().family(), "Tahoma");
    EXPECT_EQ(launcher->BtnCut->font().pixelSize(), 15);
}

} // namespace
