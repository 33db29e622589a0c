// A join running in the join window: the shared progress panel with the join's blank counter,
// Pause/Resume, Cancel with its question, the completion line and the next join.
#include "JoinJobDriver.h"

#include "widgets/FlatPanel.h"
#include "widgets/GradientBar.h"
#include "widgets/Label.h"
#include "widgets/TrackBar.h"

#include <QFile>

namespace {

// Times are counted in microseconds here; the panel's percentage depends only on the ratio of the
// two values.
constexpr int64_t kSecond = 1000000;

// Drives a join from both ends: StartJoin goes through the window as a user would, while Progress
// and End fire the reports of the fake encoder for its single task, index 0.
class JoinRunTest : public JoinJobTest {
protected:
    void StartJoin() {
        // Files are added only to an empty list, so a test may list its own first, and a second
        // join in the same window takes the same files.
        if (window->Items.isEmpty())
            AddLettered("AB");
        shown.clear();
        Join();
        // No message may come up on the way to the start. A failed ASSERT leaves only this helper
        // and not the test that called it.
        ASSERT_TRUE(shown.empty());
        ASSERT_EQ(Encoder().Tasks.size(), 1u);
    }
    void Progress(int64_t written, int64_t total, int framesPerSecond = 87) {
        ff::TProgressInfo info;
        info.TaskIndex = 0;
        info.OutputTime = written;
        info.TotalTime = total;
        info.FramesPerSecond = framesPerSecond;
        Encoder().FireProgress(info);
    }
    void End(bool failed) {
        // The failure is reported with the task; the end of all carries no result. Completion
        // shows only after both, in this order.
        Encoder().FireTaskEnd(0, failed);
        Encoder().FireEndOfAll();
    }
    // Asks for the panel's own hidden flag, which does not depend on whether its parent is on
    // screen.
    bool PanelShown() const { return !window->PanelProcess->isHidden(); }
};

TEST_F(JoinRunTest, StartingShowsTheRunningPanelAndLocksTheWindow) {
    StartJoin();
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(window->PanelProcess->geometry(), QRect(244, 200, 400, 120));
    EXPECT_TRUE(window->Working);
    EXPECT_EQ(window->ProgressBarTotal->Percent(), 0);
    EXPECT_EQ(window->LabelNum->text(), "1/1"); // the design caption until the first report
    EXPECT_EQ(window->LabelOutPut->text(), "");
    EXPECT_EQ(window->BtnTaskPause->text(), "Pause");
    EXPECT_EQ(window->BtnTaskCancel->text(), "Cancel");
    // One button serves as Cancel and as Ok. Tag 0 goes with a running job, and the completion
    // line sets it to 1.
    EXPECT_EQ(window->BtnTaskCancel->Tag(), 0);
    for (QWidget* control : std::initializer_list<QWidget*>{
             window->BtnOpen, window->BtnJoin, window->BtnDelItem, window->BtnMoveUp, window->BtnMovedown,
             window->BtnHelp, window->TrackBarPos, window->BtnPlay})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    window->close(); // refused while the panel is up
    EXPECT_TRUE(window->isVisible());
}

TEST_F(JoinRunTest, ProgressReportsFillThePanel) {
    StartJoin();
    struct TCase {
        int64_t Written, Total;
        int Fps;
        int Percent;
        const char* Speed;
    };
    // 5 of 20 seconds is 25 percent and 19 of 20 is 95. A total of 0 shows 100 instead of being
    // divided by, and the row after it shows that the bar can still go back to a real value.
    const TCase cases[] = {
        {5 * kSecond, 20 * kSecond, 87, 25, "87FPS"},
        {3 * kSecond, 0, 0, 100, "0FPS"}, // no length given
        {19 * kSecond, 20 * kSecond, 120, 95, "120FPS"},
    };
    for (const TCase& c : cases) {
        Progress(c.Written, c.Total, c.Fps);
        EXPECT_EQ(window->ProgressBarTotal->Percent(), c.Percent) << c.Written;
        EXPECT_EQ(window->LabelNum->text(), ""); // one task: no counter
        EXPECT_EQ(window->LabelOutPut->text(), "A_join.mp4");
        EXPECT_EQ(window->LabelSpeed->text(), c.Speed);
    }
}

// A long output name stays inside the panel and keeps its end; the whole path is the hint.
TEST_F(JoinRunTest, ALongOutputNameIsCutInTheMiddleWithinThePanel) {
    const QString longName = home.path() + "/A_very_long_file_name_of_a_holiday_video_in_the_mountains.mp4";
    // A copy of a listed file under the long name, so the list gets a file that exists.
    QFile::copy(FileOf('A'), longName);
    AddFiles({longName, FileOf('B')});
    StartJoin();
    Progress(5 * kSecond, 20 * kSecond);
    const QString shownName = window->LabelOutPut->text();
    EXPECT_TRUE(shownName.startsWith("A_very")) << shownName.toStdString();
    // The cut falls in the middle, so the _join ending and the extension stay readable. The
    // character checked below, U+2026, is the ellipsis that marks the cut.
    EXPECT_TRUE(shownName.endsWith("mountains_join.mp4")) << shownName.toStdString();
    EXPECT_TRUE(shownName.contains(QChar(0x2026))) << shownName.toStdString();
    EXPECT_LE(window->LabelOutPut->geometry().right(), window->ProgressBarTotal->geometry().right());
    EXPECT_EQ(window->LabelOutPut->toolTip(),
              out + "/A_very_long_file_name_of_a_holiday_video_in_the_mountains_join.mp4");
}

TEST_F(JoinRunTest, PauseAndResumeFollowTheTranscoder) {
    StartJoin();
    QTest::mouseClick(window->BtnTaskPause, Qt::LeftButton);
    EXPECT_TRUE(Encoder().Paused());
    EXPECT_EQ(window->BtnTaskPause->text(), "Resume");
    QTest::mouseClick(window->BtnTaskPause, Qt::LeftButton);
    EXPECT_FALSE(Encoder().Paused());
    EXPECT_EQ(window->BtnTaskPause->text(), "Pause");
}

TEST_F(JoinRunTest, CancelAnsweredNoLeavesTheJobAsItWas) {
    std::vector<bool> pausedWhileAsked;
    // Takes over the answering of messages to note, at the very moment of the question, whether
    // the encoder is paused.
    SetMessageHandler([&](const TShownMessage& message) {
        shown.push_back(message);
        pausedWhileAsked.push_back(Encoder().Paused());
        return TMsgResult::No;
    });
    // The job is put on hold for the question in both rounds. After No it has to return to its
    // earlier state: a running job goes on, and one the user had paused stays paused with Resume
    // on its button.
    for (const bool pausedBefore : {false, true}) {
        // Frees the output name, so that both rounds start alike.
        QFile::remove(out + "/A_join.mp4");
        StartJoin();
        if (pausedBefore)
            QTest::mouseClick(window->BtnTaskPause, Qt::LeftButton);
        shown.clear();
        pausedWhileAsked.clear();
        QTest::mouseClick(window->BtnTaskCancel, Qt::LeftButton);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Text, "Are you sure you want to cancel?");
        EXPECT_EQ(shown[0].Caption, "Information");
        EXPECT_EQ(shown[0].Icon, TMsgIcon::Question);
        EXPECT_EQ(shown[0].Buttons, TMsgButtons::YesNo);
        EXPECT_EQ(pausedWhileAsked, std::vector<bool>{true}) << pausedBefore; // the job held still
        EXPECT_EQ(Encoder().Paused(), pausedBefore);
        EXPECT_EQ(window->BtnTaskPause->text(), pausedBefore ? "Resume" : "Pause");
        EXPECT_TRUE(PanelShown());
        // An empty list means that no stop was ever asked of the encoder.
        EXPECT_TRUE(Encoder().StopWaits.empty());

        // Finishes the job so that the button turns into Ok, and the click then releases the
        // window. Without these two steps the second round would try to join in a locked window.
        End(false);
        QTest::mouseClick(window->BtnTaskCancel, Qt::LeftButton); // Ok
        shown.clear();
    }
}

TEST_F(JoinRunTest, CancelAnsweredYesStopsAndTheNextJoinWorks) {
    StartJoin();
    Progress(5 * kSecond, 20 * kSecond);
    answer = TMsgResult::Yes;
    QTest::mouseClick(window->BtnTaskCancel, Qt::LeftButton);
    // Exactly one stop was asked for, with false as its argument.
    EXPECT_EQ(Encoder().StopWaits, std::vector<bool>{false});
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(window->BtnJoin->isEnabled());
    EXPECT_FALSE(window->Working);

    // The next join comes before the stopped one has reported its end.
    QFile::remove(out + "/A_join.mp4");
    StartJoin();
    EXPECT_EQ(Encoder().Starts, 2);
    // Reported as a failure on purpose. If it were taken for the new job, the panel would show the
    // completion line now, or the last line of this test would read "(1 Error)".
    End(true); // the stopped job's late end is left behind
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(window->BtnTaskCancel->text(), "Cancel");
    Progress(10 * kSecond, 20 * kSecond);
    EXPECT_EQ(window->ProgressBarTotal->Percent(), 50);
    End(false);
    EXPECT_EQ(window->LabelOutPut->text(), "Task has been completed");
}

TEST_F(JoinRunTest, CompletionLineCountsAFailedJoinAndOkReleasesTheWindow) {
    const std::pair<bool, const char*> cases[] = {{false, "Task has been completed"},
                                                  {true, "Task has been completed (1 Error)"}};
    for (const auto& [failed, line] : cases) {
        QFile::remove(out + "/A_join.mp4");
        StartJoin();
        EXPECT_EQ(window->ErrorCount, 0); // the last join's failure does not carry over
        Progress(10 * kSecond, 20 * kSecond);
        // The last report stood at 50 percent, yet the bar is filled to 100 at the end, for a
        // failed join as well.
        End(failed);
        EXPECT_TRUE(PanelShown());
        EXPECT_EQ(window->LabelOutPut->text(), line);
        EXPECT_EQ(window->LabelOutPut->pos(), QPoint(30, 72));
        EXPECT_EQ(window->ProgressBarTotal->Percent(), 100);
        EXPECT_TRUE(window->LabelOutPutTitle->isHidden());
        EXPECT_TRUE(window->LabelSpeed->isHidden());
        EXPECT_TRUE(window->BtnTaskPause->isHidden());
        EXPECT_EQ(window->BtnTaskCancel->text(), "Ok");
        EXPECT_EQ(window->BtnTaskCancel->Tag(), 1);
        EXPECT_TRUE(Encoder().Tasks.empty());
        window->close();
        EXPECT_TRUE(window->isVisible()); // the notice keeps the window open too

        QTest::mouseClick(window->BtnTaskCancel, Qt::LeftButton);
        EXPECT_FALSE(PanelShown());
        EXPECT_TRUE(window->BtnJoin->isEnabled());
        EXPECT_TRUE(window->BtnOpen->isEnabled());
    }
    // The outcome is told in the panel alone, even for a failure; no message box came up in either
    // round.
    EXPECT_TRUE(shown.empty());
    // The joiner keeps its files until the next join.
    EXPECT_EQ(Joiner().Files.size(), 2u);
}

} // namespace
