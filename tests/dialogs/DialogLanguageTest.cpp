// The language step of both dialogs: their sections of the language file and the font rule.
#include "DialogDriver.h"

#include "cut/UnitSelvaQuery.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "media/UnitMyEncode.h"

#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// Checks that the dialogs take their texts and fonts from the chosen language. Each test writes a
// small language file into a temporary program folder, selects it, and then opens a dialog through
// the modal seam, where the handler inspects the controls. The folder must be set before the file
// path is asked for, and the language before the dialog is opened. Teardown releases the settings
// dialog and restores the language and folder, since these are shared by the whole process.
class DialogLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedFolder = ProgramFolder();
        SetProgramFolder(programFolder.path() + "/");
        QDir(programFolder.path()).mkpath("Languages");
        LoadDefaultMessages();
    }
    void TearDown() override {
        // The settings dialog outlives its opening, so without this the next test would meet one
        // built for the previous language.
        ReleaseEncodeDialog();
        SetCurrentLanguage(QString());
        SetProgramFolder(savedFolder);
    }

    // Closes the file before selecting the language, so that the whole text is on disk when it is
    // read.
    void UseLanguage(const QString& name, const QByteArray& text) {
        QFile file(LanguageFilePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        SetCurrentLanguage(name);
    }

    QTemporaryDir programFolder;
    QString savedFolder;
    TSeamScope seams;
};

TEST_F(DialogLanguageTest, TheEncodingSettingsDialogTakesItsSection) {
    // Both sections hold LabelFormat.Caption, so the check for "Conteneur" fails if the dialog
    // reads another window's section. LabelAEncoder has no entry here and must keep its default
    // "Audio codec".
    UseLanguage("Test", "[FrmMyEncode]\n"
                        "Caption=Réglages d'encodage\n"
                        "LabelFormat.Caption=Conteneur\n"
                        "LabelKbps1.Caption=kilobits par seconde\n"
                        "BtnCancel.Caption=Annuler\n"
                        "[FrmSelvaQuery]\n"
                        "LabelFormat.Caption=not this window's\n");
    TEncodeProfile profile{"MP4 - MP4 Video", ".mp4", "H.264|libx264", "947", "25", "640x480",
                           "MP3|libmp3lame",  "64",   "44100",         "2"};
    seams.OnModal([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Réglages d'encodage");
        EXPECT_EQ(Control<QLabel>(dialog, "LabelFormat")->text(), "Conteneur");
        EXPECT_EQ(Control<QAbstractButton>(dialog, "BtnCancel")->text(), "Annuler");
        EXPECT_EQ(Control<QLabel>(dialog, "LabelAEncoder")->text(), "Audio codec");
        const QLabel* unit = Control<QLabel>(dialog, "LabelKbps1");
        EXPECT_GE(unit->width(), unit->sizeHint().width()); // the longer word is not cut off
        EXPECT_EQ(dialog.font().family(), "Tahoma");
        EXPECT_EQ(dialog.font().pointSize(), 8);
    });
    EditEncodeProfile(640, 480, 25, profile);
}

TEST_F(DialogLanguageTest, ChineseFontsKeepTheBoldHeadings) {
    UseLanguage("Chinese", "[FrmSelvaQuery]\nRBtnRecode.Caption=重新编码视频\n");
    TFrmSelvaQuery query;
    QString folder;
    TCutChoices choices;
    bool settingsShown = false;
    // Runs twice, nested: the click on BtnSetting below opens FrmMyEncode, which enters this same
    // handler while the first call is still waiting. The object name tells the two apart.
    seams.OnModal([&](QDialog& dialog) {
        if (dialog.objectName() == "FrmMyEncode") {
            settingsShown = true;
            EXPECT_EQ(dialog.font().family(), "微软雅黑");
            EXPECT_EQ(dialog.font().pointSize(), 9);
            const QFont heading = Control<QLabel>(dialog, "LabelVideo")->font();
            EXPECT_EQ(heading.family(), "微软雅黑");
            EXPECT_TRUE(heading.bold());
            // QFont gives -1 as pixel size for a font set in points, so this also shows that the
            // heading is sized in pixels while the dialog uses 9 points.
            EXPECT_EQ(heading.pixelSize(), 12);
            return;
        }
        EXPECT_EQ(dialog.font().family(), "微软雅黑");
        const auto* recode = Control<QRadioButton>(dialog, "RBtnRecode");
        EXPECT_EQ(recode->text(), "重新编码视频");
        EXPECT_GE(recode->width(), recode->sizeHint().width());
        QTest::mouseClick(const_cast<QRadioButton*>(recode), Qt::LeftButton);
        QTest::mouseClick(Control<QAbstractButton>(dialog, "BtnSetting"), Qt::LeftButton);
    });
    query.RunCutQuery("rm", 640, 480, 25, folder, choices);
    // The checks on the settings dialog sit in the nested call; if it never opened they would be
    // skipped silently.
    EXPECT_TRUE(settingsShown);
}

} // namespace
