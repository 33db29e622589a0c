// The join window end to end: the real engine loaded from bin/LibAV/ by the Open button, three
// generated videos of different sizes and lengths (one listed twice), the real window offscreen.
// Waits are deadlines on what the window shows.
#include "MediaFixtures.h"
#include "app/QtEventDispatcher.h"
#include "engine/FFComponents.h"
#include "join/UnitBrisa.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/FileNameBytes.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"
#include "widgets/TrackBar.h"
#include "workwindow/PlayerScreen.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>

namespace {

constexpr int kDeadline = 20'000; // ms; generous for a busy machine with sanitizers

// True when some pixel of the picture is not black.
bool HasPicture(const QImage& image) {
    // The mask drops the alpha byte, so opaque black (0xFF000000) counts as black. An image
    // without pixels gives false, so a wait on this function also waits for a picture to exist.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                return true;
    return false;
}

// Makes a moving test pattern at 25 pictures a second with a 440 Hz tone; 2 seconds are 50
// pictures. `codec` takes the whole run of encoder options, for picture and sound, not just a
// codec's name.
QString Fixture(const char* name, const char* size, int seconds, const char* codec) {
    return QString::fromStdString(MediaFixture(
        name, "-f lavfi -i testsrc2=size=" + std::string(size) +
                  ":rate=25:duration=" + std::to_string(seconds) +
                  " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds) +
                  " " + codec + " -shortest"));
}

// Stands in for the user: handlers answer the message boxes and the file dialog from the members
// below. A test chooses other files by assigning `files` before it clicks Open, and reads `shown`
// to learn what the window complained about.
class JoinEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // Static because the engine is given its address and TearDown does not take it back: it
        // has to outlive each single test.
        static TQtEventDispatcher dispatcher;
        ff::SetEventDispatcher(&dispatcher);
        SetProgramFolder(QCoreApplication::applicationDirPath() + "/"); // LibAV/ is there
        SetCurrentLanguage(QString());
        LoadDefaultMessages();
        // Answers Yes to everything and keeps the text, so an unexpected message does not block
        // the test but shows up in `shown`.
        SetMessageHandler([this](const TShownMessage& message) {
            shown << message.Text;
            return TMsgResult::Yes;
        });
        files = {Fixture("join_320x240_2s.mp4", "320x240", 2, "-c:v libx264 -pix_fmt yuv420p -c:a aac"),
                 Fixture("join_640x360_3s.mkv", "640x360", 3, "-c:v libx264 -pix_fmt yuv420p -c:a aac"),
                 Fixture("join_352x288_1s.avi", "352x288", 1, "-c:v mpeg4 -q:v 4 -c:a mp3")};
        // The first clip once more: four rows of 2 + 3 + 1 + 2 = 8 seconds.
        files << files[0];
        // Reads `files` when the dialog is asked for, not now, so a later assignment takes effect
        // at the next click.
        SetOpenFilesHandler([this](const TOpenFileRequest&) { return files; });
        window = std::make_unique<TFrmBrisa>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override {
        // The window goes first, while the handlers it may call are still there. They hold a
        // pointer to this fixture and must be gone before it is.
        window.reset();
        SetMessageHandler(nullptr);
        SetOpenFilesHandler(nullptr);
    }

    QStringList files;
    std::unique_ptr<TFrmBrisa> window;
    QStringList shown;
};

} // namespace

TEST_F(JoinEndToEnd, ListThreeFilesOneTwicePlayOneAndRemoveIt) {
    QTest::mouseClick(window->BtnOpen, Qt::LeftButton);
    ASSERT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
    ASSERT_EQ(window->Items.size(), 4);

    // In the order of `files`, row by row; the last entry repeats the first as the clip does.
    const struct {
        QSize Size;
        int64_t Seconds;
    } expected[] = {{{320, 240}, 2}, {{640, 360}, 3}, {{352, 288}, 1}, {{320, 240}, 2}};
    int64_t total = 0;
    for (int k = 0; k < 4; ++k) {
        const TMyJoinItem& item = window->Items[k];
        SCOPED_TRACE(item.FileName.toStdString());
        EXPECT_EQ(item.FileName, files[k]);
        EXPECT_EQ(QSize(item.Width, item.Height), expected[k].Size);
        EXPECT_EQ(item.FrameRate, 25);
        // Duration is in microseconds: 3 s is expected as 3,000,000, give or take 100,000, which
        // is 0.1 s or two and a half pictures.
        EXPECT_NEAR(double(item.Duration), expected[k].Seconds * 1e6, 100'000);
        EXPECT_EQ(item.LabelName->text(), "File: " + QFileInfo(files[k]).fileName());
        EXPECT_EQ(item.LabelInfo->text(), "Length: " + MediaTimeToText(item.Duration) +
                                              "\nSize: " + QString::number(item.Width) + "x" +
                                              QString::number(item.Height));
        EXPECT_TRUE(HasPicture(item.ItemImage->pixmap().toImage()));
        total += item.Duration;
    }
    // The total is summed from the rows' own durations, not from the whole seconds expected above,
    // so the text has to agree to the last digit shown.
    EXPECT_EQ(window->LabelItems->text(), "The list has 4 Items. Total duration " + MediaTimeToText(total));

    // Double-click the second row: its file plays and the bar moves.
    QTest::mouseDClick(window->Items[1].ItemImage, Qt::LeftButton, {}, QPoint(3, 3));
    // The file opens through events that arrive later, so the label is waited for; qWaitFor keeps
    // the event loop running meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->LabelFileName->text() == files[1]; }, kDeadline))
        << window->LabelFileName->text().toStdString() << " " << shown.join("; ").toStdString();
    EXPECT_TRUE(window->Items[1].Playing);
    EXPECT_FALSE(window->PanelSM->isVisible());
    // A bar that has moved shows that playing goes on. It also means pictures have had time to
    // arrive, which the next check relies on without a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->TrackBarPos->Position() > 20; }, kDeadline));
    EXPECT_TRUE(HasPicture(window->PlayerScreen->Picture()));

    // For a person to look at: the window while it plays.
    const QString picture = QString::fromStdString(TempFolder("join-preview")) + "/join_window.png";
    ASSERT_TRUE(window->grab().save(picture));
    std::printf("window picture: %s\n", picture.toStdString().c_str());

    // Removing it empties the preview.
    QTest::mouseClick(window->Items[1].LabelName, Qt::LeftButton, {}, QPoint(2, 2));
    // Removes the row picked by the click before, which is the one playing: the player has to let
    // go of its file as well as the list of its row.
    QTest::mouseClick(window->BtnDelItem, Qt::LeftButton);
    ASSERT_EQ(window->Items.size(), 3);
    EXPECT_EQ(window->LabelFileName->text(), "N/A");
    EXPECT_TRUE(window->PanelSM->isVisible());
    EXPECT_FALSE(window->BtnPlay->isEnabled());
    EXPECT_EQ(window->LabelVideoLenInfo->text(), "00:00:00:000 / 00:00:00:000");
    QTest::qWait(300); // late events of the closed file change nothing
    EXPECT_EQ(window->LabelVideoLenInfo->text(), "00:00:00:000 / 00:00:00:000");
    EXPECT_EQ(window->TrackBarPos->Position(), 0);
}

// Six names are chosen at once and two are good, the first and the last, so the bad ones in
// between must not end the listing early.
TEST_F(JoinEndToEnd, UnusualFilesAreListedOrLeftOutWithTheirReason) {
    const std::string folder = TempFolder("join-unusual");
    // The byte E9 followed by a space is not valid UTF-8. The space also ends the escape: a letter
    // from a to f in its place would be read as another hex digit.
    const std::string notUtf8 = folder + "/caf\xe9 clip.mp4";
    std::filesystem::copy_file(EngineFileName(files[0]), notUtf8);
    const std::string pipe = folder + "/pipe.mp4";
    // Nobody writes to this pipe, so an ordinary open for reading would not return: the test would
    // hang at the click on Open instead of failing.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string empty = folder + "/empty.avi";
    // Creates the file and closes it at once, with no bytes in it. The braces matter: with
    // parentheses this would declare a variable named `empty`.
    std::ofstream{empty};
    const std::string wide =
        MediaFixture("wide_8200x16.mkv", "-f lavfi -i testsrc2=size=8200x16:rate=1:duration=1 -c:v ffv1");
    // The right side is read before the assignment, so files[1] here is still the 640x360 clip.
    // Afterwards files[0] is the odd name and files[5] that clip; the four between are refused in
    // this order.
    files = {FileNameFromEngine(notUtf8), FileNameFromEngine(pipe),   FileNameFromEngine(empty),
             FileNameFromEngine(wide),    FileNameFromEngine(folder), files[1]};

    QTest::mouseClick(window->BtnOpen, Qt::LeftButton);
    ASSERT_EQ(window->Items.size(), 2) << shown.join("; ").toStdString();
    // Compared as bytes: the name must come through QString and back unchanged, or the engine
    // would look for a file that does not exist.
    EXPECT_EQ(EngineFileName(window->Items[0].FileName), notUtf8);
    EXPECT_EQ(QSize(window->Items[0].Width, window->Items[0].Height), QSize(320, 240));
    EXPECT_TRUE(HasPicture(window->Items[0].ItemImage->pixmap().toImage()));
    EXPECT_EQ(window->Items[1].FileName, files[5]);

    // One message for the four left out, each line with its reason.
    ASSERT_EQ(shown.size(), 1);
    const QStringList lines = shown[0].split('\n');
    ASSERT_EQ(lines.size(), 4) << shown[0].toStdString();
    EXPECT_TRUE(lines[0].startsWith("Can not open the file.: ")) << lines[0].toStdString();
    const char* reasons[] = {"it is a named pipe", "is empty", "too large (8200x16)", "it is a folder"};
    // The reasons stand in the order the files were chosen, so line k belongs to files[k + 1].
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(lines[k].contains(reasons[k])) << lines[k].toStdString();

    // The name that is not UTF-8 plays too.
    QTest::mouseDClick(window->Items[0].ItemImage, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->LabelFileName->text() == files[0]; }, kDeadline))
        << shown.join("; ").toStdString();
    ASSERT_TRUE(QTest::qWaitFor([this] { return HasPicture(window->PlayerScreen->Picture()); }, kDeadline));
    // Still the one message from opening: playing the file added none.
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(JoinEndToEnd, APhoneVideoTurnedAQuarterIsListedUpright) {
    // Coded 320x240 with a display matrix turning it 90 degrees: shown 240 wide, 320 high.
    const std::string upright =
        MediaFixture("join_upright_320x240.mp4", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=1 "
                                                 "-c:v libx264 -pix_fmt yuv420p");
    // The turn is written into a copy's display matrix, as a phone writes it.
    files = {QString::fromStdString(
        MediaFixture("join_turned_320x240.mp4", "-i '" + upright + "' -c copy -metadata:s:v:0 rotate=90"))};
    // Only the container tells of the turn; the coded pictures are still 320x240. A listing that
    // passed over the matrix would give 320x240 and fail below.
    QTest::mouseClick(window->BtnOpen, Qt::LeftButton);
    ASSERT_EQ(window->Items.size(), 1);
    EXPECT_EQ(QSize(window->Items[0].Width, window->Items[0].Height), QSize(240, 320));
    const QImage thumbnail = window->Items[0].ItemImage->pixmap().toImage();
    // The picture stands: 51 wide and 68 high in the square, black on both sides.
    EXPECT_FALSE(HasPicture(thumbnail.copy(0, 0, 8, 68)));
    // In a square of 68 the picture takes 68 * 240 / 320 = 51 columns and leaves 17, so 8 or 9 on
    // each side. The checks keep clear of the uncertain column: 0 to 7 and 60 to 67 are black, 9
    // to 58 hold the picture.
    EXPECT_FALSE(HasPicture(thumbnail.copy(60, 0, 8, 68)));
    EXPECT_TRUE(HasPicture(thumbnail.copy(9, 0, 50, 68)));
}

// Joining for real: checked once the engine has its joiner; skipped while it has none.
class JoinRunEndToEnd : public JoinEndToEnd {
protected:
    void SetUp() override {
        JoinEndToEnd::SetUp();
        out = QString::fromStdString(TempFolder("join-run"));
        // After the base SetUp, which fills `files` with its own clips, and before the click,
        // which reads them: a subclass can replace the list only here.
        ChooseFiles();
        // This click loads the engine too, so the question whether it has a joiner can only come
        // after it.
        QTest::mouseClick(window->BtnOpen, Qt::LeftButton);
        ASSERT_EQ(window->Items.size(), files.size());
        if (!ff::RegisterJoinFormat())
            GTEST_SKIP() << "the engine has no joiner yet";
    }
    void TearDown() override {
        // The handler set by Join holds a pointer to this fixture and stays installed after Join
        // returns, so it is taken away here.
        SetModalHandler(nullptr);
        JoinEndToEnd::TearDown();
    }
    // The files the Open button lists; the sizes and lengths of JoinEndToEnd unless replaced.
    virtual void ChooseFiles() {}

    // Presses Join and answers the options dialog with the name and, unless empty, the format.
    void Join(const QString& name, const QString& format = {}) {
        // Serves two dialogs. Clicking BtnSetting in the options dialog opens the format dialog,
        // which comes back into this same handler while the first call is still running. Name and
        // format are captured by value because the handler outlives the call to Join.
        SetModalHandler([this, name, format](QDialog& dialog) {
            dialog.show();
            if (dialog.objectName() == "FrmMyEncode") {
                auto* formats = dialog.findChild<QComboBox*>("ComboBoxFormat");
                // Setting the index by code does not emit activated(), which Qt sends only for a
                // user's choice, so it is emitted by hand for whatever listens to it.
                const int index = formats->findText(format);
                formats->setCurrentIndex(index);
                emit formats->activated(index);
                dialog.findChild<QAbstractButton*>("BtnOk")->click();
            } else {
                dialog.findChild<QLineEdit*>("EditPath")->setText(out);
                dialog.findChild<QLineEdit*>("EditName")->setText(name);
                // With no format given the settings are left alone and the dialog's own choice
                // stands, which the first join below expects to be MP4.
                if (!format.isEmpty())
                    dialog.findChild<QAbstractButton*>("BtnSetting")->click();
                dialog.findChild<QAbstractButton*>("BtnOk")->click();
            }
            // A dialog that did not accept OK is still open. Rejecting it lets the click on Join
            // return, so the test fails on what it finds rather than waiting for a person.
            if (dialog.isVisible())
                dialog.reject();
            return dialog.result();
        });
        // The dialogs are answered inside this click: when it returns, either the join has begun
        // or a message has been added to `shown`.
        QTest::mouseClick(window->BtnJoin, Qt::LeftButton);
    }
    // The Cancel button carries Tag 1 once the join has ended, with or without errors, so the
    // result must be read from LabelOutPut. False means the deadline passed.
    bool WaitForEnd(int deadline = 240'000) {
        return QTest::qWaitFor([this] { return window->BtnTaskCancel->Tag() == 1; }, deadline);
    }
    // Asks about the first video stream only; the answer keeps its line end, as in "320,240\n".
    // The quotes allow spaces in the name, but not a single quote.
    std::string Probe(const QString& file, const std::string& entries) {
        return CommandOutput("ffprobe -v error -select_streams v:0 -show_entries " + entries +
                             " -of csv=p=0 '" + file.toStdString() + "'");
    }

    QString out;
};

TEST_F(JoinRunEndToEnd, JoinsTheListToMp4AndAviOfTheSummedLength) {
    // Measured rather than taken as 8 s, since a file's real length can differ a little from the
    // one asked for. The clip listed twice counts twice.
    double inputs = 0;
    for (const QString& file : files)
        inputs += std::stod(CommandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                                          file.toStdString() + "'"));
    // Both rounds use the same name and window. The extension keeps the files apart, and the
    // second round shows that a join can follow a finished one.
    for (const auto& [name, format, extension] :
         {std::tuple{"joined", "", ".mp4"}, std::tuple{"joined", "AVI - AVI Movie", ".avi"}}) {
        SCOPED_TRACE(extension);
        Join(name, format);
        ASSERT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
        ASSERT_FALSE(window->PanelProcess->isHidden());
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(window->LabelOutPut->text(), "Task has been completed");
        // Once the join has ended this button just closes the panel. If it asked a question, the
        // check of `shown` in the next round would fail.
        QTest::mouseClick(window->BtnTaskCancel, Qt::LeftButton);
        EXPECT_TRUE(window->PanelProcess->isHidden());

        const QString joined = out + "/joined" + extension;
        ASSERT_TRUE(QFileInfo::exists(joined));
        EXPECT_EQ(Probe(joined, "stream=width,height"), "320,240\n"); // the first file's size
        const double length = std::stod(CommandOutput(
            "ffprobe -v error -show_entries format=duration -of csv=p=0 '" + joined.toStdString() + "'"));
        EXPECT_NEAR(length, inputs, 4 * 0.04); // a frame per file
        // Half a second into the 640x360 part: its picture fitted in, black bars above and below.
        const std::string row = CommandOutput("ffmpeg -v error -ss 2.5 -i '" + joined.toStdString() +
                                              "' -frames:v 1 -vf crop=320:4:0:0,format=gray -f rawvideo -");
        // At 320 wide the 640x360 picture is 180 high, leaving 60 rows, 30 above and 30 below;
        // rows 0 to 3 lie in the upper bar. Gray has one byte a pixel, so 1280 bytes. Without this
        // check, empty output would pass as black.
        ASSERT_EQ(row.size(), 320u * 4);
        // The bytes go through uint8_t because char may be signed: a bright 200 would read as -56
        // and never become the maximum.
        int brightest = 0;
        for (const char value : row)
            brightest = std::max(brightest, int(uint8_t(value)));
        EXPECT_LT(brightest, 40);
    }
}

TEST_F(JoinRunEndToEnd, CancelAnsweredNoGoesOnAndYesStopsThenTheNextJoinWorks) {
    int asked = 0;
    // Replaces the handler from SetUp, so it has to fill `shown` itself; it says No to the first
    // question and Yes to those after it.
    SetMessageHandler([&](const TShownMessage& message) {
        shown << message.Text;
        return ++asked == 1 ? TMsgResult::No : TMsgResult::Yes;
    });
    // The clicks follow at once because the join must still be running: after its end the button
    // would close the panel without asking.
    Join("cancelled");
    ASSERT_FALSE(window->PanelProcess->isHidden());
    QTest::mouseClick(window->BtnTaskCancel, Qt::LeftButton); // No: it goes on
    EXPECT_FALSE(window->PanelProcess->isHidden());
    // The button offers Pause, not Resume, so the join was not left paused by the question.
    EXPECT_EQ(window->BtnTaskPause->text(), "Pause");
    QTest::mouseClick(window->BtnTaskCancel, Qt::LeftButton); // Yes: it stops
    EXPECT_TRUE(window->PanelProcess->isHidden());
    EXPECT_EQ(shown, QStringList({"Are you sure you want to cancel?", "Are you sure you want to cancel?"}));

    // Drops the two questions, so that the check after the next Join sees only new messages.
    shown.clear();
    Join("after");
    ASSERT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(window->LabelOutPut->text(), "Task has been completed");
    EXPECT_TRUE(QFileInfo::exists(out + "/after.mp4"));
}

TEST_F(JoinRunEndToEnd, AListedFileDeletedBeforeJoinIsNamedAndNothingStarts) {
    const QString copy = out + "/gone.mp4";
    ASSERT_TRUE(QFile::copy(files[0], copy));
    files = {copy};
    QTest::mouseClick(window->BtnOpen, Qt::LeftButton);
    // Open adds to the list instead of replacing it: the four rows from SetUp and the copy.
    ASSERT_EQ(window->Items.size(), 5);
    ASSERT_TRUE(QFile::remove(copy));
    Join("never");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Error:")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(copy)) << shown[0].toStdString();
    EXPECT_TRUE(window->PanelProcess->isHidden());
    // The refusal comes before anything is written, so no empty file is left under the chosen
    // name.
    EXPECT_FALSE(QFileInfo::exists(out + "/never.mp4"));
}

TEST_F(JoinRunEndToEnd, AListedFileGoneWhileTheJoinRunsCountsAsAnErrorAndTheJoinIsKept) {
    const QString copy = out + "/gone later.mp4";
    ASSERT_TRUE(QFile::copy(files[0], copy));
    files = {files[1], files[1], copy}; // 14 s of parts before the copy
    QTest::mouseClick(window->BtnOpen, Qt::LeftButton);
    ASSERT_EQ(window->Items.size(), 7);
    Join("short");
    ASSERT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
    // Paused at the first figures, the reading is only frames ahead: the copy is not open yet.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->LabelSpeed->text().isEmpty(); }, kDeadline));
    QTest::mouseClick(window->BtnTaskPause, Qt::LeftButton);
    ASSERT_EQ(window->BtnTaskPause->text(), "Resume");
    // On Linux a file that is already open stays readable after its name is removed. The removal
    // therefore has an effect only while the join has not reached the copy, and the pause holds it
    // short of that.
    ASSERT_TRUE(QFile::remove(copy));
    QTest::mouseClick(window->BtnTaskPause, Qt::LeftButton);
    ASSERT_TRUE(WaitForEnd());
    // The missing file is told in this text alone; the next check makes sure that no message box
    // came up for it.
    EXPECT_EQ(window->LabelOutPut->text(), "Task has been completed (1 Error)");
    EXPECT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
    QTest::mouseClick(window->BtnTaskCancel, Qt::LeftButton);
    EXPECT_TRUE(window->PanelProcess->isHidden());
    // The file holds every part but the missing one.
    const QString joined = out + "/short.mp4";
    ASSERT_TRUE(QFileInfo::exists(joined));
    const double length = std::stod(CommandOutput(
        "ffprobe -v error -show_entries format=duration -of csv=p=0 '" + joined.toStdString() + "'"));
    // The rows from SetUp give 2 + 3 + 1 + 2 = 8 s and the two added here 6 s. With the copy it
    // would be 16 s, far outside the tolerance.
    EXPECT_NEAR(length, 14, 0.2);
}

namespace {

// Two films with two sound languages, subtitles and chapters each.
class JoinFilmsEndToEnd : public JoinRunEndToEnd {
protected:
    void ChooseFiles() override {
        const std::string parts = TempFolder("join-film-parts");
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before ffmpeg reads it. In units of 1/1000 s the chapters cover seconds 0 to 1 and 1 to
        // 2, the whole film.
        std::ofstream(parts + "/meta.txt")
            << ";FFMETADATA1\ntitle=Holiday\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\n"
               "END=1000\ntitle=Beach\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\n"
               "END=2000\ntitle=Night\n";
        std::ofstream(parts + "/subs.srt") << "1\n00:00:00,500 --> 00:00:01,500\nHello\n";
        // Inputs are numbered in order: 0 the picture, 1 and 2 the tones, 3 the subtitles, 4 the
        // metadata. Input 4 has no stream to map and is named only for tags and chapters, so a new
        // input put before it shifts these numbers.
        const std::string film = MediaFixture(
            "join_e2e_film.mkv",
            "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=d=2 -f lavfi -i sine=f=660:d=2 "
            "-i '" +
                parts + "/subs.srt' -i '" + parts +
                "/meta.txt' -map 0 -map 1 -map 2 -map 3 -map_metadata 4 -map_chapters 4 "
                "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -c:s srt "
                "-metadata:s:a:0 language=eng -metadata:s:a:1 language=fra "
                "-metadata:s:s:0 language=eng");
        // The same streams under another title: only the title can tell whose tags the join took.
        const std::string second =
            MediaFixture("join_e2e_film_b.mkv", "-i '" + film + "' -map 0 -c copy -metadata title=Other");
        files = {QString::fromStdString(film), QString::fromStdString(second)};
        // Both films are made by now and hold what was taken from these files.
        std::filesystem::remove_all(parts);
    }
};

TEST_F(JoinFilmsEndToEnd, TheJoinCarriesTheFirstFilmsTagsAndLanguageAChapterPerFilmAndNamesTheRest) {
    Join("films", "MKV - MKV Video");
    ASSERT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(window->LabelOutPut->text(), "Task has been completed"); // no error for what was left out
    // What each film loses: its second sound track, its subtitles and its chapters. The films
    // differ only in title, so the same text is expected for both.
    const QString film = "sound track (aac, fra); subtitles (subrip, eng); chapters";
    EXPECT_EQ(window->LabelOutPut->toolTip(),
              "films.mkv: Left out, as a join carries one picture and one sound stream of each file: "
              "join_e2e_film.mkv: " +
                  film + "; join_e2e_film_b.mkv: " + film);
    QTest::mouseClick(window->BtnTaskCancel, Qt::LeftButton);

    const std::string joined = (out + "/films.mkv").toStdString();
    // Exactly two streams: a second sound track or a subtitle stream would add a line, and a lost
    // language would shorten the second one.
    EXPECT_EQ(
        CommandOutput("ffprobe -v error -show_entries stream=codec_type:stream_tags=language -of csv=p=0 '" +
                      joined + "'"),
        "video\naudio,eng\n");
    // "Holiday" is the first film's title; "Other" would mean the tags came from the second.
    EXPECT_EQ(CommandOutput("ffprobe -v error -show_entries format_tags=title -of csv=p=0 '" + joined + "'"),
              "Holiday\n");
    // The new chapters are named after the files, without extension and in list order; the films'
    // own "Beach" and "Night" must not appear.
    EXPECT_EQ(CommandOutput("ffprobe -v error -show_entries chapter_tags=title -of csv=p=0 '" + joined + "'"),
              "join_e2e_film\njoin_e2e_film_b\n");
}

} // namespace
