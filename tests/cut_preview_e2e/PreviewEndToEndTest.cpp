// The cut window's preview end to end: the real engine loaded from bin/LibAV/ by the Open
// button, a generated 320x240 25 fps H.264 video with sound (4 s, a key frame every 25
// pictures), the real window offscreen. Waits are deadlines on what the window shows.
#include "MediaFixtures.h"
#include "app/QtEventDispatcher.h"
#include "workwindow/PlayerScreen.h"
#include "cut/UnitSelva.h"
#include "engine/FFComponents.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"
#include "widgets/TrackBar.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

constexpr int64_t kFrame = 40'000; // µs between pictures at 25 fps
constexpr int kDeadline = 20'000;  // ms; generous for a busy machine with sanitizers

// True when some pixel of the picture is not black.
bool HasPicture(const QImage& image) {
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                return true;
    return false;
}

class PreviewEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        static TQtEventDispatcher dispatcher;
        ff::SetEventDispatcher(&dispatcher);
        SetProgramFolder(QCoreApplication::applicationDirPath() + "/"); // LibAV/ is there
        SetCurrentLanguage(QString());
        LoadDefaultMessages();
        SetMessageHandler([this](const TShownMessage& message) {
            shown.push_back(message.Text);
            return TMsgResult::Ok;
        });
        video = QString::fromStdString(
            MediaFixture("preview_320x240_25fps_4s.mp4",
                         "-f lavfi -i testsrc2=size=320x240:rate=25:duration=4 "
                         "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=4 "
                         "-c:v libx264 -g 25 -keyint_min 25 -pix_fmt yuv420p -c:a aac -shortest"));
        SetOpenFilesHandler([this](const TOpenFileRequest&) { return QStringList{video}; });
        window = std::make_unique<TFrmSelva>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override {
        window.reset();
        SetMessageHandler(nullptr);
        SetOpenFilesHandler(nullptr);
    }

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
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->Items.isEmpty() || !shown.isEmpty(); }, kDeadline));
    ASSERT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
    EXPECT_EQ(window->FFPlayer.FileName(), video.toStdString());

    // The first clip covers the whole file.
    EXPECT_FALSE(window->ByteMode);
    EXPECT_GE(window->MediaLength, 4'000'000 - kFrame);
    EXPECT_LE(window->MediaLength, 4'100'000);
    ASSERT_EQ(window->Items.size(), 1);
    EXPECT_EQ(window->Items[0].StartPos, 0);
    EXPECT_EQ(window->Items[0].EndPos, window->MediaLength);
    EXPECT_FALSE(window->PanelSM->isVisible());
    EXPECT_TRUE(window->FFPlayer.Paused()); // on its first picture
    ASSERT_TRUE(QTest::qWaitFor([this] { return HasPicture(window->PlayerScreen->Picture()); }, kDeadline));

    // Three steps, each waited for by the position it reports.
    for (int step = 1; step <= 3; ++step) {
        QTest::mouseClick(window->BtnNextFrame, Qt::LeftButton);
        const QString expected = Shown(step * kFrame);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->LabelVideoLenInfo->text() == expected; }, kDeadline))
            << "step " << step << ": " << window->LabelVideoLenInfo->text().toStdString();
    }
    EXPECT_EQ(window->FFPlayer.CurrentPTS(), 3 * kFrame);
    EXPECT_EQ(window->TrackBarPos->Position(), int(453 * 3 * kFrame / window->MediaLength));

    QTest::mouseClick(window->BtnSetBegin, Qt::LeftButton);
    EXPECT_EQ(window->Items[0].StartPos, 3 * kFrame);
    EXPECT_EQ(window->Items[0].EndPos, window->MediaLength);
    EXPECT_EQ(window->Items[0].LabelRange->text(),
              MediaTimeToText(3 * kFrame) + "  - -  " + MediaTimeToText(window->MediaLength));

    // The thumbnail of the clip shows the picture shortly after.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->TimerDisPic->isActive(); }, kDeadline));
    EXPECT_TRUE(HasPicture(window->Items[0].ItemImage->pixmap().toImage()));

    // For a person to look at: the window as it stands.
    const QString picture = QString::fromStdString(TempFolder("cut-preview")) + "/cut_window.png";
    ASSERT_TRUE(window->grab().save(picture));
    std::printf("window picture: %s\n", picture.toStdString().c_str());
}
