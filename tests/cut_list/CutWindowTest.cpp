// The cut window around its list: layout at creation, closing, the help page, the working state.
#include "CutWindowDriver.h"

#include "app/OptionsFile.h"
#include "lang/Language.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"
#include "widgets/TrackBar.h"

#include <QLabel>
#include <QTest>

namespace {

// Checks what the cut window shows and does apart from running a job: its first layout, the empty
// preview, the locking of controls, closing, the saved settings and the help page. Each test works
// on the window made by the fixture and reads its public controls directly. Closing is what writes
// the options file, so the tests take its absence as proof that a close did not go through.
// Desktop and message box calls go to handlers, which lets the tests see what the user would have
// been shown.
TEST_F(CutWindowTest, StartsEmptyWithTheDesignedLayout) {
    EXPECT_EQ(window->LabelItems->text(), "The list has 0 Items. Total duration 00:00:00:000");
    EXPECT_EQ(window->LabelTitle->text(), "Orvia Cutter");
    EXPECT_EQ(window->size(), QSize(889, 521));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->PanelProcess->isHidden());
    EXPECT_FALSE(window->PanelSM->isHidden());
    // -1 stands for no selected clip, as the list is still empty.
    EXPECT_EQ(window->ItemIndex, -1);
    EXPECT_FALSE(window->Working);
    EXPECT_EQ(window->PanelList->height(), 108);
    EXPECT_EQ(window->OutputFolder, HomeFolder());
    EXPECT_EQ(window->FileNameAddition, "_clip");

    // Controls are looked up by object name at any depth, and each rectangle is relative to the
    // control's own parent, so PanelList starts at 0, 0 inside its panel.
    const std::pair<const char*, QRect> layout[] = {
        {"ImageBk", {0, 0, 889, 521}},       {"LabelFormTop", {0, 0, 889, 31}},
        {"BtnSysMinSize", {792, 1, 33, 20}}, {"BtnSysClose", {825, 1, 47, 20}},
        {"PanelLeft", {10, 39, 366, 472}},   {"PanelRight", {376, 39, 504, 472}},
        {"PanelList", {0, 0, 340, 108}},     {"ProgressBarTotal", {27, 35, 344, 16}}};
    for (const auto& [name, geometry] : layout) {
        auto* control = window->findChild<QWidget*>(name);
        // Stops the test before the pointer is used; a renamed object ends up here.
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->geometry(), geometry) << name;
    }
    // Only the sizes are fixed for these panels; their positions are not checked.
    const std::pair<const char*, QSize> sizes[] = {{"PanelProcess", {400, 120}},
                                                   {"PanelPlayer", {488, 289}},
                                                   {"PanelSM", {350, 100}},
                                                   {"PanelLeftTop", {364, 31}},
                                                   {"PanelLeftBottom", {364, 31}}};
    for (const auto& [name, size] : sizes) {
        auto* control = window->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->size(), size) << name;
    }
    EXPECT_EQ(window->LabelItems->pos(), QPoint(8, 10));
    EXPECT_EQ(window->BtnTaskPause->text(), "Pause");
    EXPECT_EQ(window->BtnTaskCancel->text(), "Cancel");
    EXPECT_EQ(window->BtnAddItem->toolTip(), "Add item");
    EXPECT_EQ(window->BtnDelItem->toolTip(), "Remove (Delete)");
    EXPECT_EQ(window->BtnHelp->toolTip(), "Help");
}

TEST_F(CutWindowTest, EmptyPreviewWaitsForAVideo) {
    EXPECT_EQ(window->LabelVideoLenInfo->text(), "00:00:00:000 / 00:00:00:000");
    EXPECT_EQ(window->LabelTime->text(), "Length: 00:00:00:000");
    EXPECT_EQ(window->LabelFromTo->text(), "00:00:00:000  - -  00:00:00:000");
    // The range label is centred, its buttons ten pixels apart on each side.
    const int centre = window->PanelCutInfo->width() / 2;
    // One pixel of play, because halving an odd width rounds down.
    EXPECT_LE(std::abs(window->LabelFromTo->geometry().center().x() - centre), 1);
    // QRect::right() is the last pixel inside the label or button, so one more is taken off to
    // count the free pixels between the two.
    EXPECT_EQ(window->LabelFromTo->x() - window->BtnGoToBegin->geometry().right() - 1, 10);
    EXPECT_EQ(window->BtnGoToEnd->x() - window->LabelFromTo->geometry().right() - 1, 10);
    EXPECT_FALSE(window->BtnPlay->isEnabled());
    EXPECT_FALSE(window->TrackBarPos->isEnabled());
    EXPECT_FALSE(window->ImageStart->isEnabled());
    // The tags sit over the ends of the bar: value 0 at x 18, the end at x 471.
    EXPECT_EQ(window->StartTag.TrackLeft, 18);
    EXPECT_EQ(window->EndTag.TrackRight, 471);
    // 471 - 18 = 453, so one step of the bar is one pixel of a tag's travel.
    EXPECT_EQ(window->TrackBarPos->Max(), 453);
    // The tag pictures are wider than the point they mark, so each is shifted left by its own
    // offset: 13 pixels for the start and 3 for the end.
    EXPECT_EQ(window->ImageStart->x(), 18 - 13);
    EXPECT_EQ(window->ImageEnd->x(), 471 - 3);
    EXPECT_EQ(window->ImageStart->y(), window->TrackBarPos->y() - 16);
    EXPECT_EQ(window->TrackBarA->Position(), 64);
}

TEST_F(CutWindowTest, DisabledButtonsLookLikeEnabledOnes) {
    for (auto* button : window->findChildren<TBitmapButton*>()) {
        // The window's own system buttons are left out of this rule.
        if (button->objectName().startsWith("BtnSys"))
            continue;
        // Compared as images, since QPixmap has no comparison by content.
        EXPECT_EQ(button->DisabledPicture().toImage(), button->NormalPicture().toImage())
            << button->objectName().toStdString();
    }
}

TEST_F(CutWindowTest, WorkingDisablesTheControlsAndBack) {
    // Play, the bar and the start tag are disabled while no video is open, so one is needed for
    // the second half of the test to pass.
    OpenVideo(10'000'000);
    const QList<QWidget*> controls = {window->BtnOpen,     window->BtnCut,      window->BtnAddItem,
                                      window->BtnDelItem,  window->TrackBarPos, window->ImageStart,
                                      window->ImageEnd,    window->BtnHelp,     window->BtnPlay,
                                      window->BtnSetBegin, window->TrackBarA};
    // The argument says whether the controls may be used: false locks them and true releases them.
    window->SetWorking(false);
    for (QWidget* control : controls)
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    window->SetWorking(true);
    for (QWidget* control : controls)
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
}

TEST_F(CutWindowTest, ClosingIsRefusedWhileTheProgressPanelIsUp) {
    // The panel alone decides, so the test shows it directly instead of starting a job.
    window->PanelProcess->show();
    // close() returns false when the window refuses the close event.
    EXPECT_FALSE(window->close());
    // A refused close must not save anything either.
    EXPECT_FALSE(QFile::exists(OptionsFilePath()));
    window->reject(); // the dialog's own rejection takes the same road
    EXPECT_FALSE(QFile::exists(OptionsFilePath()));

    window->PanelProcess->hide();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(shown.empty());
}

// A QDialog rejects itself on Escape by default, which would close the window and write the
// settings, so the key has to be caught.
TEST_F(CutWindowTest, EscapeLeavesTheWindowOpen) {
    window->show();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(QFile::exists(OptionsFilePath()));
}

TEST_F(CutWindowTest, ClosingWritesTheCutSettings) {
    TWorkWindowOptions saved{"/tmp/clips/", "_part", "/tmp/videos/"};
    // Written before the new window is made, because the window reads its settings while it is
    // constructed.
    WriteWorkWindowOptions(TWorkWindow::Cut, saved);
    window = std::make_unique<TFrmSelva>();
    EXPECT_EQ(window->OutputFolder, "/tmp/clips/");
    EXPECT_EQ(window->FileNameAddition, "_part");
    // The folder loses its trailing slash on the way into the dialog and is saved that way, while
    // OutputFolder keeps its own.
    EXPECT_EQ(window->OpenDialogVideo.InitialDir, "/tmp/videos");

    // Changed after loading, so the file read back below shows that closing saved the current
    // value and left the other settings as they were.
    window->OutputFolder = "/tmp/other/";
    EXPECT_TRUE(window->close());
    const TWorkWindowOptions written = ReadWorkWindowOptions(TWorkWindow::Cut);
    EXPECT_EQ(written.OutputFolder, "/tmp/other/");
    EXPECT_EQ(written.FileNameAddition, "_part");
    EXPECT_EQ(written.OpenPath, "/tmp/videos");
}

TEST_F(CutWindowTest, HelpOpensTheGuideOfTheLanguage) {
    QStringList opened;
    // Returning true tells the window that the page was opened; the test only notes which page was
    // asked for.
    SetDesktopHandler([&](const QString& page) {
        opened << page;
        return true;
    });
    QTest::mouseClick(window->BtnHelp, Qt::LeftButton);
    // Switched while the window exists: the page is chosen at each click, not when the window is
    // made.
    SetCurrentLanguage("Chinese");
    window->BtnHelpClick();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], ProgramFolder() + "Help/index.html");
    EXPECT_EQ(opened[1], ProgramFolder() + "Help/index_zh.html");
}

TEST_F(CutWindowTest, HelpSaysSoWhenNothingCanOpenTheGuide) {
    // False means that nothing could open the page, which must lead to exactly one message naming
    // the full path.
    SetDesktopHandler([](const QString&) { return false; });
    QTest::mouseClick(window->BtnHelp, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Caption, "Error");
    EXPECT_EQ(shown[0].Text,
              "There is no program on this system that can open \"" + ProgramFolder() + "Help/index.html\".");
}

TEST_F(CutWindowTest, TheGuidePagesShipBesideTheProgram) {
    // The real folder of the test program, not ProgramFolder(), which points to the private folder
    // of the fixture.
    const QString shipped = QCoreApplication::applicationDirPath() + "/Help/";
    for (const char* page : {"index.html", "index_zh.html"}) {
        QFile file(shipped + page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page;
        const QString text = QString::fromUtf8(file.readAll());
        // The tag is left open in the search, so attributes such as a language may follow.
        EXPECT_TRUE(text.contains("<html")) << page;
    }
}

} // namespace
