// The Join button on the fake engine: the checks before the options dialog, the joiner loaded in
// list order, the one task that reads it and the messages when anything refuses.
#include "JoinJobDriver.h"

#include "join/UnitBrisaQuery.h"
#include "media/EncodeChoices.h"
#include "media/UnitSelvaFunction.h"
#include "media/WritableFrameRate.h"
#include "widgets/FlatPanel.h"

#include <QFile>
#include <QLineEdit>

namespace {

// The two passes share one window, so the list holds no file and then one: the join is refused
// both times, the second just below the limit of two.
TEST_F(JoinJobTest, FewerThanTwoFilesAskForMore) {
    for (const QString& letters : {QString(), QString("A")}) {
        AddLettered(letters);
        // Counted after the files are added, so that the comparison below covers only the calls
        // made by pressing Join.
        const size_t calls = PlayerCalls();
        shown.clear();
        Join();
        ASSERT_EQ(shown.size(), 1u) << letters.size();
        EXPECT_EQ(shown[0].Text, "Two or more videos are required.");
        EXPECT_EQ(shown[0].Caption, "Information");
        EXPECT_EQ(shown[0].Icon, TMsgIcon::Information);
        // The modal handler raises this count for a dialog other than the settings one, so zero
        // means the options dialog never opened.
        EXPECT_EQ(queries, 0);
        EXPECT_EQ(PlayerCalls(), calls); // the preview is not even paused
        EXPECT_EQ(TaskCount(), 0);
    }
}

// The full path of a join: list order, picture size, the single task with its exact option string,
// and the state of the window afterwards.
TEST_F(JoinJobTest, JoinLoadsTheListIntoTheJoinerAndStartsOneTaskReadingIt) {
    // One file differs in size, so the expected 1280x720 shows that the first file decides and not
    // the second.
    engine.Files[FileOf('B').toStdString()] = Sized(640, 480);
    AddLettered("ABCA");
    ASSERT_EQ(Joiner().Color, "violet"); // until a job sets its own
    Join();

    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(queries, 1);
    // A was listed twice and is loaded twice: duplicates are kept, and the order is that of the
    // list.
    EXPECT_EQ(Joiner().Files, (std::vector<std::string>{Local('A'), Local('B'), Local('C'), Local('A')}));
    EXPECT_EQ(Joiner().DesireVideoWidth, 1280); // the first file's size
    EXPECT_EQ(Joiner().DesireVideoHeight, 720);
    EXPECT_EQ(Joiner().Color, "black");
    ASSERT_EQ(Encoder().Tasks.size(), 1u);
    const fake::TFakeTask& task = Encoder().Tasks[0];
    // The task's input is no path but the joiner's id as decimal text; the ffjoin format option
    // beside it goes with that id.
    EXPECT_EQ(task.InputFile, std::to_string(Joiner().Id()));
    EXPECT_EQ(task.Input.Options, "-f ffjoin");
    EXPECT_EQ(task.OutputFile, (out + "/A_join.mp4").toStdString());
    // The expected text follows the machine: with 8 logical processors it holds " -threads 8",
    // with one the option is absent.
    const int processors = LogicalProcessors();
    const std::string threads = processors > 1 ? " -threads " + std::to_string(processors) : "";
    // The whole string is compared, so the order of the options and the spaces between them count.
    // The bit rate comes from the same function for 1280x720 at 25 fps, so a change to its formula
    // does not break this test.
    EXPECT_EQ(task.Output.Options,
              " -c:v libx264 -b:v " +
                  AutoVideoBitRate(1280, 720, 25, ResolveVideoCodec("MP4 - MP4 Video", "")).toStdString() +
                  "k -r 25 -s 1280x720 -ar 44100 -b:a 64k -c:a libmp3lame -ac 2" + threads +
                  " -pix_fmt yuv420p");
    EXPECT_EQ(Encoder().Starts, 1);
    EXPECT_EQ(Encoder().Priority, ff::TThreadPriority::tpNormal);
    EXPECT_FALSE(window->PanelProcess->isHidden());
    EXPECT_EQ(window->OutputFolder, out + "/");
}

// A sound-only file listed first has no picture facts: the dialog, the joiner and the options take
// them from the first listed file that has pictures; the name still comes from the first file.
TEST_F(JoinJobTest, ASoundOnlyFirstFileTakesThePictureFactsFromTheFirstVideo) {
    // A copy of the default media with only the pictures turned off, so its remaining facts stay
    // those of an ordinary file.
    fake::TFakeMedia sound = engine.Media;
    sound.HasVideo = false;
    engine.Files[FileOf('A').toStdString()] = sound;
    engine.Files[FileOf('B').toStdString()] = Sized(640, 480);
    AddLettered("AB");
    QString videoLine;
    // Read from inside the hook, which runs after OK and before the job is built, so this is the
    // summary the user agreed to.
    afterOk = [&] { videoLine = window->FrmBrisaQuery->findChild<QLineEdit*>("EditVideo")->text(); };
    Join();

    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(videoLine.toStdString(),
              "H.264 - 640x480 - 25fps - " +
                  AutoVideoBitRate(640, 480, 25, ResolveVideoCodec("MP4 - MP4 Video", "")).toStdString() +
                  "Kbps");
    EXPECT_EQ(Joiner().DesireVideoWidth, 640);
    EXPECT_EQ(Joiner().DesireVideoHeight, 480);
    ASSERT_EQ(Encoder().Tasks.size(), 1u);
    EXPECT_EQ(Encoder().Tasks[0].OutputFile, (out + "/A_join.mp4").toStdString());
    EXPECT_NE(Encoder().Tasks[0].Output.Options.find(" -r 25 -s 640x480 "), std::string::npos)
        << Encoder().Tasks[0].Output.Options;
    EXPECT_EQ(Encoder().Starts, 1);
}

TEST_F(JoinJobTest, NoFileWithPicturesIsToldBeforeAnyWork) {
    // Changes the default media, so both files lack pictures. Two files pass the count check,
    // which leaves the picture check as the one that refuses.
    engine.Media.HasVideo = false;
    AddLettered("AB");
    const size_t calls = PlayerCalls();
    Join();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "Please open a video file.");
    EXPECT_EQ(shown[0].Caption, "Information");
    EXPECT_EQ(queries, 0);
    EXPECT_EQ(PlayerCalls(), calls);
    EXPECT_EQ(TaskCount(), 0);
}

TEST_F(JoinJobTest, AChosenSizeGoesToTheJoinerAndTheOptions) {
    AddLettered("AB");
    // Runs when the settings dialog opens. It has to press OK itself, because the modal handler
    // rejects a dialog that is still visible when this returns.
    settings = [](QDialog& dialog) {
        Choose(List(dialog, "ComboBoxFrameSize"), "640x480");
        Press(dialog, "BtnOk");
    };
    // Makes the handler press BtnSetting before OK; without it the settings callback above would
    // not run.
    openSettings = true;
    Join();
    EXPECT_EQ(Joiner().DesireVideoWidth, 640);
    EXPECT_EQ(Joiner().DesireVideoHeight, 480);
    ASSERT_EQ(Encoder().Tasks.size(), 1u);
    EXPECT_NE(Encoder().Tasks[0].Output.Options.find(" -s 640x480 "), std::string::npos)
        << Encoder().Tasks[0].Output.Options;
}

// MPEG-1 writes only a few frame rates: a 15 fps source gets the nearest one it can write, shown
// in the dialog's summary before OK, rather than a refusal from the encoder after it.
TEST_F(JoinJobTest, AFrameRateTheEncoderCannotWriteBecomesTheNearestItCan) {
    // Rates are fractions, numerator first: 24000/1001 is about 23.976. The key is the encoder
    // name, the part after the bar in the codec strings below.
    engine.FrameRates["mpeg1video"] = {{24000, 1001}, {24, 1}, {25, 1},       {30000, 1001},
                                       {30, 1},       {50, 1}, {60000, 1001}, {60, 1}};
    engine.Media.FrameRateNum = 15;
    engine.Media.FrameRateDen = 1;
    AddLettered("AB");
    openSettings = true;
    settings = [](QDialog& dialog) {
        Choose(List(dialog, "ComboBoxFormat"), "MPG - MPEG Movie");
        Press(dialog, "BtnOk");
    };
    QString videoLine;
    afterOk = [&] { videoLine = window->FrmBrisaQuery->findChild<QLineEdit*>("EditVideo")->text(); };
    Join();
    // Only the start is compared, which leaves the bit rate at the end of the line open.
    EXPECT_TRUE(videoLine.startsWith("MPEG-1 video - 1280x720 - 24fps - ")) << videoLine.toStdString();
    ASSERT_EQ(Encoder().Tasks.size(), 1u);
    EXPECT_NE(Encoder().Tasks[0].Output.Options.find(" -c:v mpeg1video "), std::string::npos)
        << Encoder().Tasks[0].Output.Options;
    EXPECT_NE(Encoder().Tasks[0].Output.Options.find(" -r 24 "), std::string::npos)
        << Encoder().Tasks[0].Output.Options;

    // 27 is 2 away from 25 and 3 from 30, so 25 is expected; 28 is the reverse and gives 30. 120
    // lies above the list and gives its top, 60. A rate on the list stays, and so does 15 for
    // libx264, for which this test sets no list.
    const struct {
        const char* Codec;
        const char* Wanted;
        const char* Written;
    } rates[] = {{"MPEG-1 video|mpeg1video", "15", "24"}, {"MPEG-1 video|mpeg1video", "27", "25"},
                 {"MPEG-1 video|mpeg1video", "28", "30"}, {"MPEG-1 video|mpeg1video", "120", "60"},
                 {"MPEG-1 video|mpeg1video", "25", "25"}, {"H.264|libx264", "15", "15"}};
    for (const auto& rate : rates)
        EXPECT_EQ(WritableFrameRate(rate.Codec, rate.Wanted), rate.Written)
            << rate.Codec << " " << rate.Wanted;
}

TEST_F(JoinJobTest, FilesTheJoinerCannotOpenAreNamedInOneMessageAndNothingStarts) {
    AddLettered("ABCD");
    // Set only after the files were added, so they enter the list normally and fail when the join
    // opens them.
    engine.UnreadableFiles = {Local('B'), Local('D')}; // gone since they were listed
    Join();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "Error:\n" + FileOf('B') + "\n" + FileOf('D'));
    EXPECT_EQ(shown[0].Caption, "Error");
    EXPECT_EQ(shown[0].Icon, TMsgIcon::Error);
    // A and C could be opened, yet the joiner ends up empty: one bad file leaves no partial load
    // behind.
    EXPECT_TRUE(Joiner().Files.empty());
    EXPECT_EQ(TaskCount(), 0);
    EXPECT_EQ(StartCount(), 0);
    EXPECT_TRUE(window->PanelProcess->isHidden());
    EXPECT_EQ(Order(), "ABCD"); // the list is left as it was
    EXPECT_EQ(window->OutputFolder, out + "/");
}

TEST_F(JoinJobTest, ARefusedTaskOrOutputIsToldAndLeavesNoTask) {
    AddLettered("AB");
    struct TCase {
        const char* Name;
        std::function<void()> Refuse;
        QString Message;
    };
    // The case that writes a file comes last because the file stays in the output folder, where a
    // later join would meet it.
    const TCase cases[] = {
        {"input",
         [this] {
             engine.RefuseInput = [](const std::string&, const ff::TInputOptions&) { return "no ffjoin"; };
         },
         "Error: no ffjoin"},
        {"output",
         [this] {
             engine.RefuseOutput = [](const std::string&, const ff::TOutputOptions&) { return "bad option"; };
         },
         "Error: bad option"},
        // A file of the name appears after the dialog checked it: the transcoder does not replace it.
        {"appeared", [this] { WriteFile(out + "/A_join.mp4", "the user's file"); },
         "Error: Cannot create the output file \"" + out + "/A_join.mp4\""},
    };
    for (const TCase& c : cases) {
        // Clears the previous case's refusal; otherwise "no ffjoin" would still be raised in the
        // output case.
        engine.RefuseInput = nullptr;
        engine.RefuseOutput = nullptr;
        shown.clear();
        // The refusal takes effect only after OK, so the dialog itself runs undisturbed and the
        // failure falls in building the task.
        afterOk = c.Refuse;
        Join();
        ASSERT_EQ(shown.size(), 1u) << c.Name;
        EXPECT_EQ(shown[0].Text, c.Message) << c.Name;
        EXPECT_EQ(shown[0].Caption, "Error");
        EXPECT_EQ(shown[0].Icon, TMsgIcon::Error);
        EXPECT_EQ(TaskCount(), 0) << c.Name;
        EXPECT_EQ(StartCount(), 0) << c.Name;
        EXPECT_TRUE(window->PanelProcess->isHidden()) << c.Name;
    }
    // The message alone would not prove the file was spared, so its content is read back.
    QFile kept(out + "/A_join.mp4");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the user's file");
}

// Unlike a refused task, a failed start shows its text without a prefix and with a warning icon,
// and the progress panel stays up until it is cancelled.
TEST_F(JoinJobTest, AStartThatFailsWarnsAndLeavesThePanelForCancel) {
    AddLettered("AB");
    engine.StartError = "no threads";
    Join();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "no threads");
    EXPECT_EQ(shown[0].Caption, "Error");
    EXPECT_EQ(shown[0].Icon, TMsgIcon::Warning);
    EXPECT_FALSE(window->PanelProcess->isHidden());
    // Set before the cancel, so that a confirmation it asks for is answered Yes.
    answer = TMsgResult::Yes;
    window->BtnTaskCancelClick();
    EXPECT_TRUE(window->PanelProcess->isHidden());
    EXPECT_TRUE(window->BtnJoin->isEnabled());
}

TEST_F(JoinJobTest, CancellingTheDialogStartsNothingAndKeepsTheFolder) {
    AddLettered("AB");
    const QString before = window->OutputFolder;
    // The handler then leaves OK alone and rejects the dialog because it is still visible.
    cancelQuery = true;
    Join();
    // The dialog did open, so the empty joiner below is due to the cancel and not to an earlier
    // check.
    EXPECT_EQ(queries, 1);
    EXPECT_TRUE(Joiner().Files.empty());
    EXPECT_EQ(TaskCount(), 0);
    EXPECT_EQ(window->OutputFolder, before);
}

} // namespace
