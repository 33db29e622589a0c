// The join options dialog as the join window runs it: what it shows for the first video, its
// checks on OK, and what a second join in the same window keeps.
#include "DialogDriver.h"
#include "MediaFixtures.h"

#include "join/UnitBrisaQuery.h"
#include "lang/MessageTable.h"
#include "media/UnitMyEncode.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

void Click(QDialog& dialog, const char* button) {
    QTest::mouseClick(Control<QAbstractButton>(dialog, button), Qt::LeftButton);
}

// The order is fixed, as the tests pick the lines by index: 0 is the format, 1 the video and 2 the
// audio.
QStringList InfoLines(QDialog& dialog) {
    return {Edit(dialog, "EditFormat")->text(), Edit(dialog, "EditVideo")->text(),
            Edit(dialog, "EditAudio")->text()};
}

// One dialog object serves all the runs of a test, so a second Run meets whatever the first one
// left in it. The name, folder and choices are both input and result: a test sets them before Run
// and reads them afterwards.
class JoinQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadDefaultMessages();
        query = std::make_unique<TFrmBrisaQuery>();
        out = QString::fromStdString(TempFolder("out"));
    }
    void TearDown() override {
        // The dialog goes before the folder it worked with is removed.
        query.reset();
        QDir(out).removeRecursively();
    }

    // Runs the dialog for a first video with the suggested name and folder; the user's part is
    // work, and every dialog it opens (the encoding settings) runs settings.
    bool Run(int width, int height, int frameRate, std::function<void(QDialog&)> work,
             std::function<void(QDialog&)> settings = {}) {
        // The handler is entered again for a dialog opened from within work: a click on BtnSetting
        // runs settings to its end before work goes on. A test that opens the encoding settings
        // has to pass settings, because calling an empty std::function throws. Both functions are
        // captured by copy, so the handler does not refer to the parameters of Run once it has
        // returned.
        seams.OnModal([work, settings](QDialog& dialog) {
            if (dialog.objectName() == "FrmMyEncode")
                settings(dialog);
            else
                work(dialog);
        });
        return query->RunJoinQuery(width, height, frameRate, name, folder, choices);
    }

    TSeamScope seams;
    std::unique_ptr<TFrmBrisaQuery> query;
    QString out; // an existing folder, without a trailing "/"
    QString name = "trip_join";
    QString folder;
    TEncodeChoices choices;
};

TEST_F(JoinQueryTest, FirstJoinShowsTheSuggestedNameAndTheFirstVideosProfile) {
    folder = out + "/";
    QStringList lines;
    QString shownName, shownFolder;
    ASSERT_TRUE(Run(1280, 720, 25, [&](QDialog& dialog) {
        // The texts are read before OK is pressed, so they are what the user is first shown and
        // not what the checks on OK make of them.
        lines = InfoLines(dialog);
        shownName = Edit(dialog, "EditName")->text();
        shownFolder = Edit(dialog, "EditPath")->text();
        Click(dialog, "BtnOk");
    }));
    EXPECT_EQ(shownName, "trip_join");
    EXPECT_EQ(shownFolder, out + "/");
    EXPECT_EQ(lines[0], "MP4 - MP4 Video");
    // The bit rate is computed by the same function the product offers for it, so this checks that
    // the line follows the function, not a particular number.
    EXPECT_EQ(lines[1], "H.264 - 1280x720 - 25fps - " +
                            AutoVideoBitRate(1280, 720, 25, query->Profile.VideoCodec) + "Kbps");
    EXPECT_EQ(lines[2], "MP3 - 64Kbps - 44100Hz - Stereo");
    EXPECT_EQ(query->Profile.FrameSize, "1280x720");
    EXPECT_EQ(query->Profile.FrameRate, "25");

    // The name comes back with the extension of the chosen format, although the box showed it
    // without one.
    EXPECT_EQ(name, "trip_join.mp4");
    EXPECT_EQ(folder, out + "/");
    EXPECT_EQ(choices.VideoEncoder, "libx264");
    EXPECT_EQ(choices.FrameRate, "25");
    EXPECT_EQ(choices.FrameSize, ""); // the first video's own size is no choice
    EXPECT_EQ(choices.AudioEncoder, "libmp3lame");
    EXPECT_EQ(choices.AudioBitRate, "64");
    EXPECT_EQ(choices.SampleRate, "44100");
    EXPECT_EQ(choices.Channels, "2");
}

TEST_F(JoinQueryTest, ControlsStandWhereTheLayoutPutsThem) {
    // The result of Run is not looked at, since the work only measures and presses neither OK nor
    // Cancel.
    Run(1280, 720, 25, [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Join");
        EXPECT_EQ(dialog.size(), QSize(364, 257));
        // The rectangles share their edges: the folder box ends at 116 + 179 = 295, where BtnOpen
        // begins, and BtnOpen (295 + 54), the three display boxes (116 + 233), BtnSetting (184 +
        // 165) and BtnCancel (266 + 83) all end at 349. Moving one of them alone breaks that line.
        const std::pair<const char*, QRect> places[] = {
            {"EditName", {116, 14, 179, 21}},       {"EditPath", {116, 43, 179, 21}},
            {"BtnOpen", {295, 42, 54, 23}},         {"SeparatorFolder", {0, 75, 364, 1}},
            {"EditFormat", {116, 84, 233, 21}},     {"EditVideo", {116, 112, 233, 21}},
            {"EditAudio", {116, 140, 233, 21}},     {"BtnSetting", {184, 171, 165, 25}},
            {"SeparatorButtons", {0, 211, 364, 1}}, {"BtnOk", {177, 221, 83, 25}},
            {"BtnCancel", {266, 221, 83, 25}}};
        for (const auto& [control, place] : places)
            EXPECT_EQ(Control<QWidget>(dialog, control)->geometry(), place) << control;
        const std::pair<const char*, const char*> labels[] = {{"LabelName", "EditName"},
                                                              {"LabelFolder", "EditPath"},
                                                              {"LabelFormat", "EditFormat"},
                                                              {"LabelVideoInfo", "EditVideo"},
                                                              {"LabelAudioInfo", "EditAudio"}};
        for (const auto& [label, box] : labels) {
            const QLabel* shown = Control<QLabel>(dialog, label);
            // QRect::right() is the last column inside the rectangle, one less than left plus
            // width, hence the + 1. The labels end at 110, six pixels before the boxes at 116.
            EXPECT_EQ(shown->geometry().right() + 1, 110) << label;
            EXPECT_EQ(shown->y(), Control<QWidget>(dialog, box)->y()) << label;
            // Only the horizontal bit is tested, so a vertical alignment set beside it does not
            // matter.
            EXPECT_TRUE(shown->alignment() & Qt::AlignRight) << label;
        }
        for (const char* display : {"EditFormat", "EditVideo", "EditAudio"})
            EXPECT_FALSE(Edit(dialog, display)->isEnabled()) << display;
        EXPECT_TRUE(Control<QWidget>(dialog, "BtnSetting")->isEnabled());
    });
}

TEST_F(JoinQueryTest, OkChecksTheFolderThenTheNameThenAnExistingFile) {
    seams.RecordMessages();
    // The file has contents of its own so that the end of the test can show that neither the
    // refusals nor the accepted OK wrote over it.
    QFile existing(out + "/trip_join.mp4");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the user's file");
    existing.close();
    struct TCase {
        QString Folder, Name, Message;
    };
    // Each row gets past the checks that the row before it failed. The third has a good folder
    // between blanks, so its blank name is what gets refused. The fourth passes both, and its
    // message shows that the "/" and the extension are added before the file is looked for.
    const TCase refused[] = {
        {"", "", "Output folder does not exist."}, // the folder first, even with no name
        {out + "/missing", "trip_join", "Output folder does not exist."},
        {"  " + out + "  ", "   ", "Please fill in the file name."},
        {out, " trip_join ", out + "/trip_join.mp4\n\r The file already exists, please rename."},
    };
    folder = out;
    bool ok = Run(1280, 720, 25, [&](QDialog& dialog) {
        for (const TCase& c : refused) {
            Edit(dialog, "EditPath")->setText(c.Folder);
            Edit(dialog, "EditName")->setText(c.Name);
            Click(dialog, "BtnOk");
            // A refusal leaves the dialog open, which is what lets the next row be typed into it.
            EXPECT_TRUE(dialog.isVisible()) << c.Message.toStdString();
        }
        // The folder was completed and the name trimmed by the last check.
        EXPECT_EQ(Edit(dialog, "EditPath")->text(), out + "/");
        EXPECT_EQ(Edit(dialog, "EditName")->text(), "trip_join");
        Edit(dialog, "EditName")->setText("trip_join2");
        Click(dialog, "BtnOk");
    });
    // This has to be an ASSERT: with fewer messages than rows the loop below would read past the
    // end.
    ASSERT_EQ(seams.messages.size(), std::size(refused));
    for (size_t k = 0; k < std::size(refused); ++k) {
        EXPECT_EQ(seams.messages[k].Text, refused[k].Message);
        EXPECT_EQ(seams.messages[k].Caption, "Information");
        EXPECT_EQ(seams.messages[k].Icon, TMsgIcon::Information);
    }
    EXPECT_TRUE(ok);
    EXPECT_EQ(name, "trip_join2.mp4");
    EXPECT_EQ(folder, out + "/");
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "the user's file");
}

// A second join whose first output now exists offers the next free name rather than a refusal.
TEST_F(JoinQueryTest, JoinAgainOffersTheNextFreeName) {
    folder = out + "/";
    seams.RecordMessages();
    for (const char* expected : {"trip_join.mp4", "trip_join2.mp4", "trip_join3.mp4"}) {
        // The last round put the full file name here, extension included, so the suggestion is set
        // afresh as a new join would do it.
        name = "trip_join";
        QString shownName;
        ASSERT_TRUE(Run(1280, 720, 25, [&](QDialog& dialog) {
            shownName = Edit(dialog, "EditName")->text();
            Click(dialog, "BtnOk");
        })) << expected;
        EXPECT_EQ(name, expected);
        EXPECT_EQ(shownName + ".mp4", expected);
        // Opening for writing creates the file, and the destructor closes it at the end of the
        // round. That is what makes the next round find the name taken: after trip_join.mp4 and
        // trip_join2.mp4 exist, the third offer is trip_join3.
        QFile written(folder + name); // what the join wrote
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    }
    // No message means that the offered name was already free when OK was pressed, not corrected
    // after a refusal.
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(JoinQueryTest, CancelOrCloseChangesNothing) {
    folder = out + "/";
    for (const char* how : {"cancel", "close"}) {
        const bool ok = Run(1280, 720, 25, [how](QDialog& dialog) {
            // Both boxes are changed first, so that there is something to lose when the dialog is
            // left without OK.
            Edit(dialog, "EditName")->setText("other");
            Edit(dialog, "EditPath")->setText("/");
            // Wrapped so that the texts are compared; == on two const char* would compare
            // addresses.
            if (QLatin1String(how) == QLatin1String("cancel"))
                Click(dialog, "BtnCancel");
            else
                dialog.close();
        });
        EXPECT_FALSE(ok) << how;
        EXPECT_EQ(name, "trip_join") << how;
        EXPECT_EQ(folder, out + "/") << how;
        EXPECT_EQ(choices.VideoEncoder, "") << how;
    }
}

TEST_F(JoinQueryTest, ASecondJoinKeepsTheChoicesAndRefreshesOnlyWhatDependsOnTheFirstVideo) {
    folder = out + "/";
    ASSERT_TRUE(Run(
        1280, 720, 25,
        [](QDialog& dialog) {
            Edit(dialog, "EditName")->setText("holiday");
            Click(dialog, "BtnSetting");
            Click(dialog, "BtnOk");
        },
        [](QDialog& settings) {
            Choose(List(settings, "ComboBoxFormat"), "AVI - AVI Movie");
            Click(settings, "BtnOk");
        }));
    EXPECT_EQ(name, "holiday.avi");
    // A copy, because the later runs change the profile inside the dialog object.
    const TEncodeProfile chosen = query->Profile;

    // The same first video: everything as it was left.
    name = "trip_join";
    QStringList again;
    QString shownName;
    // The suggestion is trip_join again, yet the name typed in the first join is what shows,
    // without its extension. No button is pressed in this run.
    Run(1280, 720, 25, [&](QDialog& dialog) {
        again = InfoLines(dialog);
        shownName = Edit(dialog, "EditName")->text();
    });
    EXPECT_EQ(shownName, "holiday");
    EXPECT_EQ(again[0], "AVI - AVI Movie");
    EXPECT_EQ(query->Profile, chosen);

    // Another first video: only its size, rate and the bit rate that follows them change.
    Run(640, 360, 30, [&](QDialog& dialog) { shownName = Edit(dialog, "EditName")->text(); });
    EXPECT_EQ(shownName, "holiday");
    // Starting from the whole earlier profile and replacing three fields makes the comparison fail
    // if a run for another video touches any other field that it compares, such as the format.
    TEncodeProfile expected = chosen;
    expected.FrameSize = "640x360";
    expected.FrameRate = "30";
    expected.VideoBitRate = AutoVideoBitRate(640, 360, 30, chosen.VideoCodec);
    EXPECT_EQ(query->Profile, expected);
    EXPECT_EQ(Edit(*query, "EditFormat")->text(), "AVI - AVI Movie");
}

TEST_F(JoinQueryTest, SettingsOfTheFirstVideosSizeAndAutomaticChannelsGiveNoSizeAndStereo) {
    folder = out + "/";
    QString audioLine;
    ASSERT_TRUE(Run(
        1280, 720, 25,
        [&](QDialog& dialog) {
            Click(dialog, "BtnSetting");
            // The click has returned only after the settings dialog was finished, so this line
            // already reflects the new choices.
            audioLine = Edit(dialog, "EditAudio")->text();
            Click(dialog, "BtnOk");
        },
        [](QDialog& settings) {
            // Picking the very size of the first video counts as no choice, so FrameSize comes
            // back empty just as if nothing had been picked. "Auto" channels are settled at once:
            // the profile holds "2" and the line ends in Stereo.
            Choose(List(settings, "ComboBoxFrameSize"), "1280x720");
            Choose(List(settings, "ComboBoxAudioChannel"), "Auto");
            Click(settings, "BtnOk");
        }));
    EXPECT_EQ(query->Profile.Channels, "2");
    EXPECT_TRUE(audioLine.endsWith("Stereo")) << audioLine.toStdString();
    EXPECT_EQ(choices.Channels, "2");
    EXPECT_EQ(choices.FrameSize, "");
}

TEST_F(JoinQueryTest, TheFolderButtonsUseThePickerAndTheFileManager) {
    QStringList opened, started;
    SetDesktopHandler([&](const QString& target) {
        opened << target;
        return true;
    });
    SetFolderHandler([&](const QString& start) {
        started << start;
        return out + "/picked";
    });
    QDir(out).mkpath("picked");
    folder = out + "/";
    Run(1280, 720, 25, [](QDialog& dialog) {
        // The folder box is a compound control, and its picker button is a child found by the
        // object name "Button".
        QTest::mouseClick(Control<QWidget>(dialog, "EditPath")->findChild<QAbstractButton*>("Button"),
                          Qt::LeftButton);
        Click(dialog, "BtnOpen");
    });
    // The picker starts from the folder in the box, and BtnOpen afterwards opens the picked one,
    // so the pick has reached the box in between.
    EXPECT_EQ(started, QStringList{out + "/"});
    EXPECT_EQ(opened.size(), 1);
    // Looks for the path within the target, leaving open what may stand around it. value(0) gives
    // an empty string if nothing was opened, where an index would go out of range.
    EXPECT_TRUE(opened.value(0).contains(out + "/picked")) << opened.value(0).toStdString();
}

} // namespace
