// Every text a window shows is readable in full in each shipped language: the width of each
// label, radio button, list entry and display-only info line, measured in the control's own
// font, against the room the control gives it. Nothing is elided, so a text that does not fit
// is cut off for the user.
#include "LanguageFixture.h"

#include "app/Fonts.h"
#include "cut/UnitSelva.h"
#include "cut/UnitSelvaQuery.h"
#include "join/UnitBrisa.h"
#include "join/UnitBrisaQuery.h"
#include "lang/MessageTable.h"
#include "media/UnitMyEncode.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/FitFont.h"
#include "widgets/Label.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

namespace {

// Measures the texts of a window's controls against the space each has and collects a description
// of every one that is too large. ClippedTexts walks the window's child widgets and hands each to
// the check for its kind, which adds to a shared list; an empty list means all the measured texts
// fit. The tests bring a window into each of its states, such as running and completed, and expect
// that empty list each time. The fixture repeats all this for each language named at the end, with
// the language saved before the launcher is created.
QString Describe(const QWidget* control, const QString& text, int needs, int has) {
    return QStringLiteral("%1 \"%2\": needs %3 px, has %4")
        .arg(control->objectName(), text)
        .arg(needs)
        .arg(has);
}

void CheckLabel(const QLabel* label, QStringList& clipped) {
    const QString text = label->text();
    // Rich text is left out because measuring the plain string would count its tags as visible
    // characters.
    if (text.isEmpty() || Qt::mightBeRichText(text))
        return;
    const QFontMetrics metrics(label->font());
    // The margin is taken off on all four sides: a contents area of 100 x 20 with a margin of 2
    // leaves 96 x 16.
    const QRect room =
        label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    if (label->wordWrap()) {
        // The text is wrapped at the real width but in a rectangle 10000 high, so the result is
        // the height it wants and not the height it has. The width can still come out too large
        // when a single word is wider than the line.
        const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 10000),
                                                  int(label->alignment()) | Qt::TextWordWrap, text);
        if (needed.height() > room.height() || needed.width() > room.width())
            clipped << Describe(label, text, needed.height(), room.height()) + " (height)";
        return;
    }
    // Without word wrap only line feeds break the text, so each line has to fit the width by
    // itself.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const int needs = metrics.horizontalAdvance(line);
        if (needs > room.width())
            clipped << Describe(label, line, needs, room.width());
    }
    // The height needed is that of one line times the number of lines: one line feed at 15 pixels
    // a line asks for 30.
    if (metrics.height() * int(text.count(QLatin1Char('\n')) + 1) > room.height())
        clipped << Describe(label, text, metrics.height(), room.height()) + " (height)";
}

void CheckRadioButton(const QRadioButton* button, QStringList& clipped) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // The style is asked for the area beside the round indicator, as its size and spacing differ
    // between styles and the button's full width would promise too much.
    const QRect room = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
    const int needs = QFontMetrics(button->font()).horizontalAdvance(button->text());
    if (needs > room.width())
        clipped << Describe(button, button->text(), needs, room.width());
}

// Any entry of a list can be the one the closed list shows.
void CheckList(const QComboBox* list, QStringList& clipped) {
    // The room depends on the list and not on the entry, so it is worked out once.
    const int room = TextRoom(*list);
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < list->count(); ++i) {
        const int needs = metrics.horizontalAdvance(list->itemText(i));
        if (needs > room)
            clipped << Describe(list, list->itemText(i), needs, room);
    }
}

// A line the user only reads (it is disabled) cannot be scrolled: its whole text must show.
void CheckInfoLine(const QLineEdit* line, QStringList& clipped) {
    // An enabled line can be scrolled with the cursor, so a long text in it is not lost to the
    // user.
    if (line->isEnabled() || line->text().isEmpty())
        return;
    const int room = TextRoom(*line);
    const int needs = QFontMetrics(line->font()).horizontalAdvance(line->text());
    if (needs > room)
        clipped << Describe(line, line->text(), needs, room);
}

QStringList ClippedTexts(const QWidget& window) {
    QStringList clipped;
    // The search goes through all levels and includes hidden widgets, so a panel that is not on
    // show is measured as well.
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (const auto* label = qobject_cast<const QLabel*>(control))
            CheckLabel(label, clipped);
        else if (const auto* button = qobject_cast<const QRadioButton*>(control))
            CheckRadioButton(button, clipped);
        else if (const auto* list = qobject_cast<const QComboBox*>(control))
            CheckList(list, clipped);
        else if (const auto* line = qobject_cast<const QLineEdit*>(control))
            CheckInfoLine(line, clipped);
    }
    return clipped;
}

// A test of this fixture runs once per language, and GetParam gives the name. The launcher is held
// here so that it exists before the test body starts.
class TextRoomTest : public LanguageTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        LanguageTest::SetUp();
        RegisterProgramFonts(); // as the program does: the texts are measured in the fonts it shows
        InstallShippedPacks();
        SaveLanguage(GetParam());
        launcher = CreateLauncher();
    }
    void TearDown() override {
        // The launcher is destroyed before the base class cleans up, so it never outlives the
        // set-up it was created in.
        launcher.reset();
        LanguageTest::TearDown();
    }
    std::unique_ptr<TFrmVanta> launcher;
};

TEST_P(TextRoomTest, LauncherWithEveryHint) {
    // The three hints take turns in one label, so each is put there directly and measured with the
    // whole window.
    for (const TMessageId hint : {MS_WizardInfo1, MS_WizardInfo2, MS_WizardInfo3}) {
        launcher->LabelWizard->SetText(Msg(hint));
        EXPECT_EQ(ClippedTexts(*launcher), QStringList()) << Msg(hint).toStdString();
    }
}

TEST_P(TextRoomTest, CutWindowAndItsProgressPanel) {
    RunCutWindow(*launcher, [](QDialog& dialog) {
        auto& window = static_cast<TFrmSelva&>(dialog);
        EXPECT_EQ(ClippedTexts(window), QStringList());
        window.BeginWork();
        // Both placeholders get the two-digit value 10, and the speed and file name are long, so
        // the line is tested at a realistic length and not with single digits.
        window.ShowProgress(50,
                            ReplacePlaceholder(ReplacePlaceholder(Msg(MS_Process), "1%", "10"), "2%", "10"),
                            "1000FPS", "a_video_file_name_001.mp4");
        EXPECT_EQ(ClippedTexts(window), QStringList());
        window.ShowCompleted(10);
        EXPECT_EQ(ClippedTexts(window), QStringList());
        // This ends the working state that BeginWork started, before the fixture closes the
        // window.
        window.EndWork();
    });
}

// The longest lines a profile can make: every format with each of its codecs, for a large
// source at a high frame rate (the estimated bit rate is then at its cap).
TEST_P(TextRoomTest, CutOptionsDialogWithEveryProfileLine) {
    TFrmSelvaQuery dialog;
    dialog.InitProfile("mov,mp4,m4a,3gp,3g2,mj2", HomeFolder(), 640, 480, 25);
    EXPECT_EQ(ClippedTexts(dialog), QStringList());
    for (const TOutputFormat& format : OutputFormats()) {
        for (const QString& video : VideoCodecsOffered(format.Key)) {
            for (const QString& audio : AudioCodecsOffered(format.Key)) {
                // The profile holds the display name of the format, while the codec lists above
                // are looked up by its key.
                dialog.Profile.Format = format.DisplayName;
                dialog.Profile.VideoCodec = ResolveVideoCodec(format.DisplayName, video);
                dialog.Profile.AudioCodec = ResolveAudioCodec(format.DisplayName, audio);
                dialog.Profile.AudioBitRate = AudioBitRates().last();
                dialog.Profile.SampleRate = SampleRates().last();
                // Each pass asks for the same 60 frames a second, so without this reset the dialog
                // could keep the lines of the previous codecs and the check would measure old
                // text.
                dialog.LastFrameRate = 0; // the lines are made again
                dialog.InitProfile("mov,mp4,m4a,3gp,3g2,mj2", HomeFolder(), 1920, 1080, 60);
                EXPECT_EQ(ClippedTexts(dialog), QStringList()) << video.toStdString();
            }
        }
    }
}

TEST_P(TextRoomTest, JoinWindowsProgressPanel) {
    // If no window ran, none of the expectations in the handler would be reached and the test
    // would pass without checking anything.
    bool ran = false;
    SetModalHandler([&](QDialog& dialog) {
        ran = true;
        auto& window = static_cast<TFrmBrisa&>(dialog);
        window.BeginWork();
        EXPECT_EQ(ClippedTexts(window), QStringList());
        window.ShowProgress(50, QString(), "1000FPS", "a_long_video_file_name_join.mp4");
        EXPECT_EQ(ClippedTexts(window), QStringList());
        window.ShowCompleted(1);
        EXPECT_EQ(ClippedTexts(window), QStringList());
        window.EndWork();
        window.close();
        return int(QDialog::Rejected);
    });
    launcher->BtnJoinClick();
    // The handler refers to the local variable ran, so it must be removed before this function
    // returns.
    SetModalHandler(nullptr);
    EXPECT_TRUE(ran) << "no join window ran";
}

TEST_P(TextRoomTest, JoinOptionsDialogForALargeFirstVideo) {
    TFrmBrisaQuery dialog;
    dialog.InitProfile(HomeFolder(), "a_long_video_file_name_join", 1920, 1080, 60);
    // The dialog is measured without being shown, as the texts and the sizes are already set by
    // then.
    EXPECT_EQ(ClippedTexts(dialog), QStringList());
}

TEST_P(TextRoomTest, EncodingSettingsDialogWithEveryFormatsLists) {
    TFrmMyEncode dialog;
    for (const TOutputFormat& format : OutputFormats()) {
        // The same dialog is filled again for each format. CheckList then measures every entry and
        // not just the selected one.
        dialog.FillLists(format.DisplayName);
        EXPECT_EQ(ClippedTexts(dialog), QStringList()) << format.DisplayName.toStdString();
    }
}

// The six tests above run once for each name, which makes twelve. A language added here gets all
// six checks, provided the shipped packs contain it.
INSTANTIATE_TEST_SUITE_P(Languages, TextRoomTest, testing::Values("English", "Chinese"));

} // namespace
