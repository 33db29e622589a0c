// The join window's preview on the fake player: playing a listed file, what the window shows as
// the player reports, the bar, the buttons and sound, and the playing file leaving the list.
#include "JoinDriver.h"

#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"
#include "widgets/TrackBar.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>

namespace {

// The fake player reports nothing by itself, so the tests drive the window from both sides: they
// click as the user would, then fire the player's reports and look at what the window shows and
// which calls the player recorded.
class JoinPreview : public JoinTest {
protected:
    // Double-clicks the row and lets the player report the file open.
    void Play(int row) {
        QTest::mouseDClick(window->Items[row].ItemImage, Qt::LeftButton, {}, QPoint(2, 2));
        // An assertion in a helper ends the helper and not the test that called it. It still keeps
        // Player() from being used when no player exists.
        ASSERT_NE(engine.Player(), nullptr);
        ASSERT_EQ(Player().FileName(), window->Items[row].FileName.toStdString());
        Player().FireFileOpen();
    }
    // Gives an empty string when nothing was recorded, because back() must not be called on an
    // empty vector.
    std::string LastCall() { return Player().Calls.empty() ? std::string() : Player().Calls.back(); }
    // True if all six controls are enabled; false means that at least one of them is not.
    bool PlayerEnabled() {
        for (QWidget* control :
             std::initializer_list<QWidget*>{window->TrackBarPos, window->BtnPlay, window->BtnPause,
                                             window->BtnStop, window->BtnSound, window->TrackBarA})
            if (!control->isEnabled())
                return false;
        return true;
    }
};

TEST_F(JoinPreview, DoubleClickPlaysTheRowFromItsStart) {
    AddLettered("ABC");
    Play(1);
    // Opening is the last call recorded, with no pause or seek after it, so the file runs from its
    // beginning.
    EXPECT_EQ(Player().Calls.back(), "Open " + FileOf('B').toStdString());
    EXPECT_FALSE(Player().Paused()) << "playback runs";
    EXPECT_TRUE(window->Items[1].Playing);
    EXPECT_FALSE(window->Items[0].Playing);
    EXPECT_TRUE(window->PanelSM->isHidden());
    EXPECT_EQ(window->LabelVideoLenInfo->text(), "00:00:00:000 / " + MediaTimeToText(10'000'000));
    EXPECT_EQ(window->LabelFileName->text(), FileOf('B'));
    EXPECT_TRUE(PlayerEnabled());
    EXPECT_TRUE(window->BtnPlay->isHidden());
    EXPECT_FALSE(window->BtnPause->isHidden());
    // The slider stood at 64 before any player existed, so its position has to be handed over when
    // playback starts.
    EXPECT_EQ(Player().AudioVolume(), VolumeFromSlider(64));

    // Another row closes the first file and plays the new one.
    Player().Calls.clear();
    Play(2);
    EXPECT_EQ(Player().Calls,
              (std::vector<std::string>{"Pause", "Close", "Open " + FileOf('C').toStdString()}));
    EXPECT_FALSE(window->Items[1].Playing);
    EXPECT_TRUE(window->Items[2].Playing);
}

// A long path stays inside the preview's panel and keeps the file's own name; the hint has it whole.
TEST_F(JoinPreview, ALongPathIsCutInTheMiddleWithinThePanel) {
    const QString folder = home.path() + "/Holidays_in_the_mountains_with_the_whole_family_summer";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/A_very_long_file_name_of_a_holiday_video_part2.mp4";
    ASSERT_TRUE(QFile::copy(FileOf('A'), path));
    AddFiles({path});
    Play(0);
    const QString shownName = window->LabelFileName->text();
    // The path is shown from its beginning, so its first four characters survive the cut, just as
    // the end of the file name does.
    EXPECT_TRUE(shownName.startsWith(home.path().left(4))) << shownName.toStdString();
    EXPECT_TRUE(shownName.endsWith("video_part2.mp4")) << shownName.toStdString();
    EXPECT_TRUE(shownName.contains(QChar(0x2026))) << shownName.toStdString();
    // The label ends at least 10 pixels before the panel's right edge, however long the path is.
    EXPECT_LE(window->LabelFileName->geometry().right(), window->PanelCutInfo->width() - 10);
    EXPECT_EQ(window->LabelFileName->toolTip(), path);

    // Stopping must clear the hint as well, or the old path would still appear over "N/A".
    QTest::mouseClick(window->BtnStop, Qt::LeftButton);
    EXPECT_EQ(window->LabelFileName->text(), "N/A");
    EXPECT_TRUE(window->LabelFileName->toolTip().isEmpty());
}

TEST_F(JoinPreview, TheMenusPlayEntryPlaysTheRowItWasOpenedOn) {
    AddLettered("AB");
    // The right click ties the menu to row 1. The menu is then hidden and its entry triggered
    // directly, which still has to play that row.
    Click(1, Qt::NoModifier, Qt::RightButton);
    window->PopupMenuItems->hide();
    window->PM_Play->trigger();
    EXPECT_EQ(LastCall(), "Open " + FileOf('B').toStdString());
}

TEST_F(JoinPreview, AFileThatIsGoneLeavesThePreviewEmptyWithoutAWord) {
    AddLettered("AB");
    QFile::remove(FileOf('B'));
    // Calls the method directly, after the file has been deleted behind the list's back. The check
    // for the file comes before any use of the player, so none is created and the row is not
    // marked as playing.
    window->PlayItem(1);
    EXPECT_EQ(engine.Player(), nullptr) << "nothing was handed to the player";
    EXPECT_FALSE(window->Items[1].Playing);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(window->LabelFileName->text(), "N/A");
}

TEST_F(JoinPreview, PositionReportsMoveTheBarAndTheText) {
    AddLettered("A");
    Play(0);
    // The first argument is the time and the second the byte position. 2'500'000 of 10'000'000 is
    // a quarter, and a quarter of the bar's 500 is 125.
    Player().FirePosition(2'500'000, 0);
    EXPECT_EQ(window->TrackBarPos->Position(), 125);
    EXPECT_EQ(window->LabelVideoLenInfo->text(),
              MediaTimeToText(2'500'000) + " / " + MediaTimeToText(10'000'000));
    // While paused too; reports without any position are ignored.
    QTest::mouseClick(window->BtnPause, Qt::LeftButton);
    Player().FirePosition(5'000'000, 0);
    EXPECT_EQ(window->TrackBarPos->Position(), 250);
    // With neither a time nor a byte position there is nothing to show, so the bar stays where the
    // last report put it.
    Player().FirePosition(-1, -1);
    EXPECT_EQ(window->TrackBarPos->Position(), 250);
    // rfind with a start of 0 matches only at the front, so this asks whether the last call begins
    // with "Seek". If reports caused seeks, playback would keep jumping to its own position.
    EXPECT_FALSE(Player().Calls.back().rfind("Seek", 0) == 0) << "the program's own bar moves do not seek";
}

TEST_F(JoinPreview, MovingTheBarSeeksWithoutPausing) {
    AddLettered("A");
    Play(0);
    // Unlike a move that follows a report, this one counts as the user's. 100 of 500 is a fifth of
    // the length: 2'000'000.
    window->TrackBarPos->SetPosition(100);
    EXPECT_EQ(LastCall(), "Seek 0 2000000");
    EXPECT_FALSE(Player().Paused());
}

TEST_F(JoinPreview, AFileWithoutDurationPlaysInBytes) {
    // Without a length the window measures by file size instead, for the bar, the text and the
    // seeking alike.
    engine.Media.Duration = -1;
    engine.Media.FileSize = 2'000'000;
    AddLettered("A");
    Play(0);
    EXPECT_TRUE(window->ByteMode);
    EXPECT_EQ(window->LabelVideoLenInfo->text(), CountToText(0) + " / " + CountToText(2'000'000));
    Player().FirePosition(-1, 500'000);
    // 500'000 of 2'000'000 bytes is again a quarter, hence 125.
    EXPECT_EQ(window->TrackBarPos->Position(), 125);
    EXPECT_EQ(window->LabelVideoLenInfo->text(), CountToText(500'000) + " / " + CountToText(2'000'000));
    window->TrackBarPos->SetPosition(250);
    // Half the bar is 1'000'000 bytes. The first number of the call is 2 when seeking by bytes and
    // 0 when seeking by time.
    EXPECT_EQ(LastCall(), "Seek 2 1000000");
}

TEST_F(JoinPreview, NeitherDurationNorSizeLeavesTheBarStill) {
    engine.Media.Duration = -1;
    // With no total of either kind there is nothing to divide by. The player's buttons still work,
    // and a moved bar stays where it was put without causing a seek, so the last call is still the
    // opening.
    engine.Media.FileSize = 0;
    AddLettered("A");
    Play(0);
    EXPECT_TRUE(PlayerEnabled());
    Player().FirePosition(1'000'000, 1000);
    window->TrackBarPos->SetPosition(100);
    EXPECT_EQ(window->TrackBarPos->Position(), 100);
    EXPECT_EQ(LastCall(), "Open " + FileOf('A').toStdString());
}

TEST_F(JoinPreview, AfterTheEndPlayStartsAgainFromTheBeginning) {
    AddLettered("A");
    Play(0);
    Player().FireState(ff::TPlayState::psEnd);
    EXPECT_FALSE(window->BtnPlay->isHidden());
    // The tag of -1 marks that the end was reached. The next press of Play then goes back to 0
    // before it starts, where a plain pause would need no seek.
    EXPECT_EQ(window->FFPlayer.Tag, -1);
    Player().Calls.clear();
    QTest::mouseClick(window->BtnPlay, Qt::LeftButton);
    EXPECT_EQ(Player().Calls, (std::vector<std::string>{"Seek 0 0", "TogglePause"}));
    EXPECT_FALSE(window->BtnPause->isHidden());
}

TEST_F(JoinPreview, StopClosesTheFileAndShowsTheHint) {
    AddLettered("A");
    Play(0);
    // Pauses first, so that stopping is checked from the paused state. It has to close the file
    // and return the window to how it looks with nothing open.
    QTest::mouseClick(window->BtnPause, Qt::LeftButton);
    QTest::mouseClick(window->BtnStop, Qt::LeftButton);
    EXPECT_EQ(LastCall(), "Close");
    EXPECT_FALSE(window->PanelSM->isHidden());
    EXPECT_EQ(window->LabelFileName->text(), "N/A");
    EXPECT_EQ(window->LabelVideoLenInfo->text(), "00:00:00:000 / 00:00:00:000");
    EXPECT_FALSE(window->BtnPlay->isEnabled());
    EXPECT_EQ(window->TrackBarPos->Position(), 0);
}

TEST_F(JoinPreview, AFileThatCannotOpenIsToldAndThePreviewEmptied) {
    AddLettered("A");
    // Does not use Play(), which would report the file as open. The test fires the failure in
    // place of that report.
    QTest::mouseDClick(window->Items[0].ItemImage, Qt::LeftButton, {}, QPoint(2, 2));
    Player().FireOpenFailed();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "Can not open the file.");
    EXPECT_EQ(shown[0].Caption, "Error");
    EXPECT_EQ(shown[0].Icon, TMsgIcon::Error);
    EXPECT_FALSE(window->PanelSM->isHidden());
    EXPECT_FALSE(PlayerEnabled());

    // The engine's reason follows the message.
    QTest::mouseDClick(window->Items[0].ItemImage, Qt::LeftButton, {}, QPoint(2, 2));
    // A reason is joined to the message with ": ". Without one, as above, the message ends in its
    // plain form with no colon left over.
    Player().FireOpenFailed("The file \"/v/A.mp4\" is empty.");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].Text, "Can not open the file.: The file \"/v/A.mp4\" is empty.");
}

TEST_F(JoinPreview, VolumeAndMute) {
    AddLettered("A");
    Play(0);
    // The two sound buttons share one place in the logic: one is shown while the sound is on and
    // the other while it is muted, so each change has to swap both.
    QTest::mouseClick(window->BtnSound, Qt::LeftButton);
    EXPECT_TRUE(Player().Mute());
    EXPECT_FALSE(window->BtnSoundx->isHidden());
    EXPECT_TRUE(window->BtnSound->isHidden());
    // Moving the slider un-mutes and sets the volume in one go, and the buttons have to follow
    // although neither was clicked.
    window->TrackBarA->SetPosition(128);
    EXPECT_FALSE(Player().Mute()) << "moving the volume un-mutes";
    EXPECT_EQ(Player().AudioVolume(), 128);
    EXPECT_TRUE(window->BtnSoundx->isHidden());
}

TEST_F(JoinPreview, RemovingThePlayingItemClosesThePreview) {
    AddLettered("ABC");
    Play(1);
    // Removing another item leaves it playing.
    Click(0);
    QTest::mouseClick(window->BtnDelItem, Qt::LeftButton);
    EXPECT_NE(LastCall(), "Close");
    EXPECT_TRUE(window->PanelSM->isHidden());
    EXPECT_EQ(window->LabelFileName->text(), FileOf('B'));

    Click(0); // B, now first
    QTest::mouseClick(window->BtnDelItem, Qt::LeftButton);
    EXPECT_EQ(LastCall(), "Close");
    EXPECT_FALSE(window->PanelSM->isHidden());
    EXPECT_EQ(window->LabelFileName->text(), "N/A");
    EXPECT_EQ(Order(), "C");

    // Clearing the list does the same.
    Play(0);
    window->ClearItems();
    EXPECT_EQ(LastCall(), "Close");
    EXPECT_FALSE(window->PanelSM->isHidden());
    EXPECT_EQ(window->LabelItems->text(), "The list has 0 Items. Total duration 00:00:00:000");
}

} // namespace
