/*
 * Lets the user choose between a stream copy and re-encoding, and turns the state of the controls
 * into the choices for a cut job. Each run first prepares the controls for the source, then shows
 * the dialog, and reads the controls only after OK. The properties of the last source are
 * remembered, so the controls are set up again only when one of them differs.
 */
#include "cut/UnitSelvaQuery.h"

#include "lang/Language.h"
#include "widgets/ButtonEdit.h"
#include "widgets/Seams.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kClientWidth = 364;
// The exact start check box sits under the fast cut's text; everything below it moves down.
constexpr int kExactStartHeight = 20;
// 332 + 20 = 352 pixels.
constexpr int kClientHeight = 332 + kExactStartHeight;

const QString kRealMedia = QStringLiteral("rm"); // stream copy into it is not offered

} // namespace

// The widget pointers declared in this class have no initial value, so CreateControls must run
// before anything that reads them.
TFrmSelvaQuery::TFrmSelvaQuery(QWidget* parent)
    : TEncodeQuery(parent, "FrmSelvaQuery", QStringLiteral("Cut"), {kClientWidth, kClientHeight}) {
    CreateControls();
    FormCreate();
    FinishCreation();
}

void TFrmSelvaQuery::CreateControls() {
    AddRowLabel("LabelFolder", QStringLiteral("Output folder"), 86, 13);
    CreateFolderRow({90, 13, 205, 21}, {295, 12});
    AddSeparator("SeparatorFolder", 44);

    RBtnSelva = new QRadioButton(QStringLiteral("Fast cut"), this);
    RBtnSelva->setObjectName(QStringLiteral("RBtnSelva"));
    RBtnSelva->move(32, 52);
    // Checked before the toggled signals are connected, because RBtnSelvaClick uses BtnSetting,
    // which is not ready at this point.
    RBtnSelva->setChecked(true);
    LabelFast = AddLabel("LabelFast",
                         QStringLiteral("It's fast but the video header may be a few seconds longer. The "
                                        "file format is the same as the original video."),
                         QRect(48, 72, 299, 42));
    LabelFast->setWordWrap(true);
    CheckExactStart = new QCheckBox(QStringLiteral("Start exactly at the start tag"), this);
    CheckExactStart->setObjectName(QStringLiteral("CheckExactStart"));
    CheckExactStart->setGeometry(48, 114, 299, kExactStartHeight);
    // The check box takes up 114 to 134, so the next radio button moves from 116 to 136, and the
    // rows below move by the same 20.
    constexpr int down = kExactStartHeight;
    RBtnRecode = new QRadioButton(QStringLiteral("Recode the video"), this);
    RBtnRecode->setObjectName(QStringLiteral("RBtnRecode"));
    RBtnRecode->move(32, 116 + down);
    QLabel* labelRecode = AddLabel(
        "LabelRecode", QStringLiteral("Slow but precise. Different output video formats can be selected."),
        QRect(48, 136 + down, 299, 35));
    labelRecode->setWordWrap(true);
    // Checking one radio button unchecks the other, so a switch calls the slot twice. That does no
    // harm, as the slot only copies the current state.
    connect(RBtnSelva, &QRadioButton::toggled, this, &TFrmSelvaQuery::RBtnSelvaClick);
    connect(RBtnRecode, &QRadioButton::toggled, this, &TFrmSelvaQuery::RBtnSelvaClick);

    CreateProfileRows(173 + down, 26, "LabelVideo", "LabelAudio", 255 + down);
    BtnSetting->setEnabled(false);
    AddSeparator("SeparatorButtons", 288 + down);

    CreateOkCancel(175, 298 + down);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmSelvaQuery::BtnOkClick);
}

void TFrmSelvaQuery::FormCreate() {
    WasSetUp = false;
    ApplyWindowLanguage(this, QStringList());
    // The radio buttons fit their text, in the language's words and font.
    RBtnSelva->adjustSize();
    RBtnRecode->adjustSize();
}

// The frame rate serves the set-up alone. By the time Choices reads the folder, BtnOkClick has had
// it confirmed.
bool TFrmSelvaQuery::RunCutQuery(const QString& formatName, int width, int height, int frameRate,
                                 QString& folder, TCutChoices& choices) {
    InitProfile(formatName, folder, width, height, frameRate);
    if (RunModal(*this) != QDialog::Accepted)
        return false;
    choices = Choices(width, height);
    folder = choices.Folder;
    return true;
}

TCutChoices TFrmSelvaQuery::Choices(int width, int height) const {
    TCutChoices choices;
    // Assigns only the inherited encoding part; the fields that belong to the cut are filled in
    // below.
    static_cast<TEncodeChoices&>(choices) = EncodeChoicesOf(Profile, width, height);
    choices.Folder = EditPath->text();
    choices.StreamCopy = RBtnSelva->isChecked();
    // A ticked box counts only with the fast cut: with recoding chosen the result is false,
    // although ExactStartChecked still returns true.
    choices.ExactStart = choices.StreamCopy && CheckExactStart->isChecked();
    choices.Extension = Profile.Extension;
    return choices;
}

void TFrmSelvaQuery::InitProfile(const QString& formatName, const QString& folder, int width, int height,
                                 int frameRate) {
    // The same source again: everything stays as the user left it, cancelled edits included.
    if (WasSetUp && formatName == LastFormatName && width == LastWidth && height == LastHeight &&
        frameRate == LastFrameRate)
        return;

    // A changed source also resets the cut method. If the user had chosen recoding and only the
    // width differs now, the fast cut is selected again where the format allows it. The tick of
    // the exact start box is kept.
    const bool fastCutAllowed = FastCutAllowed(formatName);
    RBtnSelva->setEnabled(fastCutAllowed);
    LabelFast->setEnabled(fastCutAllowed);
    CheckExactStart->setEnabled(fastCutAllowed);
    (fastCutAllowed ? RBtnSelva : RBtnRecode)->setChecked(true);
    // Called directly because setChecked sends no signal when the button was already checked.
    RBtnSelvaClick();

    // The caller's folder is used at the first set-up only; later sources keep the path in the
    // edit field.
    if (!WasSetUp && !folder.isEmpty())
        EditPath->setText(folder);
    SetUpProfile(!WasSetUp, width, height, frameRate);

    // Set only now, since the folder step and SetUpProfile above both need to know whether this is
    // the first set-up.
    WasSetUp = true;
    LastFormatName = formatName;
    LastWidth = width;
    LastHeight = height;
    LastFrameRate = frameRate;
}

// An exact, case-sensitive comparison; any other name is allowed.
bool TFrmSelvaQuery::FastCutAllowed(const QString& formatName) {
    return formatName != kRealMedia;
}

bool TFrmSelvaQuery::FastCutChecked() const {
    return RBtnSelva->isChecked();
}

bool TFrmSelvaQuery::ExactStartChecked() const {
    return CheckExactStart->isChecked();
}

// Also works while the box is disabled, as that blocks the user but not the program.
void TFrmSelvaQuery::SetExactStart(bool on) {
    CheckExactStart->setChecked(on);
}

void TFrmSelvaQuery::RBtnSelvaClick() {
    BtnSetting->setEnabled(RBtnRecode->isChecked());
}

// An unconfirmed folder leaves the dialog open.
void TFrmSelvaQuery::BtnOkClick() {
    if (ConfirmFolder())
        accept();
}
