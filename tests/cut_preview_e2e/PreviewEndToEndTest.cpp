// The cut window's preview end to end: the real engine loaded from bin/LibAV/ by the Open
// button, a generated 320x240 25 fps H.264 video with sound (4 s, a key frame every 25
// pictures), the real window offscreen. Waits are deadlines on what the window shows.
#include "MediaFixtures.h"
#include "app/QtEventDispatcher.h"
#include "cut/UnitSelva.h"
#include "engine/FFComponents.h"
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

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>

// Clicks, drops and direct tag changes drive a TFrmSelva, and the checks read its clips, player,
// labels and marks. The fixture installs its handlers before making the window: the open dialog
// answers with `video`, and message texts collect in `shown`. A test that needs another file
// therefore sets `video` before it clicks Open. Opening, stepping and marking finish some time
// after the click, so tests poll with a deadline, and after an open they accept either a clip or a
// message as the end of the wait.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

constexpr int64_t kFrame = 40'000; // µs between pictures at 25 fps
constexpr int kDeadline = 20'000;  // ms; generous for a busy machine with sanitizers

// True when some pixel of the picture is not black.
bool HasPicture(const QImage& image) {
    // Samples every third pixel each way, so a 320x240 picture costs 107 x 80 = 8560 reads. The
    // mask drops the alpha byte, without which opaque black would count as a picture. A null image
    // has no rows and gives false, so this can be polled before the first picture arrives.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                return true;
    return false;
}

// The picture of the window for a person to look at.
void SavePicture(QWidget& window, const char* name) {
    const QString picture = QString::fromStdString(TempFolder("cut-preview")) + "/" + name;
    // A failed ASSERT leaves only this helper: the test is marked failed, but its caller runs on.
    ASSERT_TRUE(window.grab().save(picture));
    std::printf("window picture: %s\n", picture.toStdString().c_str());
}

class PreviewEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // Static, so one dispatcher outlives the window of every test; TearDown leaves it
        // registered.
        static TQtEventDispatcher dispatcher;
        ff::SetEventDispatcher(&dispatcher);
        SetProgramFolder(QCoreApplication::applicationDirPath() + "/"); // LibAV/ is there
        SetCurrentLanguage(QString());
        LoadDefaultMessages();
        // Answering Ok at once keeps a message box from blocking the test. The lambda holds
        // `this`, so TearDown must remove it before the fixture goes away.
        SetMessageHandler([this](const TShownMessage& message) {
            shown.push_back(message.Text);
            return TMsgResult::Ok;
        });
        video = QString::fromStdString(
            MediaFixture("preview_320x240_25fps_4s.mp4",
                         "-f lavfi -i testsrc2=size=320x240:rate=25:duration=4 "
                         "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=4 "
                         "-c:v libx264 -g 25 -keyint_min 25 -pix_fmt yuv420p -c:a aac -shortest"));
        // Reads `video` when the dialog is asked for, not now, so a test can change the file after
        // SetUp.
        SetOpenFilesHandler([this](const TOpenFileRequest&) { return QStringList{video}; });
        window = std::make_unique<TFrmSelva>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override {
        // The window goes first, while the handlers it may call are still in place. Clearing them
        // afterwards also keeps one test's dialog answers out of the next.
        window.reset();
        SetModalHandler(nullptr);
        SetMessageHandler(nullptr);
        SetOpenFilesHandler(nullptr);
    }

    // Opens an 8 s video with a key frame every 2 s through the Open button.
    void OpenVideoWithKeysEvery2s() {
        // At 25 fps, -g 50 puts key frames at 0, 2, 4 and 6 s. -sc_threshold 0 stops the encoder
        // from adding more at scene changes, which would move the expected marks.
        video = QString::fromStdString(MediaFixture(
            "keys_every_2s_8s.mp4", "-f lavfi -i testsrc2=size=160x120:rate=25:duration=8 "
                                    "-c:v libx264 -g 50 -keyint_min 50 -sc_threshold 0 -pix_fmt yuv420p"));
        QTest::mouseClick(window->BtnOpen, Qt::LeftButton);
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !window->Items.isEmpty() || !shown.isEmpty(); }, kDeadline));
    }

    // Needs an open file, because the second half comes from the window's MediaLength.
    QString Shown(int64_t position) const {
        return MediaTimeToText(position) + " / " + MediaTimeToText(window->MediaLength);
    }

    QString video;
    std::unique_ptr<TFrmSelva> window;
    QStringList shown;
};

} // namespace

TEST_F(PreviewEndToEnd, OpenStepMarkTheStartAndTakeTheThumbnail) {
    QTest::mouseClick(window->BtnOpen, Qt::LeftButton);
    // Waiting for a message as well lets a refused file fail at once with its text on the next
    // line, instead of running into the deadline.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->Items.isEmpty() || !shown.isEmpty(); }, kDeadline));
    ASSERT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
    EXPECT_EQ(window->FFPlayer.FileName(), video.toStdString());

    // The first clip covers the whole file.
    EXPECT_FALSE(window->ByteMode);
    // The container's length need not be exactly 4 s: one picture less (3'960'000) up to 4'100'000
    // is accepted. Later checks therefore use MediaLength, not 4'000'000.
    EXPECT_GE(window->MediaLength, 4'000'000 - kFrame);
    EXPECT_LE(window->MediaLength, 4'100'000);
    ASSERT_EQ(window->Items.size(), 1);
    EXPECT_EQ(window->Items[0].StartPos, 0);
    EXPECT_EQ(window->Items[0].EndPos, window->MediaLength);
    EXPECT_FALSE(window->PanelSM->isVisible());
    EXPECT_TRUE(window->FFPlayer.Paused()); // on its first picture
    // The clip can be listed before its picture is drawn, so the picture has its own wait.
    ASSERT_TRUE(QTest::qWaitFor([this] { return HasPicture(window->PlayerScreen->Picture()); }, kDeadline));

    // Three steps, each waited for by the position it reports.
    for (int step = 1; step <= 3; ++step) {
        QTest::mouseClick(window->BtnNextFrame, Qt::LeftButton);
        // The second step, for example, expects 80'000 µs. The whole text must match, so a step
        // that skips a picture runs into the deadline.
        const QString expected = Shown(step * kFrame);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->LabelVideoLenInfo->text() == expected; }, kDeadline))
            << "step " << step << ": " << window->LabelVideoLenInfo->text().toStdString();
    }
    EXPECT_EQ(window->FFPlayer.CurrentPTS(), 3 * kFrame);
    // The division truncates: 453 * 120'000 / 4'000'000 = 13.59 gives 13.
    EXPECT_EQ(window->TrackBarPos->Position(), int(453 * 3 * kFrame / window->MediaLength));

    QTest::mouseClick(window->BtnSetBegin, Qt::LeftButton);
    EXPECT_EQ(window->Items[0].StartPos, 3 * kFrame);
    EXPECT_EQ(window->Items[0].EndPos, window->MediaLength);
    EXPECT_EQ(window->Items[0].LabelRange->text(),
              MediaTimeToText(3 * kFrame) + "  - -  " + MediaTimeToText(window->MediaLength));

    // The thumbnail of the clip shows the picture shortly after.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->TimerDisPic->isActive(); }, kDeadline));
    // A stopped timer alone does not prove that a picture was taken, so the pixels are checked
    // too.
    EXPECT_TRUE(HasPicture(window->Items[0].ItemImage->pixmap().toImage()));

    SavePicture(*window, "cut_window.png");
}

TEST_F(PreviewEndToEnd, AFastCutsRealStartIsMarkedAtTheKeyFrameBeforeTheStartTag) {
    OpenVideoWithKeysEvery2s();
    // A failed ASSERT in the helper returns only from the helper, so the test has to stop itself
    // here.
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
    // The pixel of time 0: the bar's own x plus the margin before its track.
    const int trackLeft = window->TrackBarPos->x() + TTrackBar::kMarginLeft;
    // Truncates like the window's marks: with a length of 8'000'000, 4 s gives 226.5, so 226, and
    // 2 s gives 113.
    const auto markAt = [&](int64_t time) { return trackLeft + int(453 * time / window->MediaLength); };
    const auto markCentre = [&] { return window->KeyMark->x() + window->KeyMark->width() / 2; };

    // Tag 0 is the start, and true lets the bar move along. 5.3 s lies between the key frames at 4
    // and 6 s, so the mark belongs at 4 s while the tag keeps its exact time.
    window->SetTagTime(0, true, 5'300'000);
    ASSERT_EQ(window->Items[0].StartPos, 5'300'000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->KeyMark->isVisible(); }, kDeadline));
    EXPECT_EQ(markCentre(), markAt(4'000'000));
    EXPECT_LT(markCentre(), window->StartTag.X);
    SavePicture(*window, "fast_cut_mark.png");

    // A start on a key frame is where the cut starts.
    window->SetTagTime(0, true, 2'000'000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->KeyMark->isVisible(); }, kDeadline));
    EXPECT_EQ(markCentre(), markAt(2'000'000));

    // Recode is chosen (and the dialog cancelled): a re-encoded clip starts at its tag, no mark.
    SetModalHandler([](QDialog& dialog) {
        // A dialog without this button is simply cancelled.
        if (auto* recode = dialog.findChild<QRadioButton*>("RBtnRecode"))
            recode->setChecked(true);
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(window->BtnCut, Qt::LeftButton);
    // An absence cannot be polled for, so a fixed pause gives a late mark time to show up.
    QTest::qWait(300);
    EXPECT_FALSE(window->KeyMark->isVisible());
    // The same start that had a mark above must now get none.
    window->SetTagTime(0, true, 5'300'000);
    QTest::qWait(300);
    EXPECT_FALSE(window->KeyMark->isVisible());
    EXPECT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
}

TEST_F(PreviewEndToEnd, AnExactStartHasNoMarkBeforeTheStartTag) {
    OpenVideoWithKeysEvery2s();
    if (HasFatalFailure())
        return;
    window->SetTagTime(0, true, 5'300'000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->KeyMark->isVisible(); }, kDeadline));

    // The box is ticked and the dialog cancelled: the clip will start at its tag.
    const auto tickExactStart = [](bool on) {
        // Captures `on` by value, since the handler runs long after this call has returned.
        return [on](QDialog& dialog) {
            if (auto* box = dialog.findChild<QCheckBox*>("CheckExactStart"))
                box->setChecked(on);
            return int(QDialog::Rejected);
        };
    };
    SetModalHandler(tickExactStart(true));
    QTest::mouseClick(window->BtnCut, Qt::LeftButton);
    // Checked without a wait: the mark must be gone by the time the click returns.
    EXPECT_FALSE(window->KeyMark->isVisible());
    // A different start, so that a fresh tag change is also shown not to bring the mark back.
    window->SetTagTime(0, true, 5'200'000);
    QTest::qWait(300);
    EXPECT_FALSE(window->KeyMark->isVisible());

    // Unticking must bring the mark back although the tag is not touched again.
    SetModalHandler(tickExactStart(false));
    QTest::mouseClick(window->BtnCut, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->KeyMark->isVisible(); }, kDeadline));
    EXPECT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
}

TEST_F(PreviewEndToEnd, ATextFileDroppedOnTheWindowCannotBeOpened) {
    const QString text = QString::fromStdString(TempFolder("cut-drop")) + "/notes.txt";
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("A shopping list, not a video.\n");
    file.close();

    // The events keep only a pointer to this data, so it has to outlive both.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(text)});
    // Sent by hand in the order of a real drag: the drop follows only once the enter has been
    // accepted.
    QDragEnterEvent enter(QPoint(40, 120), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPoint(40, 120), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);

    ASSERT_TRUE(QTest::qWaitFor([this] { return !shown.isEmpty(); }, kDeadline));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Can not open the file.: ")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("notes.txt")) << shown[0].toStdString();
    EXPECT_TRUE(window->Items.isEmpty());
    EXPECT_TRUE(window->PanelSM->isVisible()) << "the start hint is back";
}

TEST_F(PreviewEndToEnd, UnusualFilesOpenOrAreRefusedWithTheirReason) {
    const std::string folder = TempFolder("cut-unusual");
    // \xe9 is a lone byte that is not valid UTF-8. The space after it ends the hex escape.
    const std::string notUtf8 = folder + "/caf\xe9 clip.mp4";
    // copy_file throws if the target exists, and mkfifo fails likewise, so the folder must start
    // without these files.
    std::filesystem::copy_file(EngineFileName(video), notUtf8);
    const std::string pipe = folder + "/pipe.mp4";
    // Nothing writes to this pipe, so an ordinary blocking open for reading would hang; the
    // refusal has to come without one.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string wide =
        MediaFixture("wide_8200x16.mkv", "-f lavfi -i testsrc2=size=8200x16:rate=1:duration=1 -c:v ffv1");
    // The file that opens comes first, so the pipe case also checks that its clip is gone after a
    // refusal.
    const struct {
        std::string File;
        const char* Reason; // nullptr: it opens
    } cases[] = {
        {notUtf8, nullptr},
        {pipe, "it is a named pipe"},
        {wide, "too large (8200x16)"},
        {folder, "it is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        // Without this, the previous refusal would end the next wait at once and upset the count
        // of messages.
        shown.clear();
        video = FileNameFromEngine(c.File);
        QTest::mouseClick(window->BtnOpen, Qt::LeftButton);
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !window->Items.isEmpty() || !shown.isEmpty(); }, kDeadline));
        if (!c.Reason) {
            ASSERT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
            // Compared as bytes: the name must survive the way through QString and back with its
            // \xe9 intact.
            EXPECT_EQ(window->FFPlayer.FileName(), c.File);
            ASSERT_TRUE(
                QTest::qWaitFor([this] { return HasPicture(window->PlayerScreen->Picture()); }, kDeadline));
            continue;
        }
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith("Can not open the file.: ")) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(c.Reason)) << shown[0].toStdString();
        EXPECT_TRUE(window->Items.isEmpty());
        EXPECT_TRUE(window->PanelSM->isVisible());
    }
}

TEST_F(PreviewEndToEnd, PlayAfterTheEndStartsAgainFromTheBeginning) {
    video = QString::fromStdString(MediaFixture("preview_160x120_25fps_1s.mp4",
                                                "-f lavfi -i testsrc2=size=160x120:rate=25:duration=1 "
                                                "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 "
                                                "-c:v libx264 -g 25 -pix_fmt yuv420p -c:a aac -shortest"));
    QTest::mouseClick(window->BtnOpen, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->Items.isEmpty() || !shown.isEmpty(); }, kDeadline));
    ASSERT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();

    QTest::mouseClick(window->BtnPlay, Qt::LeftButton);
    // Pause showing means Play is hidden, so the wait below cannot succeed on the state before the
    // click.
    ASSERT_TRUE(window->BtnPause->isVisible());
    // The second round shows that a replay can itself be replayed.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // Played through: the window pauses itself on the last picture.
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->BtnPlay->isVisible(); }, kDeadline));
        // The last of the 25 pictures starts at 960'000; the bound of 880'000 leaves room for the
        // one before it.
        EXPECT_GT(window->FFPlayer.CurrentPTS(), 1'000'000 - 3 * kFrame);
        QTest::qWait(300); // reports that come late must not undo the end
        EXPECT_EQ(window->FFPlayer.Tag, -1);

        // Play again: back to the start, and on from there.
        QTest::mouseClick(window->BtnPlay, Qt::LeftButton);
        ASSERT_TRUE(window->BtnPause->isVisible());
        // The position was above 880'000, so a value under 500'000 proves the jump back. The
        // polling has to catch it during the first half second of play.
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->FFPlayer.CurrentPTS() < 500'000; }, kDeadline))
            << window->LabelVideoLenInfo->text().toStdString();
    }
    // The last replay must reach the end as well.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->BtnPlay->isVisible(); }, kDeadline));
}
