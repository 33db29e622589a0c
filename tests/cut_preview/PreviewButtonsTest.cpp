// The player buttons, the end of playback, sound, the bar, and the thumbnail timer.
#include "PreviewDriver.h"
#include "RunAgain.h"

#include "workwindow/PlayerScreen.h"
#include "widgets/BitmapButton.h"
#include "widgets/TrackBar.h"

#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// A picture of the screen's size in one colour, as the player hands it over.
ff::TRGBImage Filled(int width, int height, QRgb colour) {
    ff::TRGBImage image;
    image.Width = width;
    image.Height = height;
    // Bytes per row: four for each pixel, with no padding at the end.
    image.Stride = width * 4;
    image.Pixels.resize(size_t(image.Stride) * height);
    for (size_t i = 0; i < image.Pixels.size(); i += 4) {
        // The bytes of a pixel are blue, green, red and then alpha, which is fully opaque.
        image.Pixels[i] = uint8_t(qBlue(colour));
        image.Pixels[i + 1] = uint8_t(qGreen(colour));
        image.Pixels[i + 2] = uint8_t(qRed(colour));
        image.Pixels[i + 3] = 0xFF;
    }
    return image;
}

QRgb ThumbnailPixel(const TMyCutItem& clip, QPoint at) {
    // The position counts the picture's own pixels, which at a higher screen scale are more than
    // the window's units.
    return clip.ItemImage->pixmap().toImage().pixel(at);
}

// The calls that are one of the given kinds, in order.
std::vector<std::string> CallsOf(const std::vector<std::string>& calls,
                                 std::initializer_list<const char*> kinds) {
    std::vector<std::string> picked;
    for (const std::string& call : calls)
        for (const char* kind : kinds)
            if (call.rfind(kind, 0) == 0)
                picked.push_back(call);
    return picked;
}

} // namespace

TEST_F(PreviewTest, PlayAndPauseToggleOneButton) {
    OpenVideo();
    QTest::mouseClick(window->BtnPlay, Qt::LeftButton);
    // Two buttons share one place, and only the one that can act is visible; the tests read the
    // player and the buttons together so that they cannot drift apart.
    EXPECT_FALSE(Player().Paused());
    EXPECT_TRUE(window->BtnPause->isVisible());
    EXPECT_FALSE(window->BtnPlay->isVisible());
    // While playing, every report moves the bar.
    Player().FirePosition(5'000'000, 0);
    // 453 steps cover 10 s, so 5 s is 226.5, cut down to 226.
    EXPECT_EQ(window->TrackBarPos->Position(), 226);

    QTest::mouseClick(window->BtnPause, Qt::LeftButton);
    EXPECT_TRUE(Player().Paused());
    EXPECT_TRUE(window->BtnPlay->isVisible());
    EXPECT_FALSE(window->BtnPause->isVisible());
}

TEST_F(PreviewTest, PlayAfterTheEndStartsFromTheBeginning) {
    OpenVideo();
    QTest::mouseClick(window->BtnPlay, Qt::LeftButton);
    // Puts the player at the end of the file before it reports the end, as real playback would.
    Player().SetShown(10'000'000);
    Player().FireState(ff::TPlayState::psEnd);
    EXPECT_TRUE(Player().Paused());
    EXPECT_TRUE(window->BtnPlay->isVisible());

    // Cleared so that only the calls made by the second Play are compared.
    Player().Calls.clear();
    QTest::mouseClick(window->BtnPlay, Qt::LeftButton);
    // The order matters: the seek to 0 comes first, so that playback resumes from the beginning
    // and not from the last picture.
    EXPECT_EQ(CallsOf(Player().Calls, {"Seek", "TogglePause"}),
              (std::vector<std::string>{"Seek 0 0", "TogglePause"}));
    EXPECT_EQ(Player().CurrentPTS(), 0);
    EXPECT_FALSE(Player().Paused());
    EXPECT_TRUE(window->BtnPause->isVisible());
}

// Reaching the end makes the next Play rewind, but only until the player reports another position.
// Without that, a user who moved back on the bar would be thrown to the beginning.
TEST_F(PreviewTest, PlayAfterAReportFollowingTheEndGoesOnFromThere) {
    OpenVideo();
    Player().FireState(ff::TPlayState::psEnd);
    // The user moved back on the bar: the player reports the new picture.
    ShowPicture(4'000'000);
    Player().Calls.clear();
    QTest::mouseClick(window->BtnPlay, Qt::LeftButton);
    EXPECT_TRUE(CallsOf(Player().Calls, {"Seek"}).empty());
    EXPECT_EQ(Player().CurrentPTS(), 4'000'000);
    EXPECT_FALSE(Player().Paused());
}

TEST_F(PreviewTest, OtherStatesChangeNothing) {
    OpenVideo();
    QTest::mouseClick(window->BtnPlay, Qt::LeftButton);
    // Only psEnd may change the buttons or pause the player; the window ignores these three.
    for (ff::TPlayState state : {ff::TPlayState::psPause, ff::TPlayState::psPlay, ff::TPlayState::psStep})
        Player().FireState(state);
    EXPECT_FALSE(Player().Paused());
    EXPECT_TRUE(window->BtnPause->isVisible());
}

TEST_F(PreviewTest, StopShowsTheFirstPictureAndKeepsTheFileOpen) {
    OpenVideo();
    // Switches key frame stepping on, so that the check below can see Stop switching it off.
    QTest::mouseClick(window->BtnNextKey, Qt::LeftButton);
    QTest::mouseClick(window->BtnPlay, Qt::LeftButton);
    ShowPicture(6'000'000);
    QTest::mouseClick(window->BtnStop, Qt::LeftButton);
    EXPECT_TRUE(Player().Paused());
    EXPECT_EQ(Player().CurrentPTS(), 0);
    EXPECT_EQ(window->TrackBarPos->Position(), 0);
    EXPECT_FALSE(Player().KeyFramesOnly);
    EXPECT_EQ(Player().FileName(), "/videos/first.mp4");
    EXPECT_TRUE(window->BtnPlay->isVisible());
}

// One case: the button pressed after Next keyframe, given by its object name, and whether key
// frame stepping must still be on afterwards.
struct TKeyCase {
    const char* Name;
    const char* Then; // the button pressed after Next keyframe
    bool KeyFramesOnly;
};

class KeyFramesOnly : public PreviewTest, public ::testing::WithParamInterface<TKeyCase> {};

// Next keyframe sets a mode that outlasts the click. Play, Stop and Next frame need all pictures
// and clear it, while jumping to a tag or to the previous key frame leaves it on.
TEST_P(KeyFramesOnly, StaysOnUntilPlayStopOrNextFrame) {
    OpenVideo();
    QTest::mouseClick(window->BtnNextKey, Qt::LeftButton);
    EXPECT_TRUE(Player().KeyFramesOnly);
    EXPECT_EQ(Player().Steps, 1);

    auto* button = window->findChild<TBitmapButton*>(QLatin1String(GetParam().Then));
    // A wrong name in the table stops the case here, before the pointer is used.
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(Player().KeyFramesOnly, GetParam().KeyFramesOnly);
}

// The lambda gives each case its name in the test list, so the names must be unique and free of
// blanks.
INSTANTIATE_TEST_SUITE_P(CutPreview, KeyFramesOnly,
                         ::testing::Values(TKeyCase{"Play", "BtnPlay", false},
                                           TKeyCase{"Stop", "BtnStop", false},
                                           TKeyCase{"NextFrame", "BtnNextFrame", false},
                                           TKeyCase{"NextKey", "BtnNextKey", true},
                                           TKeyCase{"GoToStart", "BtnGoToBegin", true},
                                           TKeyCase{"PreviousKey", "BtnPreKey", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PreviewTest, NextFramePausesAndSteps) {
    OpenVideo();
    QTest::mouseClick(window->BtnPlay, Qt::LeftButton);
    QTest::mouseClick(window->BtnNextFrame, Qt::LeftButton);
    EXPECT_TRUE(Player().Paused());
    EXPECT_TRUE(window->BtnPlay->isVisible());
    // One click is one step, even when the click also had to pause the player.
    EXPECT_EQ(Player().Steps, 1);
}

// Shown is where the player stands and Asked is the target sent to it, both in microseconds; Bar
// is where the track bar ends up.
struct TPreviousKeyCase {
    const char* Name;
    int64_t Shown;
    int64_t Asked; // the backward seek's target, not clamped
    int Bar;
};

class PreviousKey : public PreviewTest, public ::testing::WithParamInterface<TPreviousKeyCase> {};

TEST_P(PreviousKey, SeeksBackTwoSecondsToAKeyFrame) {
    OpenVideo();
    ShowPicture(GetParam().Shown);
    Player().Calls.clear();
    QTest::mouseClick(window->BtnPreKey, Qt::LeftButton);
    // The leading 1 marks a seek backwards to a key frame, where other jumps send 0. The target is
    // 2 s before the shown picture: 6 s asks for 4 s, and 0.5 s asks for -1.5 s, which is passed
    // on as it is.
    EXPECT_EQ(CallsOf(Player().Calls, {"Seek"}),
              std::vector<std::string>{"Seek 1 " + std::to_string(GetParam().Asked)});
    // 4 s of 10 s is 181.2 of 453 steps, cut to 181; the negative target ends at 0.
    EXPECT_EQ(window->TrackBarPos->Position(), GetParam().Bar);
}

INSTANTIATE_TEST_SUITE_P(CutPreview, PreviousKey,
                         ::testing::Values(TPreviousKeyCase{"Middle", 6'000'000, 4'000'000, 181},
                                           TPreviousKeyCase{"NearTheStart", 500'000, -1'500'000, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PreviewTest, GoToButtonsShowTheTagsPictures) {
    OpenVideo();
    ShowPicture(3'000'000);
    QTest::mouseClick(window->BtnSetBegin, Qt::LeftButton);
    ShowPicture(8'000'000);
    QTest::mouseClick(window->BtnSetEnd, Qt::LeftButton);

    QTest::mouseClick(window->BtnGoToBegin, Qt::LeftButton);
    EXPECT_EQ(Player().CurrentPTS(), 3'000'000);
    // 3 s is 135.9 steps and the bar shows 135: positions are cut down, not rounded. In the same
    // way 8 s gives 362.4 and shows 362.
    EXPECT_EQ(window->TrackBarPos->Position(), 135);
    QTest::mouseClick(window->BtnGoToEnd, Qt::LeftButton);
    EXPECT_EQ(Player().CurrentPTS(), 8'000'000);
    EXPECT_EQ(window->TrackBarPos->Position(), 362);
    EXPECT_TRUE(Player().Paused());
}

TEST_F(PreviewTest, MovingTheBarPausesAndSeeksThere) {
    OpenVideo();
    QTest::mouseClick(window->BtnPlay, Qt::LeftButton);
    window->TrackBarPos->SetPosition(100);
    EXPECT_TRUE(Player().Paused());
    EXPECT_EQ(Player().CurrentPTS(), std::llround(10'000'000.0 * 100 / 453));
    // From bar to time the value is rounded: 10,000,000 * 100 / 453 = 2207505.52 becomes 2207506.
    // The leading 0 asks for the position itself and not for a key frame before it.
    EXPECT_EQ(CallsOf(Player().Calls, {"Seek"}).back(), "Seek 0 2207506");
    EXPECT_EQ(window->TrackBarPos->Tag(), 0);
}

TEST_F(PreviewTest, VolumeSliderSetsTheVolumeAndAlwaysUnmutes) {
    OpenVideo();
    QTest::mouseClick(window->BtnSound, Qt::LeftButton);
    EXPECT_TRUE(Player().Mute());
    EXPECT_TRUE(window->BtnSoundx->isVisible());
    EXPECT_FALSE(window->BtnSound->isVisible());

    // Moving the slider while muted must bring the sound back, or the user would turn it up and
    // hear nothing.
    window->TrackBarA->SetPosition(128);
    EXPECT_EQ(Player().AudioVolume(), 128);
    EXPECT_FALSE(Player().Mute());
    EXPECT_TRUE(window->BtnSound->isVisible());
    EXPECT_FALSE(window->BtnSoundx->isVisible());

    QTest::mouseClick(window->BtnSound, Qt::LeftButton);
    QTest::mouseClick(window->BtnSoundx, Qt::LeftButton);
    EXPECT_FALSE(Player().Mute());
    EXPECT_TRUE(window->BtnSound->isVisible());
}

TEST_F(PreviewTest, MuteCarriesOverToTheNextFile) {
    OpenVideo("/videos/first.mp4");
    QTest::mouseClick(window->BtnSound, Qt::LeftButton);
    OpenVideo("/videos/second.mp4");
    // The mute belongs to the window's state, not to the file, so opening another one must change
    // neither the player nor the button.
    EXPECT_TRUE(Player().Mute());
    EXPECT_TRUE(window->BtnSoundx->isVisible());
}

TEST_F(PreviewTest, ThumbnailShowsThePictureFittedAndCentred) {
    OpenVideo();
    // The picture has to be on the screen before the timer fires, because the thumbnail is taken
    // from what is shown then.
    window->PlayerScreen->Present(Filled(488, 289, qRgb(200, 40, 40)));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !window->TimerDisPic->isActive(); }, 3000)); // 800 ms after opening

    const TMyCutItem& clip = window->Items[0];
    // 488x289 fits 84x84 as 84x50, 17 rows from the top.
    EXPECT_EQ(ThumbnailPixel(clip, {42, 42}), qRgb(200, 40, 40));
    EXPECT_EQ(ThumbnailPixel(clip, {0, 17}), qRgb(200, 40, 40));
    // The picture fills rows 17 to 66, as 17 + 50 - 1 = 66, and this is its last corner. Rows 16
    // and 67 are the first black ones on either side.
    EXPECT_EQ(ThumbnailPixel(clip, {83, 66}), qRgb(200, 40, 40));
    EXPECT_EQ(ThumbnailPixel(clip, {42, 16}), qRgb(0, 0, 0));
    EXPECT_EQ(ThumbnailPixel(clip, {42, 67}), qRgb(0, 0, 0));
}

// At twice the scale a clip picture has twice the pixels each way and the picture fills them,
// rather than being drawn at 84 x 84 and doubled.
TEST_F(PreviewTest, ThumbnailIsDrawnAtTheScreensPixelRatio) {
    if (!RunsAtTwiceTheScale())
        return;
    ASSERT_EQ(window->devicePixelRatioF(), 2.0);
    OpenVideo();
    window->PlayerScreen->Present(Filled(488, 289, qRgb(200, 40, 40)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->TimerDisPic->isActive(); }, 10000));

    const TMyCutItem& clip = window->Items[0];
    EXPECT_EQ(clip.ItemImage->pixmap().devicePixelRatio(), 2.0);
    ASSERT_EQ(clip.ItemImage->pixmap().size(), QSize(168, 168));
    // 84x50 from row 17 in the window's units: 168x100 from row 34 in the picture's own pixels.
    EXPECT_EQ(ThumbnailPixel(clip, {0, 34}), qRgb(200, 40, 40));
    // Twice the scale gives rows 34 to 133, as 34 + 100 - 1 = 133, and columns up to 167. The
    // black rows checked next are 33 and 134, a single pixel away, so a doubled small picture with
    // soft edges would show.
    EXPECT_EQ(ThumbnailPixel(clip, {167, 133}), qRgb(200, 40, 40));
    EXPECT_EQ(ThumbnailPixel(clip, {84, 33}), qRgb(0, 0, 0));
    EXPECT_EQ(ThumbnailPixel(clip, {84, 134}), qRgb(0, 0, 0));
}

TEST_F(PreviewTest, ThumbnailTimerOfAClipNoLongerSelectedDoesNothing) {
    OpenVideo();
    QTest::mouseClick(window->BtnAddItem, Qt::LeftButton);
    QTest::mouseClick(window->BtnAddItem, Qt::LeftButton);
    // One clip comes from opening the video and two from the clicks.
    ASSERT_EQ(window->Items.size(), 3);
    window->PlayerScreen->Present(Filled(488, 289, qRgb(40, 200, 40)));
    QCoreApplication::processEvents();

    window->SelectItem(1, true);
    // With -1 the timer is started for the clip selected now, and its index is kept in the Tag
    // property.
    window->StartThumbnailTimer(-1);
    EXPECT_EQ(window->TimerDisPic->property("Tag").toInt(), 1);
    // When the timer fires, its tag says 1 while clip 2 is selected, so it must leave both
    // thumbnails alone: the picture on the screen need no longer belong to clip 1.
    window->SelectItem(2, true); // before the timer fires
    // qWaitFor keeps the event loop running, without which the timer could not fire.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->TimerDisPic->isActive(); }, 3000));

    EXPECT_EQ(ThumbnailPixel(window->Items[1], {42, 42}), qRgb(0, 0, 0));
    EXPECT_EQ(ThumbnailPixel(window->Items[2], {42, 42}), qRgb(0, 0, 0));

    // Started for the clip that stays selected, it fills that clip's thumbnail.
    window->StartThumbnailTimer(-1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->TimerDisPic->isActive(); }, 3000));
    EXPECT_EQ(ThumbnailPixel(window->Items[2], {42, 42}), qRgb(40, 200, 40));
    EXPECT_EQ(ThumbnailPixel(window->Items[1], {42, 42}), qRgb(0, 0, 0));
}
