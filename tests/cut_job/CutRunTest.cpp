// Running a cut job in the cut window: the progress panel driven by the transcoder's events,
// Pause/Resume, Cancel with its question, completion, and the window while a job is shown.
#include "CutJobDriver.h"

#include "widgets/BitmapButton.h"
#include "widgets/FlatPanel.h"
#include "widgets/GradientBar.h"
#include "widgets/Label.h"
#include "widgets/TrackBar.h"

namespace {

// Takes the cut window through whole jobs while the tests themselves send the transcoder's events.
// A job starts with BtnCutClick, which fills Encoder().Tasks; progress reports then move the
// panel, each task reports its end, and one end of all closes the job. The panel stays up and the
// window stays locked until Ok is clicked, or until a cancel is answered with Yes. Message boxes
// are collected in shown, and the state of the encoder shows what the window asked of it.
constexpr int64_t kSecond = 1000000;

// Adds a standard job of two clips and a short way to send progress reports, so that the tests
// differ only in the events they fire.
class CutRunTest : public CutJobTest {
protected:
    // Two clips of 12 s each from trip.mp4, cut fast: trip_clip001.mp4 and trip_clip002.mp4.
    void StartTwoClipJob() {
        OpenSource("/videos/trip.mp4");
        // Opening a source already puts one clip in the list, so the first is only marked and just
        // the second is added.
        MarkClip(0, 0, 12 * kSecond);
        AddClip(12 * kSecond, 24 * kSecond);
        window->BtnCutClick();
        // A failed ASSERT leaves only this helper; the calling test would run on, so these two
        // checks mainly name the cause of the failures that follow.
        ASSERT_TRUE(shown.empty());
        ASSERT_EQ(Encoder().Tasks.size(), 2u);
    }
    // Written and total are times in microseconds, and the task index counts from 0. The byte
    // count matters for a source without a length in time, so the other tests leave it at 0.
    void Progress(int task, int64_t written, int64_t total, int framesPerSecond = 87, int64_t bytes = 0) {
        ff::TProgressInfo info;
        info.TaskIndex = task;
        info.OutputTime = written;
        info.TotalTime = total;
        info.FramesPerSecond = framesPerSecond;
        info.OutputSize = bytes;
        Encoder().FireProgress(info);
    }
    // isHidden() asks about the panel alone; isVisible() would also be false whenever the window
    // itself is not on screen.
    bool PanelShown() const { return !window->PanelProcess->isHidden(); }
};

TEST_F(CutRunTest, StartingShowsTheRunningPanelAndLocksTheWindow) {
    StartTwoClipJob();
    EXPECT_TRUE(PanelShown());
    // (889 - 400) / 2 = 244.5 and (521 - 120) / 2 = 200.5, both cut down to whole pixels.
    EXPECT_EQ(window->PanelProcess->geometry(), QRect(244, 200, 400, 120)); // centred in 889 x 521
    EXPECT_TRUE(window->Working);
    EXPECT_EQ(Encoder().Starts, 1);
    EXPECT_EQ(Encoder().Priority, ff::TThreadPriority::tpNormal);
    EXPECT_EQ(window->ProgressBarTotal->Percent(), 0);
    EXPECT_EQ(window->LabelNum->text(), "1 of 2");
    // The output name comes with the first progress report, so it is empty at the start, while the
    // counter already shows the first clip.
    EXPECT_EQ(window->LabelOutPut->text(), "");
    EXPECT_EQ(window->LabelOutPut->pos(), QPoint(97, 59));
    EXPECT_EQ(window->BtnTaskPause->text(), "Pause");
    EXPECT_EQ(window->BtnTaskCancel->text(), "Cancel");
    // The tag decides what a click on this button does: 0 asks whether to cancel, 1 is the Ok of a
    // finished job.
    EXPECT_EQ(window->BtnTaskCancel->Tag(), 0);
    for (QWidget* control : std::initializer_list<QWidget*>{
             window->BtnOpen, window->BtnCut, window->BtnAddItem, window->BtnDelItem, window->TrackBarPos,
             window->BtnPlay, window->BtnSetBegin})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(window->FFPlayer.Paused());
}

TEST_F(CutRunTest, ProgressReportsFillThePanel) {
    StartTwoClipJob();
    struct TCase {
        int Task;
        int64_t Written, Total;
        int Fps;
        int Percent;
        const char* Counter;
        const char* Output;
        const char* Speed;
    };
    // Half of the first of two clips is 50 / 2 = 25 percent, and half of the second is (100 + 50)
    // / 2 = 75. The row without a length counts its clip as done, which gives 100 / 2 = 50.
    const TCase cases[] = {
        {0, 6 * kSecond, 12 * kSecond, 87, 25, "1 of 2", "trip_clip001.mp4", "87FPS"},
        {0, 3 * kSecond, 0, 0, 50, "1 of 2", "trip_clip001.mp4", "0FPS"}, // no length: counts as done
        {1, 6 * kSecond, 12 * kSecond, 90, 75, "2 of 2", "trip_clip002.mp4", "90FPS"},
        {1, 12 * kSecond, 12 * kSecond, 120, 100, "2 of 2", "trip_clip002.mp4", "120FPS"},
    };
    for (const TCase& c : cases) {
        Progress(c.Task, c.Written, c.Total, c.Fps);
        EXPECT_EQ(window->ProgressBarTotal->Percent(), c.Percent) << c.Counter << " " << c.Written;
        EXPECT_EQ(window->LabelNum->text(), c.Counter);
        EXPECT_EQ(window->LabelOutPut->text(), c.Output);
        EXPECT_EQ(window->LabelSpeed->text(), c.Speed);
    }
    // The counter keeps its right edge whatever its text.
    EXPECT_EQ(window->LabelNum->geometry().right(), 371);
}

TEST_F(CutRunTest, CompletionLineCountsFailedTasks) {
    const std::tuple<bool, bool, const char*> cases[] = {
        {false, false, "Task has been completed"},
        {true, false, "Task has been completed (1 Error)"},
        {true, true, "Task has been completed (2 Error)"},
    };
    for (const auto& [firstFails, secondFails, line] : cases) {
        // A fresh window for each case, so that errors counted in one job cannot reach the next
        // line.
        ResetWindow();
        StartTwoClipJob();
        // This report leaves the bar at 25 percent, so the 100 checked below can only come from
        // the end of the job.
        Progress(0, 6 * kSecond, 12 * kSecond);
        Encoder().FireTaskEnd(0, firstFails);
        Encoder().FireTaskEnd(1, secondFails);
        Encoder().FireEndOfAll();

        EXPECT_TRUE(PanelShown());
        EXPECT_EQ(window->LabelOutPut->text(), line);
        // The line moves from (97, 59) to the left, since the titles beside it are hidden once the
        // job is over.
        EXPECT_EQ(window->LabelOutPut->pos(), QPoint(30, 72));
        EXPECT_EQ(window->ProgressBarTotal->Percent(), 100);
        EXPECT_TRUE(window->LabelOutPutTitle->isHidden());
        EXPECT_TRUE(window->LabelSpeedTitle->isHidden());
        EXPECT_TRUE(window->LabelSpeed->isHidden());
        EXPECT_TRUE(window->BtnTaskPause->isHidden());
        EXPECT_EQ(window->BtnTaskCancel->text(), "Ok");
        // From here a click releases the window without asking.
        EXPECT_EQ(window->BtnTaskCancel->Tag(), 1);
        EXPECT_TRUE(Encoder().Tasks.empty()); // the list is emptied at the end of the job
    }
    EXPECT_TRUE(shown.empty()); // no message box at the end
}

TEST_F(CutRunTest, CompletionLineTooltipNamesWhatWasLeftOut) {
    StartTwoClipJob();
    // The third argument is a note about a task that succeeded. It goes to the tooltip behind the
    // name of the output file, and the second task, which has no note, adds nothing.
    Encoder().FireTaskEnd(0, false,
                          "Left out, as the container avi cannot hold them: subtitles (subrip, eng)");
    Encoder().FireTaskEnd(1, false);
    Encoder().FireEndOfAll();
    EXPECT_EQ(window->LabelOutPut->text(), "Task has been completed"); // not counted as an error
    EXPECT_EQ(window->LabelOutPut->toolTip(),
              "trip_clip001.mp4: Left out, as the container avi cannot hold them: subtitles (subrip, eng)");

    // The finished panel has to be released first, as the window stays locked until then.
    window->BtnTaskCancel->click(); // Ok
    window->BtnCutClick();          // the same clips again
    // Two tasks, not four: the second job starts from an empty list.
    ASSERT_EQ(Encoder().Tasks.size(), 2u);
    Encoder().FireTaskEnd(0, false);
    Encoder().FireTaskEnd(1, false);
    Encoder().FireEndOfAll();
    EXPECT_EQ(window->LabelOutPut->toolTip(), ""); // the last job's notes are gone
}

TEST_F(CutRunTest, WindowStaysOpenWhileThePanelIsUpAndOkReleasesIt) {
    StartTwoClipJob();
    // The window must be on screen, otherwise isVisible() could not tell a refused close from an
    // accepted one.
    window->show();
    window->close();
    EXPECT_TRUE(window->isVisible());
    Encoder().FireTaskEnd(0, false);
    Encoder().FireTaskEnd(1, false);
    Encoder().FireEndOfAll();
    // The job is over by now, but the panel still waits for Ok, and that alone is enough to refuse
    // the close.
    window->close();
    EXPECT_TRUE(window->isVisible());

    window->BtnTaskCancel->click(); // Ok
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(window->Working);
    EXPECT_TRUE(window->BtnCut->isEnabled());
    EXPECT_TRUE(window->TrackBarPos->isEnabled());
    EXPECT_TRUE(window->BtnPlay->isEnabled());
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->FrmSelvaQuery, nullptr); // the options dialog goes with the window
}

// The button's text names what the next click will do, so it reads Resume while the encoder is
// paused.
TEST_F(CutRunTest, PauseButtonTogglesTheTranscoder) {
    StartTwoClipJob();
    window->BtnTaskPause->click();
    EXPECT_TRUE(Encoder().Paused());
    EXPECT_EQ(window->BtnTaskPause->text(), "Resume");
    window->BtnTaskPause->click();
    EXPECT_FALSE(Encoder().Paused());
    EXPECT_EQ(window->BtnTaskPause->text(), "Pause");
}

TEST_F(CutRunTest, CancelAnsweredNoLeavesTheJobAsItWas) {
    // A job that was running has to run again after No, and one the user had paused has to stay
    // paused; simply resuming after the question would fail the second round.
    for (bool pausedBefore : {false, true}) {
        SCOPED_TRACE(pausedBefore ? "paused" : "running");
        ResetWindow();
        StartTwoClipJob();
        if (pausedBefore)
            window->BtnTaskPause->click();
        bool pausedDuringQuestion = false;
        // The pause is read while the question is open, because afterwards the earlier state is
        // back and nothing would show that the job had been held. The handler is set anew each
        // round as it refers to a local variable of that round.
        answerQuestion = [&](const TShownMessage&) {
            pausedDuringQuestion = Encoder().Paused();
            return TMsgResult::No;
        };
        window->BtnTaskCancel->click();

        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Text, "Are you sure you want to cancel?");
        EXPECT_EQ(shown[0].Caption, "Information");
        EXPECT_EQ(shown[0].Icon, TMsgIcon::Question);
        EXPECT_EQ(shown[0].Buttons, TMsgButtons::YesNo);
        EXPECT_TRUE(pausedDuringQuestion);
        EXPECT_EQ(Encoder().Paused(), pausedBefore);
        EXPECT_EQ(window->BtnTaskPause->text(), pausedBefore ? "Resume" : "Pause");
        EXPECT_TRUE(PanelShown());
        // No stop request may have reached the encoder.
        EXPECT_TRUE(Encoder().StopWaits.empty());
    }
}

TEST_F(CutRunTest, CancelAnsweredYesHidesThePanelAndTheNextCutStartsAfresh) {
    StartTwoClipJob();
    Progress(0, 3 * kSecond, 12 * kSecond);
    window->BtnTaskCancel->click(); // Yes
    // Exactly one stop request, recorded as false. The window is free again at once, and the end
    // events fired below arrive only after that.
    EXPECT_EQ(Encoder().StopWaits, std::vector<bool>{false});
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(window->Working);
    EXPECT_TRUE(window->BtnCut->isEnabled());

    // The transcoder reports the end of what it stopped; only the hidden panel hears of it.
    Encoder().FireTaskEnd(0, false);
    Encoder().FireTaskEnd(1, false);
    Encoder().FireEndOfAll();
    // The late end of all must not bring the panel back with its completion line.
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(Encoder().Tasks.empty());

    window->BtnCutClick();
    ASSERT_EQ(Encoder().Tasks.size(), 2u);
    // The cancelled job used up 001 and 002, so the next one continues at 003.
    EXPECT_EQ(Encoder().Tasks[0].OutputFile, (outFolder + "trip_clip003.mp4").toStdString());
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(window->LabelNum->text(), "1 of 2");
    EXPECT_EQ(window->BtnTaskCancel->text(), "Cancel");
    EXPECT_EQ(window->BtnTaskPause->text(), "Pause");
    EXPECT_FALSE(window->BtnTaskPause->isHidden());
    EXPECT_EQ(window->LabelOutPut->pos(), QPoint(97, 59));
}

// The second job starts while the first still owes its end events. Those carry the same task
// indexes, so the window has to attribute them by job and ignore them up to the first end of all;
// only the second one finishes the new job.
TEST_F(CutRunTest, LateEndOfACancelledJobDoesNotTouchTheNextJob) {
    StartTwoClipJob();
    window->BtnTaskCancel->click(); // Yes, and Cut again before the transcoder reported its end
    window->BtnCutClick();
    ASSERT_EQ(Encoder().Tasks.size(), 2u);
    EXPECT_EQ(Encoder().Tasks[0].OutputFile, (outFolder + "trip_clip003.mp4").toStdString());

    // Sent as a failure on purpose: if it were counted, the last line of this test would read "(1
    // Error)".
    Encoder().FireTaskEnd(1, true); // the old job's
    Encoder().FireEndOfAll();
    EXPECT_TRUE(PanelShown());
    // Still 0, so the button means Cancel and the new job was not taken for finished.
    EXPECT_EQ(window->BtnTaskCancel->Tag(), 0);
    EXPECT_EQ(Encoder().Tasks.size(), 2u);

    Progress(1, 6 * kSecond, 12 * kSecond);
    EXPECT_EQ(window->LabelOutPut->text(), "trip_clip004.mp4");
    Encoder().FireTaskEnd(0, false);
    Encoder().FireTaskEnd(1, false);
    Encoder().FireEndOfAll();
    EXPECT_EQ(window->LabelOutPut->text(), "Task has been completed");
}

TEST_F(CutRunTest, TranscoderThatCannotStartIsReportedAndCancelLeaves) {
    // The start has to fail, so the error is set before Cut is clicked.
    engine.StartError = "The transcoder is running already";
    OpenSource("/videos/trip.mp4");
    window->BtnCutClick();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "The transcoder is running already");
    EXPECT_EQ(shown[0].Caption, "Error");
    EXPECT_EQ(shown[0].Icon, TMsgIcon::Warning);
    // The panel stays up after the message, and Cancel is the way out of it.
    EXPECT_TRUE(PanelShown());

    window->BtnTaskCancel->click(); // Yes
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(window->BtnCut->isEnabled());

    engine.StartError.clear();
    window->BtnCutClick();
    ASSERT_EQ(Encoder().Tasks.size(), 1u); // nothing left over from the job that never ran
    // The failed attempt had already used up the name with 001.
    EXPECT_EQ(Encoder().Tasks[0].OutputFile, (outFolder + "trip_clip002.mp4").toStdString());
    // Two attempts but one start: the refused one is not counted.
    EXPECT_EQ(Encoder().Starts, 1);
}

TEST_F(CutRunTest, SourceWithoutDurationIsCutAndCountedInBytes) {
    // Without a duration the window switches to ByteMode, where positions and lengths of clips are
    // byte offsets and the whole file of 5,000,000 bytes is the first clip.
    engine.Media.Duration = -1;
    engine.Media.FileSize = 5000000;
    engine.Media.FormatName = "h264";
    OpenSource("/videos/raw.h264");
    ASSERT_TRUE(window->ByteMode);
    EXPECT_EQ(window->LabelItems->text(), "The list has 1 Item. Total duration 005,000,000");
    MarkClip(0, 1000000, 3000000);
    // The length is 3,000,000 - 1,000,000 bytes, written with nine digits in groups of three.
    EXPECT_EQ(window->LabelItems->text(), "The list has 1 Item. Total duration 002,000,000");
    window->BtnCutClick();

    ASSERT_EQ(Encoder().Tasks.size(), 1u);
    EXPECT_EQ(Encoder().Tasks[0].Input.Options, " -start_byte 1000000 -end_byte 3000000");
    EXPECT_EQ(Encoder().Tasks[0].Output.Options, " -c copy");
    EXPECT_EQ(Encoder().Tasks[0].OutputFile, (outFolder + "raw_clip001.h264").toStdString());
    // No length in time: the copied bytes tell how far the clip is.
    Progress(0, 4 * kSecond, 0, 300, 500000);
    // 500,000 of the clip's 2,000,000 bytes make 25 percent. Judged by time, a total of 0 would
    // count the only clip as done and show 100.
    EXPECT_EQ(window->ProgressBarTotal->Percent(), 25);
    EXPECT_EQ(window->LabelSpeed->text(), "300FPS");
}

} // namespace
