// The dialogs that have a look of their own (a style sheet) still draw every text in the font the
// language gives their window, not in the system's font.
#include "LanguageFixture.h"

#include "app/Fonts.h"
#include "cut/UnitSelvaQuery.h"
#include "join/UnitBrisaQuery.h"
#include "media/UnitMyEncode.h"
#include "media/UnitSelvaFunction.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>

namespace {

struct TLanguageFont {
    const char* Language;
    const char* Family; // what the language asks for
};

void PrintTo(const TLanguageFont& font, std::ostream* out) {
    *out << font.Language;
}

bool ShowsText(const QWidget* control) {
    return qobject_cast<const QLabel*>(control) || qobject_cast<const QAbstractButton*>(control) ||
           qobject_cast<const QComboBox*>(control) || qobject_cast<const QLineEdit*>(control);
}

// Each control that shows a text and is drawn in another face than family, with that face.
QStringList ControlsNotIn(const QString& family, QWidget& window) {
    window.ensurePolished();
    QStringList others;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (!ShowsText(control))
            continue;
        control->ensurePolished();
        const QString drawn = QFontInfo(control->font()).family();
        if (drawn != family)
            others << control->objectName() + QStringLiteral(": ") + drawn;
    }
    return others;
}

class DialogFontTest : public LanguageTest, public ::testing::WithParamInterface<TLanguageFont> {
protected:
    void SetUp() override {
        LanguageTest::SetUp();
        RegisterProgramFonts();
        InstallShippedPacks();
        SaveLanguage(GetParam().Language);
        launcher = CreateLauncher();
        // The face the system resolves the language's font name to (a registered or substitute one).
        family = QFontInfo(QFont(QString::fromUtf8(GetParam().Family))).family();
    }
    void TearDown() override {
        launcher.reset();
        LanguageTest::TearDown();
    }
    std::unique_ptr<TFrmVanta> launcher;
    QString family;
};

TEST_P(DialogFontTest, CutOptionsDialogDrawsInTheWindowFont) {
    TFrmSelvaQuery dialog;
    dialog.InitProfile("mov,mp4,m4a,3gp,3g2,mj2", HomeFolder(), 1920, 1080, 60);
    EXPECT_EQ(QFontInfo(dialog.font()).family(), family);
    EXPECT_EQ(ControlsNotIn(family, dialog), QStringList());
}

TEST_P(DialogFontTest, JoinOptionsDialogDrawsInTheWindowFont) {
    TFrmBrisaQuery dialog;
    dialog.InitProfile(HomeFolder(), "trip_join", 1920, 1080, 60);
    EXPECT_EQ(QFontInfo(dialog.font()).family(), family);
    EXPECT_EQ(ControlsNotIn(family, dialog), QStringList());
}

TEST_P(DialogFontTest, EncodingSettingsDialogDrawsInTheWindowFont) {
    TFrmMyEncode dialog;
    dialog.FillLists(OutputFormats().first().DisplayName);
    EXPECT_EQ(QFontInfo(dialog.font()).family(), family);
    EXPECT_EQ(ControlsNotIn(family, dialog), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogFontTest,
                         testing::Values(TLanguageFont{"English", "Tahoma"},
                                         TLanguageFont{"Chinese", "微软雅黑"}),
                         [](const testing::TestParamInfo<TLanguageFont>& info) {
                             return std::string(info.param.Language);
                         });

} // namespace
