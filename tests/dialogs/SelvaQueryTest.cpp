// The cut options dialog as the cut window runs it, with the encoding settings dialog behind
// its "Encoding settings" button.
#include "DialogDriver.h"
#include "MediaFixtures.h"

#include "cut/UnitSelvaQuery.h"
#include "lang/MessageTable.h"
#include "media/UnitMyEncode.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace {

// Runs the cut options dialog through RunCutQuery and checks the returned folder and choices as
// well as what the dialog keeps for its next showing. One callback plays the user for both
// dialogs: clicking BtnSetting opens the encoding settings inside that click, and the same
// callback is entered again for them. Callbacks that open the settings therefore ask
// IsEncodeDialog first. The query object lives for a whole test, so consecutive runs behave like
// successive cuts in one cut window. Whether state survives depends on whether the next source
// counts as a different one.
const QString kMp4Source = "mov,mp4,m4a,3gp,3g2,mj2";

// Looks for the common button base class, so it serves push buttons and radio buttons alike. The
// click is handled before this returns, including a second dialog that the button opens.
void Click(QDialog& dialog, const char* button) {
    QTest::mouseClick(Control<QAbstractButton>(dialog, button), Qt::LeftButton);
}

// The fields are disabled but their text can still be read. The order is format, video, audio,
// with the same wording as ProfileSummary gives.
QStringList InfoLines(QDialog& dialog) {
    return {Edit(dialog, "EditFormat")->text(), Edit(dialog, "EditVideo")->text(),
            Edit(dialog, "EditAudio")->text()};
}

// The handler receives a plain QDialog for both windows, so the object name is what tells them
// apart.
bool IsEncodeDialog(const QDialog& dialog) {
    return dialog.objectName() == "FrmMyEncode";
}

class SelvaQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Loaded before the dialog is built, so its texts are the default ones whenever it reads
        // them.
        LoadDefaultMessages();
        query = std::make_unique<TFrmSelvaQuery>();
        clips = QString::fromStdString(TempFolder("clips"));
    }
    void TearDown() override {
        // Destroying the cut dialog also releases the encoding settings dialog, so there is no
        // separate call for it. The last test checks this.
        query.reset();
        QDir(clips).removeRecursively();
    }

    // Runs the dialog for a source with folder; the user's part is work.
    bool Run(const QString& formatName, int width, int height, int frameRate, QString& folder,
             std::function<void(QDialog&)> work) {
        // Replaces the handler of the previous run. The folder is passed in and out: OK writes the
        // confirmed folder to it, and a cancelled run leaves it alone.
        seams.OnModal(std::move(work));
        return query->RunCutQuery(formatName, width, height, frameRate, folder, choices);
    }

    TSeamScope seams;
    // Held by pointer so that a test can destroy the dialog early and look at what remains.
    std::unique_ptr<TFrmSelvaQuery> query;
    QString clips; // an existing folder, without a trailing "/"
    // Not reset between the runs of one test, so it can still hold the values of an earlier cut.
    TCutChoices choices;
};

// The source is 640x480 at 25 frames, which gives the estimate of 947. Since fast cut is the first
// choice, the settings button and the three profile lines start disabled.
TEST_F(SelvaQueryTest, FirstUseShowsTheDefaultProfileOfTheSourceAndFastCut) {
    QString folder = clips + "/";
    const bool ok = Run(kMp4Source, 640, 480, 25, folder, [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Cut");
        EXPECT_EQ(dialog.size(), QSize(364, 352));
        EXPECT_EQ(InfoLines(dialog), (QStringList{"MP4 - MP4 Video", "H.264 - 640x480 - 25fps - 947Kbps",
                                                  "MP3 - 64Kbps - 44100Hz - Stereo"}));
        EXPECT_EQ(Edit(dialog, "EditPath")->text(), clips + "/");
        EXPECT_TRUE(Control<QRadioButton>(dialog, "RBtnSelva")->isChecked());
        EXPECT_TRUE(Control<QRadioButton>(dialog, "RBtnSelva")->isEnabled());
        EXPECT_FALSE(Control<QWidget>(dialog, "BtnSetting")->isEnabled());
        for (const char* line : {"EditFormat", "EditVideo", "EditAudio"})
            EXPECT_FALSE(Edit(dialog, line)->isEnabled()) << line;
        Click(dialog, "BtnCancel");
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(folder, clips + "/");
}

TEST_F(SelvaQueryTest, ControlsStandWhereTheLayoutPutsThem) {
    QString folder;
    Run(kMp4Source, 640, 480, 25, folder, [](QDialog& dialog) {
        const struct {
            const char* name;
            QRect place;
        } places[] = {{"EditPath", {90, 13, 205, 21}},     {"BtnOpen", {295, 12, 54, 23}},
                      {"LabelFast", {48, 72, 299, 42}},    {"CheckExactStart", {48, 114, 299, 20}},
                      {"LabelRecode", {48, 156, 299, 35}}, {"EditFormat", {116, 193, 233, 21}},
                      {"EditVideo", {116, 219, 233, 21}},  {"EditAudio", {116, 245, 233, 21}},
                      {"BtnSetting", {184, 275, 165, 25}}, {"BtnOk", {175, 318, 83, 25}},
                      {"BtnCancel", {266, 318, 83, 25}}};
        // The positions are relative to each control's parent, as in the encoding dialog's layout
        // test.
        for (const auto& p : places)
            EXPECT_EQ(Control<QWidget>(dialog, p.name)->geometry(), p.place) << p.name;
        EXPECT_EQ(Control<QWidget>(dialog, "RBtnSelva")->pos(), QPoint(32, 52));
        EXPECT_EQ(Control<QWidget>(dialog, "RBtnRecode")->pos(), QPoint(32, 136));
        // right() is the last pixel inside the label, so the text ends at 85, just before the path
        // field that starts at 90.
        EXPECT_EQ(Control<QLabel>(dialog, "LabelFolder")->geometry().right(), 85);
        EXPECT_EQ(Control<QLabel>(dialog, "LabelFolder")->text(), "Output folder");
        EXPECT_EQ(Control<QAbstractButton>(dialog, "RBtnRecode")->text(), "Recode the video");
        EXPECT_EQ(Control<QLabel>(dialog, "LabelRecode")->text(),
                  "Slow but precise. Different output video formats can be selected.");
    });
}

// The four runs separate the state of the box from the choice that is returned. ExactStart comes
// back true only if the box is checked and the fast cut is selected.
TEST_F(SelvaQueryTest, ExactStartIsOffAtFirstAndGoesWithTheFastCutOnly) {
    QString folder = clips;
    ASSERT_TRUE(Run(kMp4Source, 640, 480, 25, folder, [](QDialog& dialog) {
        QCheckBox* box = Control<QCheckBox>(dialog, "CheckExactStart");
        EXPECT_EQ(box->text(), "Start exactly at the start tag");
        EXPECT_FALSE(box->isChecked());
        Click(dialog, "BtnOk");
    }));
    EXPECT_TRUE(choices.StreamCopy);
    EXPECT_FALSE(choices.ExactStart);

    // The same source again, so the check set here is still there in the third run. There
    // re-encoding returns false for it without clearing the box.
    ASSERT_TRUE(Run(kMp4Source, 640, 480, 25, folder, [](QDialog& dialog) {
        QTest::mouseClick(Control<QCheckBox>(dialog, "CheckExactStart"), Qt::LeftButton);
        Click(dialog, "BtnOk");
    }));
    EXPECT_TRUE(choices.ExactStart);
    EXPECT_TRUE(query->ExactStartChecked());

    // Re-encoding is exact anyway: the box stays as it was but asks for nothing.
    ASSERT_TRUE(Run(kMp4Source, 640, 480, 25, folder, [](QDialog& dialog) {
        EXPECT_TRUE(Control<QCheckBox>(dialog, "CheckExactStart")->isChecked());
        Control<QRadioButton>(dialog, "RBtnRecode")->setChecked(true);
        Click(dialog, "BtnOk");
    }));
    EXPECT_FALSE(choices.StreamCopy);
    EXPECT_FALSE(choices.ExactStart);

    // For this source the fast cut is not available, and the box is disabled along with it.
    Run("rm", 320, 240, 25, folder,
        [](QDialog& dialog) { EXPECT_FALSE(Control<QWidget>(dialog, "CheckExactStart")->isEnabled()); });
}

// With the fast cut disabled, the dialog has to select re-encoding itself, which also enables the
// settings button.
TEST_F(SelvaQueryTest, ARealMediaSourceCanOnlyBeRecoded) {
    QString folder = clips;
    Run("rm", 320, 240, 25, folder, [](QDialog& dialog) {
        EXPECT_FALSE(Control<QWidget>(dialog, "RBtnSelva")->isEnabled());
        EXPECT_FALSE(Control<QWidget>(dialog, "LabelFast")->isEnabled());
        EXPECT_TRUE(Control<QRadioButton>(dialog, "RBtnRecode")->isChecked());
        EXPECT_TRUE(Control<QWidget>(dialog, "BtnSetting")->isEnabled());
    });
    // The next source allows fast cut again.
    Run(kMp4Source, 320, 240, 25, folder, [](QDialog& dialog) {
        EXPECT_TRUE(Control<QWidget>(dialog, "RBtnSelva")->isEnabled());
        EXPECT_TRUE(Control<QWidget>(dialog, "LabelFast")->isEnabled());
        EXPECT_TRUE(Control<QRadioButton>(dialog, "RBtnSelva")->isChecked());
        EXPECT_FALSE(Control<QWidget>(dialog, "BtnSetting")->isEnabled());
    });
}

TEST_F(SelvaQueryTest, OkConfirmsAnExistingFolderTrimmedWithATrailingSlash) {
    // Bare, with blanks around it, and with a slash and blanks: each must give the same folder
    // with exactly one slash at the end.
    const QStringList typed{clips, "  " + clips + "  ", "  " + clips + "/  "};
    for (const QString& text : typed) {
        QString folder = "/somewhere/else/";
        ASSERT_TRUE(Run(kMp4Source, 640, 480, 25, folder, [&](QDialog& dialog) {
            Edit(dialog, "EditPath")->setText(text);
            Click(dialog, "BtnOk");
        })) << text.toStdString();
        EXPECT_EQ(folder, clips + "/");
        EXPECT_EQ(choices.Folder, clips + "/");
    }
    // The root is the edge case of adding a slash: " / " is trimmed to "/" and must not become
    // "//".
    QString root;
    ASSERT_TRUE(Run(kMp4Source, 640, 480, 25, root, [](QDialog& dialog) {
        Edit(dialog, "EditPath")->setText(" / ");
        Click(dialog, "BtnOk");
    }));
    EXPECT_EQ(root, "/");
}

// Both buttons check the folder, so each round expects two messages: one from OK, which must leave
// the dialog open, and one from BtnOpen. A text of blanks counts as missing too.
TEST_F(SelvaQueryTest, AMissingFolderIsReportedAndTheDialogStaysOpen) {
    seams.RecordMessages();
    for (const QString& text : {clips + "/missing", QString("   ")}) {
        QString folder = clips;
        const bool ok = Run(kMp4Source, 640, 480, 25, folder, [&](QDialog& dialog) {
            Edit(dialog, "EditPath")->setText(text);
            Click(dialog, "BtnOk");
            EXPECT_TRUE(dialog.isVisible());
            Click(dialog, "BtnOpen");
        });
        EXPECT_FALSE(ok);
        // Still without the trailing slash, which shows that the failed OK did not write to the
        // caller's string.
        EXPECT_EQ(folder, clips);
        ASSERT_EQ(seams.messages.size(), 2u);
        for (const TShownMessage& shown : seams.messages) {
            EXPECT_EQ(shown.Text, "Output folder does not exist.");
            EXPECT_EQ(shown.Caption, "Information");
            EXPECT_EQ(shown.Icon, TMsgIcon::Information);
        }
        // The count of two is checked per round, so the list has to be emptied for the next text.
        seams.messages.clear();
    }
    // The dialog reports the missing folder but must not create it.
    EXPECT_FALSE(QFileInfo::exists(clips + "/missing"));
}

TEST_F(SelvaQueryTest, FastCutReturnsTheProfileWithTheSourceSizeLeftOut) {
    QString folder = clips;
    ASSERT_TRUE(Run(kMp4Source, 640, 480, 25, folder, [](QDialog& dialog) { Click(dialog, "BtnOk"); }));
    EXPECT_TRUE(choices.StreamCopy);
    const QStringList got{choices.Extension,    choices.VideoEncoder, choices.VideoBitRate,
                          choices.FrameRate,    choices.FrameSize,    choices.AudioEncoder,
                          choices.AudioBitRate, choices.SampleRate,   choices.Channels};
    // The encoder names are the parts after the bar, as in "H.264|libx264". The frame size is
    // empty because the profile's 640x480 is the source's own size, so no scaling is asked for.
    EXPECT_EQ(got, (QStringList{".mp4", "libx264", "947", "25", "", "libmp3lame", "64", "44100", "2"}));
}

// The callback is entered twice here: first for the cut dialog, then for the encoding settings
// while the click on BtnSetting is still running. The inner call works the lists and returns
// early, and the outer one continues with the result.
TEST_F(SelvaQueryTest, RecodeTakesTheEncodingSettings) {
    QString folder = clips;
    ASSERT_TRUE(Run(kMp4Source, 640, 480, 25, folder, [](QDialog& dialog) {
        if (IsEncodeDialog(dialog)) {
            Choose(List(dialog, "ComboBoxFormat"), "MKV - MKV Video");
            Choose(List(dialog, "ComboBoxEncoder"), "XviD");
            Choose(List(dialog, "ComboBoxFrameSize"), "320x240");
            // Auto is resolved with the new codec and size, which gives 332 for XviD at 320x240
            // and 25 frames.
            Choose(List(dialog, "ComboBoxVideoBitRate"), "Auto");
            Choose(List(dialog, "ComboBoxAudioChannel"), "Auto");
            Choose(List(dialog, "ComboBoxAudioSR"), "22050");
            Click(dialog, "BtnOk");
            return;
        }
        // Has to come before BtnSetting, which is disabled as long as fast cut is selected.
        Click(dialog, "RBtnRecode");
        ASSERT_TRUE(Control<QWidget>(dialog, "BtnSetting")->isEnabled());
        Click(dialog, "BtnSetting");
        EXPECT_EQ(InfoLines(dialog), (QStringList{"MKV - MKV Video", "XviD - 320x240 - 25fps - 332Kbps",
                                                  "MP3 - 64Kbps - 22050Hz - Stereo"}));
        Click(dialog, "BtnOk");
    }));
    EXPECT_FALSE(choices.StreamCopy);
    const QStringList got{choices.Extension,    choices.VideoEncoder, choices.VideoBitRate,
                          choices.FrameRate,    choices.FrameSize,    choices.AudioEncoder,
                          choices.AudioBitRate, choices.SampleRate,   choices.Channels};
    // Unlike in the fast cut test, 320x240 differs from the source's 640x480, so the size is
    // returned.
    EXPECT_EQ(got,
              (QStringList{".mkv", "libxvid", "332", "25", "320x240", "libmp3lame", "64", "22050", "2"}));
}

TEST_F(SelvaQueryTest, ACancelledEncodingSettingsDialogChangesNothing) {
    QString folder = clips;
    Run(kMp4Source, 640, 480, 25, folder, [](QDialog& dialog) {
        if (IsEncodeDialog(dialog)) {
            Choose(List(dialog, "ComboBoxFormat"), "AVI - AVI Movie");
            Click(dialog, "BtnCancel");
            return;
        }
        Click(dialog, "RBtnRecode");
        // Read after re-encoding is selected, so that the cancelled settings dialog is the one
        // event between the two readings.
        const QStringList before = InfoLines(dialog);
        Click(dialog, "BtnSetting");
        EXPECT_EQ(InfoLines(dialog), before);
    });
    EXPECT_EQ(query->Profile.Format, "MP4 - MP4 Video");
}

// Three runs: the first edits and cancels, the second repeats the source, the third changes it.
// Cancelling the cut dialog keeps both the settings that were confirmed in the inner dialog and
// the typed path.
TEST_F(SelvaQueryTest, TheSameSourceKeepsEverythingAndAnotherSourceResetsWhatDependsOnIt) {
    QString folder = clips;
    Run(kMp4Source, 640, 480, 25, folder, [](QDialog& dialog) {
        if (IsEncodeDialog(dialog)) {
            Choose(List(dialog, "ComboBoxFormat"), "WMV - Windows Media Video");
            Choose(List(dialog, "ComboBoxFrameRate"), "15");
            Choose(List(dialog, "ComboBoxAudioBitRate"), "128");
            Click(dialog, "BtnOk");
            return;
        }
        Click(dialog, "RBtnRecode");
        Click(dialog, "BtnSetting");
        Edit(dialog, "EditPath")->setText("/typed/then/cancelled");
        Click(dialog, "BtnCancel");
    });
    // The bit rate is estimated with the source's 25 frames although 15 was chosen; with 15 it
    // would be about 878.
    const QStringList edited{"WMV - Windows Media Video", "Media Video 8 - 640x480 - 15fps - 1463Kbps",
                             "MP3 - 128Kbps - 44100Hz - Stereo"};
    Run(kMp4Source, 640, 480, 25, folder, [&](QDialog& dialog) {
        EXPECT_TRUE(Control<QRadioButton>(dialog, "RBtnRecode")->isChecked());
        EXPECT_TRUE(Control<QWidget>(dialog, "BtnSetting")->isEnabled());
        EXPECT_EQ(Edit(dialog, "EditPath")->text(), "/typed/then/cancelled");
        EXPECT_EQ(InfoLines(dialog), edited);
    });
    // Another source: fast cut again and the source's size, rate and bit rate; the folder text
    // is only set at the first set-up.
    QString otherFolder = "/another/folder/";
    Run("matroska,webm", 320, 240, 30, otherFolder, [](QDialog& dialog) {
        EXPECT_TRUE(Control<QRadioButton>(dialog, "RBtnSelva")->isChecked());
        EXPECT_FALSE(Control<QWidget>(dialog, "BtnSetting")->isEnabled());
        EXPECT_EQ(Edit(dialog, "EditPath")->text(), "/typed/then/cancelled");
        // Format, codecs and audio values stay, while size and rate come from the new source. The
        // bit rate follows them: a quarter of the pixels and 30 instead of 25 frames turn 1463
        // into about 439.
        EXPECT_EQ(InfoLines(dialog),
                  (QStringList{"WMV - Windows Media Video", "Media Video 8 - 320x240 - 30fps - 439Kbps",
                               "MP3 - 128Kbps - 44100Hz - Stereo"}));
    });
}

// The encoding dialog keeps its first custom size when it is opened on its own. For a new source
// the cut dialog has to make it take the new size, or 1920x1080 would come back here.
TEST_F(SelvaQueryTest, TheCustomSizeFollowsANewSource) {
    // A full HD video is recoded first; then a smaller one is opened in the same cut window.
    QString folder = clips;
    // The settings are opened and confirmed without a change. That is enough to make the encoding
    // dialog remember 1920x1080 as its custom size.
    ASSERT_TRUE(Run(kMp4Source, 1920, 1080, 30, folder, [](QDialog& dialog) {
        if (!IsEncodeDialog(dialog)) {
            Click(dialog, "RBtnRecode");
            Click(dialog, "BtnSetting");
        }
        Click(dialog, "BtnOk");
    }));
    EXPECT_EQ(choices.FrameSize, "");

    QStringList sizeShown;
    ASSERT_TRUE(Run(kMp4Source, 854, 480, 25, folder, [&](QDialog& dialog) {
        if (IsEncodeDialog(dialog)) {
            sizeShown = {List(dialog, "ComboBoxFrameSize")->currentText(), Edit(dialog, "EditW")->text(),
                         Edit(dialog, "EditH")->text()};
            Click(dialog, "BtnOk");
            return;
        }
        Click(dialog, "RBtnRecode");
        Click(dialog, "BtnSetting");
        // The estimate grows with the width: 947 x 854 / 640 is about 1263. Confirming the
        // settings must leave the source's size in place.
        EXPECT_EQ(Edit(dialog, "EditVideo")->text(), "H.264 - 854x480 - 25fps - 1263Kbps");
        Click(dialog, "BtnOk");
    }));
    EXPECT_EQ(sizeShown, (QStringList{"Custom", "854", "480"}));
    EXPECT_EQ(choices.FrameSize, "") << "the clip keeps the source's size: no scaling";
    EXPECT_EQ(choices.VideoBitRate, "1263");
}

// A sound file reports 0 for width, height and frame rate. These zeros must not make each run look
// like a new source, which would reset the dialog to fast cut.
TEST_F(SelvaQueryTest, ASourceWithoutPictureSizeKeepsTheChoicesFromOneCutToTheNext) {
    const QString soundOnly = "mp3";
    QString folder = clips;
    ASSERT_TRUE(Run(soundOnly, 0, 0, 0, folder, [](QDialog& dialog) {
        if (IsEncodeDialog(dialog)) {
            Choose(List(dialog, "ComboBoxFormat"), "MKV - MKV Video");
            Click(dialog, "BtnOk");
            return;
        }
        Click(dialog, "RBtnRecode");
        Click(dialog, "BtnSetting");
        Click(dialog, "BtnOk");
    }));
    EXPECT_FALSE(choices.StreamCopy);
    EXPECT_EQ(choices.Extension, ".mkv");

    // The run above was the first cut, so the count starts at 2.
    for (int cut = 2; cut <= 3; ++cut) {
        SCOPED_TRACE(cut);
        Run(soundOnly, 0, 0, 0, folder, [&](QDialog& dialog) {
            EXPECT_TRUE(Control<QRadioButton>(dialog, "RBtnRecode")->isChecked());
            EXPECT_TRUE(Control<QWidget>(dialog, "BtnSetting")->isEnabled());
            EXPECT_EQ(Edit(dialog, "EditFormat")->text(), "MKV - MKV Video");
            // The path is typed and cancelled for the first time in cut 2, so cut 3 is the
            // earliest run that can find it.
            if (cut == 3) {
                EXPECT_EQ(Edit(dialog, "EditPath")->text(), "/typed/then/cancelled");
            }
            Edit(dialog, "EditPath")->setText("/typed/then/cancelled");
            Click(dialog, "BtnCancel");
        });
    }
}

// The encoding dialog stores automatic channels as "0". The cut dialog changes that to "2", both
// in the profile it keeps and in the choices it returns.
TEST_F(SelvaQueryTest, AutomaticChannelsAreStoredAsStereo) {
    QString folder = clips;
    Run(kMp4Source, 640, 480, 25, folder, [](QDialog& dialog) {
        if (IsEncodeDialog(dialog)) {
            Choose(List(dialog, "ComboBoxAudioChannel"), "Auto");
            Click(dialog, "BtnOk");
            return;
        }
        Click(dialog, "RBtnRecode");
        Click(dialog, "BtnSetting");
        EXPECT_EQ(Edit(dialog, "EditAudio")->text(), "MP3 - 64Kbps - 44100Hz - Stereo");
        Click(dialog, "BtnOk");
    });
    EXPECT_EQ(query->Profile.Channels, "2");
    EXPECT_EQ(choices.Channels, "2");
}

TEST_F(SelvaQueryTest, TheFolderButtonStartsAtTheFieldAndTakesAChosenFolder) {
    const QString chosen = clips + "/chosen";
    ASSERT_TRUE(QDir().mkpath(chosen));
    QStringList startedAt;
    QString answer = chosen;
    // Stands in for the folder picker: it notes the folder where the picker would start and
    // returns the answer, where an empty string means cancelled.
    SetFolderHandler([&](const QString& start) {
        startedAt << start;
        return answer;
    });
    QString folder = clips;
    Run(kMp4Source, 640, 480, 25, folder, [&](QDialog& dialog) {
        // The button is a child of the path field and not of the dialog's own layout, so it is
        // looked up inside that field.
        QTest::mouseClick(Control<QWidget>(dialog, "EditPath")->findChild<QAbstractButton*>("Button"),
                          Qt::LeftButton);
        EXPECT_EQ(Edit(dialog, "EditPath")->text(), chosen);
        answer.clear(); // the user cancels the picker
        QTest::mouseClick(Control<QWidget>(dialog, "EditPath")->findChild<QAbstractButton*>("Button"),
                          Qt::LeftButton);
        EXPECT_EQ(Edit(dialog, "EditPath")->text(), chosen);
    });
    // The second start is the folder chosen the first time, so the picker follows the current text
    // of the field.
    EXPECT_EQ(startedAt, (QStringList{clips, chosen}));
}

// The blanks are trimmed before the folder is opened, but no slash is added, unlike what OK
// returns.
TEST_F(SelvaQueryTest, OpenShowsAnExistingFolderOnTheDesktop) {
    QStringList opened;
    SetDesktopHandler([&](const QString& path) {
        opened << path;
        return true;
    });
    QString folder = "  " + clips + "  ";
    Run(kMp4Source, 640, 480, 25, folder, [](QDialog& dialog) { Click(dialog, "BtnOpen"); });
    EXPECT_EQ(opened, QStringList{clips});
}

TEST_F(SelvaQueryTest, OpenSaysSoWhenNothingCanShowTheFolder) {
    // Returning false plays a system without a program for folders. The folder itself exists, so
    // the message is this error and not the one about a missing folder.
    SetDesktopHandler([](const QString&) { return false; });
    seams.RecordMessages();
    QString folder = clips;
    Run(kMp4Source, 640, 480, 25, folder, [](QDialog& dialog) { Click(dialog, "BtnOpen"); });
    // Has to stop the test on failure, since the next lines read the first message.
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].Caption, "Error");
    EXPECT_EQ(seams.messages[0].Text, "There is no program on this system that can open \"" + clips + "\".");
}

TEST_F(SelvaQueryTest, DestroyingTheDialogReleasesTheEncodingSettingsDialog) {
    QString folder = clips;
    // For this source re-encoding is already selected, so the settings button can be clicked at
    // once. The inner dialog gets no input and is closed by the handler.
    Run("rm", 640, 480, 25, folder, [](QDialog& dialog) {
        if (!IsEncodeDialog(dialog))
            Click(dialog, "BtnSetting");
    });
    // Closing the settings only hides the dialog; it stays alive for the next use until the cut
    // dialog is destroyed.
    EXPECT_NE(EncodeDialog(), nullptr);
    query.reset();
    EXPECT_EQ(EncodeDialog(), nullptr);
}

} // namespace
