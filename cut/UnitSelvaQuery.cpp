/*
 * Builds the cut options dialog and turns its state into a TCutChoices. RunCutQuery is the way in:
 * InitProfile adapts the controls to the source, the modal loop runs, and only an accepted dialog
 * is read out through Choices. The object outlives each run, so the last source's format, size and
 * frame rate are remembered and compared to decide whether the user's earlier settings still
 * apply. The two radio buttons decide both the kind of cut and whether the encoding settings
 * button can be used.
 */
#include "cut/UnitSelvaQuery.h"

#include "lang/Language.h"
#include "widgets/ButtonEdit.h"
#include "widgets/Seams.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kClientWidth = 364;
constexpr int kClientHeight = 332;

const QString kRealMedia = QStringLiteral("rm"); // stream copy into it is not offered

} // namespace

TFrmSelvaQuery::TFrmSelvaQuery(QWidget* parent)
    : TEncodeQuery(parent, "FrmSelvaQuery", QStringLiteral("Cut"), {kClientWidth, kClientHeight}) {
    // The controls must exist first: FormCreate translates them and resizes both radio buttons,
    // whose pointers are unset until then.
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
    // Checked before the signals are connected, so RBtnSelvaClick does not run for it; BtnSetting
    // is disabled by hand further down to match.
    RBtnSelva->setChecked(true);
    LabelFast = AddLabel("LabelFast",
                         QStringLiteral("It's fast but the video header may be a few seconds longer. The "
                                        "file format is the same as the original video."),
                         QRect(48, 72, 299, 42));
    LabelFast->setWordWrap(true);
    RBtnRecode = new QRadioButton(QStringLiteral("Recode the video"), this);
    RBtnRecode->setObjectName(QStringLiteral("RBtnRecode"));
    RBtnRecode->move(32, 116);
    QLabel* labelRecode = AddLabel(
        "LabelRecode", QStringLiteral("Slow but precise. Different output video formats can be selected."),
        QRect(48, 136, 299, 35));
    labelRecode->setWordWrap(true);
    connect(RBtnSelva, &QRadioButton::toggled, this, &TFrmSelvaQuery::RBtnSelvaClick);
    connect(RBtnRecode, &QRadioButton::toggled, this, &TFrmSelvaQuery::RBtnSelvaClick);

    CreateProfileRows(173, 26, "LabelVideo", "LabelAudio", 255);
    BtnSetting->setEnabled(false);
    AddSeparator("SeparatorButtons", 288);

    CreateOkCancel(175, 298);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmSelvaQuery::BtnOkClick);
}

void TFrmSelvaQuery::FormCreate() {
    WasSetUp = false;
    ApplyWindowLanguage(this, QStringList());
    // The radio buttons fit their text, in the language's words and font.
    RBtnSelva->adjustSize();
    RBtnRecode->adjustSize();
}

bool TFrmSelvaQuery::RunCutQuery(const QString& formatName, int width, int height, int frameRate,
                                 QString& folder, TCutChoices& choices) {
    InitProfile(formatName, folder, width, height, frameRate);
    // On cancel both reference arguments are left untouched, while the controls keep the user's
    // edits for the next run.
    if (RunModal(*this) != QDialog::Accepted)
        return false;
    choices = Choices(width, height);
    folder = choices.Folder;
    return true;
}

TCutChoices TFrmSelvaQuery::Choices(int width, int height) const {
    TCutChoices choices;
    // Assigns only the base part of the result; the three members that TCutChoices adds are filled
    // in below.
    static_cast<TEncodeChoices&>(choices) = EncodeChoicesOf(Profile, width, height);
    choices.Folder = EditPath->text();
    choices.StreamCopy = RBtnSelva->isChecked();
    choices.Extension = Profile.Extension;
    return choices;
}

void TFrmSelvaQuery::InitProfile(const QString& formatName, const QString& folder, int width, int height,
                                 int frameRate) {
    // The same source again: everything stays as the user left it, cancelled edits included.
    if (WasSetUp && formatName == LastFormatName && width == LastWidth && height == LastHeight &&
        frameRate == LastFrameRate)
        return;

    const bool fastCutAllowed = FastCutAllowed(formatName);
    RBtnSelva->setEnabled(fastCutAllowed);
    LabelFast->setEnabled(fastCutAllowed);
    (fastCutAllowed ? RBtnSelva : RBtnRecode)->setChecked(true);
    // Called directly because setChecked emits no toggled signal when the button was already
    // checked. For "rm", RBtnRecode ends up checked and BtnSetting enabled.
    RBtnSelvaClick();

    if (!WasSetUp && !folder.isEmpty())
        EditPath->setText(folder);
    // WasSetUp must still hold its old value here and in the folder test above, since both treat
    // the first source differently. Later sources leave the folder the user chose alone.
    SetUpProfile(!WasSetUp, width, height, frameRate);

    WasSetUp = true;
    LastFormatName = formatName;
    LastWidth = width;
    LastHeight = height;
    LastFrameRate = frameRate;
}

bool TFrmSelvaQuery::FastCutAllowed(const QString& formatName) {
    // An exact, case-sensitive comparison: "rm" gives false, any other name, even an empty one,
    // gives true.
    return formatName != kRealMedia;
}

bool TFrmSelvaQuery::FastCutChecked() const {
    return RBtnSelva->isChecked();
}

void TFrmSelvaQuery::RBtnSelvaClick() {
    BtnSetting->setEnabled(RBtnRecode->isChecked());
}

void TFrmSelvaQuery::BtnOkClick() {
    // A folder that is not confirmed leaves the dialog open.
    if (ConfirmFolder())
        accept();
}
