// The join window around its list: layout at creation, adding files with their facts and
// thumbnails, the totals line, closing, the settings, the help page, the working state.
#include "JoinDriver.h"
#include "RunAgain.h"

#include "app/OptionsFile.h"
#include "engine/FFComponents.h"
#include "lang/Language.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"
#include "widgets/TrackBar.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QTest>

namespace {

// Where the non-black pixels of a thumbnail lie.
QRect PictureArea(const QLabel* thumbnail) {
    // The coordinates are the pixmap's own pixels, so at a pixel ratio of 2 they run to 136, not
    // 68. The mask drops the alpha byte, which leaves opaque black counted as background. An
    // all-black thumbnail gives the null rectangle the search started from, for which isEmpty() is
    // true.
    const QImage image = thumbnail->pixmap().toImage();
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                area |= QRect(x, y, 1, 1);
    return area;
}

// Checks a window that has had no file added. Several of these values are relied on elsewhere: 500
// is the bar's full scale in the preview tests, and 64 is the slider position from which the
// player's first volume is worked out.
TEST_F(JoinTest, StartsEmptyWithTheDesignedLayout) {
    EXPECT_EQ(window->LabelItems->text(), "The list has 0 Items. Total duration 00:00:00:000");
    EXPECT_EQ(window->LabelTitle->text(), "Orvia Joiner");
    EXPECT_EQ(window->objectName(), "FrmBrisa");
    EXPECT_EQ(window->size(), QSize(889, 521));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->PanelProcess->isHidden());
    EXPECT_FALSE(window->PanelSM->isHidden());
    EXPECT_EQ(window->LabelStep1->text(), "Step 1 - Open video files");
    EXPECT_EQ(window->LabelStep2->text(), "Step 2 - Start joining");
    EXPECT_EQ(window->LabelFileName->text(), "N/A");
    EXPECT_EQ(window->LabelVideoLenInfo->text(), "00:00:00:000 / 00:00:00:000");
    // An empty list is as high as one row. With files in it the height is the number of rows times
    // 86, as the test with four listed files shows.
    EXPECT_EQ(window->PanelList->height(), 86);
    EXPECT_EQ(window->BtnOpen->text(), "Open");
    EXPECT_EQ(window->BtnJoin->text(), "Join");
    EXPECT_EQ(window->TrackBarA->Position(), 64);
    EXPECT_EQ(window->TrackBarPos->Max(), 500);
    EXPECT_EQ(window->TrackBarPos->PageSize(), 10);
    EXPECT_EQ(window->OutputFolder, HomeFolder());
    EXPECT_EQ(window->FileNameAddition, "_join");

    // Geometry is relative to the parent widget, so BtnDelItem at 334, 4 is measured inside its
    // own parent and not from the window's corner.
    const std::pair<const char*, QRect> layout[] = {
        {"PanelLeft", {10, 39, 366, 472}}, {"PanelRight", {376, 39, 504, 472}},
        {"PanelLeftTop", {1, 1, 364, 31}}, {"BtnDelItem", {334, 4, 24, 24}},
        {"BtnMoveUp", {274, 4, 24, 24}},   {"BtnMovedown", {304, 4, 24, 24}}};
    for (const auto& [name, geometry] : layout) {
        // Looks the control up by object name, so renaming a control breaks this test even if its
        // place is unchanged. The assertion ends the test before a null pointer could be used on
        // the next line.
        auto* control = window->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->geometry(), geometry) << name;
    }
    EXPECT_EQ(window->PanelPlayer->size(), QSize(488, 289));
    EXPECT_EQ(window->PanelSM->size(), QSize(350, 100));
    // Where a button has a shortcut, the hint ends with the key in brackets. The language pack
    // test cuts that ending off before it compares a hint with the pack's text, so the form "
    // (key)" has to stay.
    const std::pair<QWidget*, const char*> hints[] = {{window->BtnDelItem, "Remove (Delete)"},
                                                      {window->BtnMoveUp, "Move up (Ctrl+Up)"},
                                                      {window->BtnMovedown, "Move down (Ctrl+Down)"},
                                                      {window->BtnHelp, "Help"},
                                                      {window->BtnPlay, "Play (Space)"},
                                                      {window->BtnPause, "Pause (Space)"},
                                                      {window->BtnStop, "Stop"},
                                                      {window->BtnSound, "Mute"},
                                                      {window->BtnSoundx, "Not muted"},
                                                      {window->TrackBarA, "Volume"}};
    for (const auto& [control, hint] : hints)
        EXPECT_EQ(control->toolTip(), hint) << control->objectName().toStdString();

    // Separators have no text worth comparing, so they are written as "-". The comparison then
    // covers the grouping of the entries as well as their order.
    QStringList menu;
    for (QAction* action : window->PopupMenuItems->actions())
        menu << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(menu, QStringList({"Play", "-", "Move up", "Move down", "-", "Remove"}));
}

// Compares the pictures pixel by pixel, so a button with a greyed picture for its disabled state
// would fail. Buttons whose name starts with BtnSys are left out of the rule.
TEST_F(JoinTest, DisabledButtonsLookLikeEnabledOnes) {
    for (auto* button : window->findChildren<TBitmapButton*>()) {
        if (button->objectName().startsWith("BtnSys"))
            continue;
        EXPECT_EQ(button->DisabledPicture().toImage(), button->NormalPicture().toImage())
            << button->objectName().toStdString();
    }
}

// Six files go in, and C and F cannot be read. The rows that remain are numbered without gaps, so
// D gets number 3 although it was the fourth file picked.
TEST_F(JoinTest, FiveFilesOneUnreadableListsFourNumberedAndSaysWhyOneIsLeftOut) {
    // The fake engine has to know the unreadable files before they are added, because adding is
    // when each file is opened.
    engine.UnreadableFiles.insert(FileOf('C').toStdString());
    engine.UnreadableFiles.insert(FileOf('F').toStdString());
    AddLettered("ABCDEF");
    // One message once the selection is in, a line for each file left out, with the reason.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "Can not open the file.: Cannot open \"" + FileOf('C') +
                                 "\": Invalid data found when processing input\nCannot open \"" +
                                 FileOf('F') + "\": Invalid data found when processing input");
    EXPECT_EQ(shown[0].Caption, "Error");
    EXPECT_EQ(shown[0].Icon, TMsgIcon::Error);
    EXPECT_EQ(Order(), "ABDE");
    EXPECT_EQ(Numbers(), QStringList({"1", "2", "3", "4"}));
    for (int k = 0; k < 4; ++k) {
        // A row takes 86 pixels: a gap of 6 and a panel of 80. For k = 3 the panel starts at 3 *
        // 86 + 6 = 264 and ends at 344, which is exactly the 4 * 86 expected for the list's height
        // below.
        EXPECT_EQ(window->Items[k].ItemPanel->geometry(), QRect(6, k * 86 + 6, 334, 80)) << k;
        EXPECT_EQ(window->Items[k].ItemImage->geometry(), QRect(6, 6, 68, 68)) << k;
        EXPECT_EQ(window->Items[k].LabelNo->pos(), QPoint(8, 8)) << k;
    }
    EXPECT_EQ(window->PanelList->height(), 4 * 86);
    // Four listed files of 10'000'000 each, the fake engine's usual length, give 40'000'000. The
    // two files left out add nothing.
    EXPECT_EQ(window->LabelItems->text(),
              "The list has 4 Items. Total duration " + MediaTimeToText(40'000'000));

    // The dialog picks several files, starting in the saved folder; the joiner's format once.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].Multiple);
    EXPECT_EQ(dialogs[0].StartFolder, window->OpenDialogVideo.InitialDir);
    // A second round of adding must find the format already registered: the count stays at 1 and
    // the ready flag stays set.
    AddLettered("A");
    EXPECT_EQ(engine.JoinFormatRegistrations, 1);
    EXPECT_TRUE(window->JoinFormatReady);
}

TEST_F(JoinTest, RowsShowNameLengthAndSizeAndTheSameFileMayComeTwice) {
    // Has to be set before the files are added, because the row's text and the total are built
    // from what the engine reports at that moment.
    engine.Media.Duration = 61'500'000;
    AddLettered("AA");
    ASSERT_EQ(window->Items.size(), 2);
    // Refers to an entry inside the list, so it is read before the removal below and not
    // afterwards.
    const TMyJoinItem& item = window->Items[1];
    EXPECT_EQ(item.LabelName->text(), "File: A.mp4");
    EXPECT_EQ(item.LabelName->pos(), QPoint(80, 12));
    EXPECT_EQ(item.LabelInfo->pos(), QPoint(80, 30));
    EXPECT_EQ(item.LabelInfo->text(), "Length: " + MediaTimeToText(61'500'000) + "\nSize: 1280x720");
    EXPECT_EQ(item.FrameRate, 25);
    EXPECT_EQ(window->LabelItems->text(),
              "The list has 2 Items. Total duration " + MediaTimeToText(123'000'000));

    // Marks the row directly instead of clicking it, then calls the button's handler. One row of
    // 61'500'000 is left from the 123'000'000, and the text changes from "Items" to "Item".
    window->Items[0].Selected = true;
    window->BtnDelItemClick();
    EXPECT_EQ(window->LabelItems->text(),
              "The list has 1 Item. Total duration " + MediaTimeToText(61'500'000));
}

// Two long names that differ only at the end can be told apart in the row, which they do not leave;
// the row's hint is the whole path.
TEST_F(JoinTest, LongNamesAreCutInTheMiddleAndKeepTheirEnd) {
    // The files must really exist under these names, so the sample file is copied into the test's
    // temporary home folder. The paths are kept to compare with the hints later.
    QStringList files;
    for (const char* part : {"part1", "part2"}) {
        files << home.path() + "/A_very_long_file_name_of_a_holiday_video_" + part + ".mp4";
        QFile::copy(FileOf('A'), files.last());
    }
    AddFiles(files);
    ASSERT_EQ(window->Items.size(), 2);
    for (int k = 0; k < 2; ++k) {
        const TMyJoinItem& item = window->Items[k];
        const QString text = item.LabelName->text();
        EXPECT_TRUE(text.startsWith("File: A_very")) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QString("_part%1.mp4").arg(k + 1))) << text.toStdString();
        // U+2026 is the single ellipsis character, not three dots. Together with the two checks
        // above it shows that the cut lies between the start and the end of the name.
        EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
        // QRect::right() is the last column inside the rectangle, that is left + width - 1. The
        // label has to leave a margin at the right edge of the row.
        EXPECT_LE(item.LabelName->geometry().right(), item.ItemPanel->width() - 6) << text.toStdString();
        EXPECT_EQ(item.LabelName->toolTip(), files[k]);
    }
}

TEST_F(JoinTest, AFileWithoutPictureIsListedWithABlackThumbnail) {
    engine.Media.HasVideo = false;
    // A white picture would show up at once if it were drawn, so an empty picture area below
    // proves that nothing was.
    engine.Media.Grey = 255;
    AddLettered("A");
    ASSERT_EQ(window->Items.size(), 1);
    // Section 1 onwards skips the "Length" line and leaves the size line.
    EXPECT_EQ(window->Items[0].LabelInfo->text().section("\n", 1), "Size: N/A");
    EXPECT_EQ(window->Items[0].FrameRate, 0);
    EXPECT_TRUE(PictureArea(window->Items[0].ItemImage).isEmpty());
}

TEST_F(JoinTest, ThumbnailsAreFittedCentredAndNeverEnlarged) {
    // A picture of 40 x 30 keeps its size and sits at (68 - 40) / 2 = 14 and (68 - 30) / 2 = 19.
    // One of 1920 x 1080 is scaled to the full width of 68; its height of 38.25 becomes 38, which
    // puts the top at (68 - 38) / 2 = 15. The upright picture is the same case turned round.
    const std::pair<QSize, QRect> cases[] = {{{40, 30}, {14, 19, 40, 30}},
                                             {{1920, 1080}, {0, 15, 68, 38}},
                                             {{1080, 1920}, {15, 0, 38, 68}},
                                             {{68, 68}, {0, 0, 68, 68}}};
    // Any grey above 0 would do, since PictureArea tells the picture from its surround by looking
    // for pixels that are not black.
    engine.Media.Grey = 200;
    for (const auto& [size, drawn] : cases) {
        engine.Media.Width = size.width();
        engine.Media.Height = size.height();
        // Empties the list so that row 0 belongs to the size set in this round.
        window->ClearItems();
        AddLettered("A");
        ASSERT_EQ(window->Items.size(), 1);
        EXPECT_EQ(PictureArea(window->Items[0].ItemImage), drawn) << size.width() << "x" << size.height();
        // The pixmap is the full square whatever the picture's shape; the surround is part of it
        // and is not left to the label.
        EXPECT_EQ(window->Items[0].ItemImage->pixmap().size(), QSize(68, 68));
    }
}

// At twice the scale a thumbnail has twice the pixels each way and the picture fills them, rather
// than being drawn at 68 x 68 and doubled.
TEST_F(JoinTest, ThumbnailsAreDrawnAtTheScreensPixelRatio) {
    // Where RunsAtTwiceTheScale() returns false the test ends here, as the numbers below hold for
    // a ratio of 2 and no other.
    if (!RunsAtTwiceTheScale())
        return;
    ASSERT_EQ(window->devicePixelRatioF(), 2.0);
    engine.Media.Grey = 200;
    engine.Media.Width = 1920;
    engine.Media.Height = 1080;
    AddLettered("A");
    ASSERT_EQ(window->Items.size(), 1);
    const QPixmap thumbnail = window->Items[0].ItemImage->pixmap();
    EXPECT_EQ(thumbnail.devicePixelRatio(), 2.0);
    // The size counts real pixels: 68 * 2 = 136 each way. A thumbnail drawn at the plain scale
    // would give 68 here.
    EXPECT_EQ(thumbnail.size(), QSize(136, 136));
    // Scaled to a width of 136, the height is 136 * 1080 / 1920 = 76.5, cut to 76. Centred, that
    // starts at (136 - 76) / 2 = 30.
    EXPECT_EQ(PictureArea(window->Items[0].ItemImage), QRect(0, 30, 136, 76));
}

TEST_F(JoinTest, FrameRatesAreRoundedToTheNearestWholeNumber) {
    // 30000/1001 is 29.97 and gives 30. Exact halves go to the even neighbour: 12.5 becomes 12 and
    // 7.5 becomes 8, so a change to the usual rounding upwards would fail on 25/2. A rate of 0/0
    // has to give 0 without a division.
    const std::tuple<int, int, int> cases[] = {{30000, 1001, 30}, {25, 2, 12}, {15, 2, 8}, {0, 0, 0}};
    for (const auto& [num, den, rounded] : cases) {
        engine.Media.FrameRateNum = num;
        engine.Media.FrameRateDen = den;
        window->ClearItems();
        AddLettered("A");
        ASSERT_EQ(window->Items.size(), 1);
        EXPECT_EQ(window->Items[0].FrameRate, rounded) << num << "/" << den;
    }
}

TEST_F(JoinTest, AnUnknownLengthShowsAsSuchAndAddsNothing) {
    // An entry in Files overrides the facts for that one path, while A still gets the engine's
    // general ones. The total is therefore A's 10'000'000 alone, and the -1 of B must not be
    // subtracted from it.
    engine.Files[FileOf('B').toStdString()] = engine.Media;
    engine.Files[FileOf('B').toStdString()].Duration = -1;
    AddLettered("AB");
    EXPECT_EQ(window->Items[1].LabelInfo->text(), "Length: N/A\nSize: 1280x720");
    EXPECT_EQ(window->LabelItems->text(),
              "The list has 2 Items. Total duration " + MediaTimeToText(10'000'000));
}

TEST_F(JoinTest, LibraryThatCannotLoadIsToldAndTheDialogStaysShut) {
    ff::InstallEngine(nullptr); // and no LibAV/ in the test's program folder
    QTest::mouseClick(window->BtnOpen, Qt::LeftButton);
    // The click has to end in this one message. The library is tried before the dialog is shown,
    // so the user does not pick files that could not be read.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "Can not load the library.");
    EXPECT_EQ(shown[0].Caption, "Error");
    EXPECT_EQ(shown[0].Icon, TMsgIcon::Error);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_FALSE(window->JoinFormatReady);
}

TEST_F(JoinTest, WorkingDisablesTheControlsAndIgnoresRowClicks) {
    AddLettered("AB");
    const QList<QWidget*> controls = {
        window->BtnOpen, window->BtnJoin,     window->BtnDelItem, window->BtnMoveUp, window->BtnMovedown,
        window->BtnHelp, window->TrackBarPos, window->BtnPlay,    window->BtnStop,   window->TrackBarA};
    // The flag and the call go together, both on the way in and on the way out further down.
    window->Working = true;
    window->SetWorking(true);
    for (QWidget* control : controls)
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    Click(1);
    // Outside the working state the same double click starts the preview, as the preview tests do
    // it. Here no player may even be created.
    QTest::mouseDClick(window->Items[1].ItemImage, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(Selected().isEmpty());
    EXPECT_EQ(engine.Player(), nullptr) << "nothing was played";

    window->Working = false;
    window->SetWorking(false);
    // Play and the other preview controls are not expected back here, because no file is open in
    // the preview and Play stays disabled without one.
    for (QWidget* control : {window->BtnOpen, window->BtnJoin, window->BtnDelItem, window->BtnHelp})
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
}

TEST_F(JoinTest, ClosingIsRefusedWhileTheProgressPanelIsUp) {
    // The visible panel is what blocks closing; no join needs to be running for this.
    window->PanelProcess->show();
    EXPECT_FALSE(window->close());
    window->reject(); // the dialog's own rejection takes the same road
    EXPECT_TRUE(window->isVisible());
    // The settings are written on a close that goes through, so a refused one must leave no
    // options file behind.
    EXPECT_FALSE(QFile::exists(OptionsFilePath()));

    window->PanelProcess->hide();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(shown.empty());
}

TEST_F(JoinTest, ClosingWritesTheJoinSettings) {
    // The options have to be in the file before the window is built, because the window takes them
    // over while it is created.
    WriteWorkWindowOptions(TWorkWindow::Join, {"/tmp/joined/", "_all", "/tmp/videos/"});
    window = std::make_unique<TFrmBrisa>();
    EXPECT_EQ(window->OutputFolder, "/tmp/joined/");
    EXPECT_EQ(window->FileNameAddition, "_all");
    // The open folder loses its closing slash on the way in, and is written back without it below.
    // The output folder keeps its slash.
    EXPECT_EQ(window->OpenDialogVideo.InitialDir, "/tmp/videos");

    window->OutputFolder = "/tmp/other/";
    EXPECT_TRUE(window->close());
    const TWorkWindowOptions written = ReadWorkWindowOptions(TWorkWindow::Join);
    EXPECT_EQ(written.OutputFolder, "/tmp/other/");
    EXPECT_EQ(written.FileNameAddition, "_all");
    EXPECT_EQ(written.OpenPath, "/tmp/videos");
    // Both windows keep their settings side by side, and "_clip" is what the cut window reads when
    // nothing was written for it.
    EXPECT_EQ(ReadWorkWindowOptions(TWorkWindow::Cut).FileNameAddition, "_clip")
        << "the cut's keys untouched";
}

TEST_F(JoinTest, HelpOpensTheGuideOfTheLanguage) {
    QStringList opened;
    // Takes the place of opening a real page. The handler holds a reference to the local list, so
    // it is removed again before the assertion that may leave the test early.
    SetDesktopHandler([&](const QString& page) {
        opened << page;
        return true;
    });
    QTest::mouseClick(window->BtnHelp, Qt::LeftButton);
    // The page is chosen at the moment of the click, so a change of language takes effect on a
    // window that is already open.
    SetCurrentLanguage("Chinese");
    window->BtnHelpClick();
    SetDesktopHandler(nullptr);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], ProgramFolder() + "Help/index.html");
    EXPECT_EQ(opened[1], ProgramFolder() + "Help/index_zh.html");
}

TEST_F(JoinTest, ChineseTitle) {
    SetCurrentLanguage("Chinese");
    // The title is set while the window is created, so a new one is built after the language has
    // changed.
    window = std::make_unique<TFrmBrisa>();
    EXPECT_EQ(window->LabelTitle->text(), "Aurel视频合并");
    // The current language outlives the window, so it is reset for the tests that follow.
    SetCurrentLanguage(QString());
}

} // namespace
