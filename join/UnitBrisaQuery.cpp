/*
 * Builds the options dialog for a join and turns the user's answers into an output name, a folder
 * and encoding choices. RunJoinQuery prepares the fields through InitProfile, runs the dialog and
 * reads the answers once it was accepted; BtnOkClick checks folder and name before it accepts. The
 * profile and the shared rows come from TEncodeQuery, whose settings button reads the LastWidth,
 * LastHeight and LastFrameRate stored here.
 */
#include "join/UnitBrisaQuery.h"

#include "join/JoinOptions.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "widgets/ButtonEdit.h"
#include "widgets/FileNameBytes.h"
#include "widgets/Seams.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kClientWidth = 364;
constexpr int kClientHeight = 257;
constexpr int kLabelRight = 110;

} // namespace

TFrmBrisaQuery::TFrmBrisaQuery(QWidget* parent)
    : TEncodeQuery(parent, "FrmBrisaQuery", QStringLiteral("Join"), {kClientWidth, kClientHeight}) {
    // The controls must exist before FormCreate, because the language step finds them by
    // objectName.
    CreateControls();
    FormCreate();
    FinishCreation();
}

void TFrmBrisaQuery::CreateControls() {
    AddRowLabel("LabelName", QStringLiteral("File name"), kLabelRight, 14);
    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setGeometry(116, 14, 179, 21);
    AddRowLabel("LabelFolder", QStringLiteral("Output folder"), kLabelRight, 43);
    CreateFolderRow({116, 43, 179, 21}, {295, 42});
    AddSeparator("SeparatorFolder", 75);

    CreateProfileRows(84, 28, "LabelVideoInfo", "LabelAudioInfo", 171);
    AddSeparator("SeparatorButtons", 211);

    CreateOkCancel(177, 221);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmBrisaQuery::BtnOkClick);
}

void TFrmBrisaQuery::FormCreate() {
    WasSetUp = false;
    ApplyWindowLanguage(this, QStringList());
}

bool TFrmBrisaQuery::RunJoinQuery(int width, int height, int frameRate, QString& name, QString& folder,
                                  TEncodeChoices& choices) {
    // Comes first because the free-name lookup below reads Profile.Format, which the first setup
    // fills in.
    InitProfile(folder, name, width, height, frameRate);
    // A name an earlier join has taken meanwhile gives way to the next free one.
    EditName->setText(
        FreeJoinName(EditName->text().trimmed(), name, EditPath->text(), FormatExtension(Profile.Format)));
    if (RunModal(*this) != QDialog::Accepted)
        return false;
    folder = EditPath->text().trimmed();
    name = EditName->text().trimmed() + FormatExtension(Profile.Format);
    choices = EncodeChoicesOf(Profile, width, height);
    return true;
}

void TFrmBrisaQuery::InitProfile(const QString& folder, const QString& name, int width, int height,
                                 int frameRate) {
    // The same first video again: everything stays as the user left it, cancelled edits included.
    if (WasSetUp && width == LastWidth && height == LastHeight && frameRate == LastFrameRate)
        return;
    if (!WasSetUp) {
        if (!folder.isEmpty())
            EditPath->setText(folder);
        if (!name.isEmpty())
            EditName->setText(name);
    }
    // WasSetUp must still hold its old value here, so it is set only afterwards. After a 1920x1080
    // video, a 1280x720 one keeps the format, codecs and audio values but gets a new frame rate,
    // video bit rate and size.
    SetUpProfile(!WasSetUp, width, height, frameRate);

    WasSetUp = true;
    LastWidth = width;
    LastHeight = height;
    LastFrameRate = frameRate;
}

void TFrmBrisaQuery::BtnOkClick() {
    if (!ConfirmFolder())
        return;
    const QString name = EditName->text().trimmed();
    EditName->setText(name);
    if (name.isEmpty()) {
        ShowMessage(Msg(MS_NameNull), Msg(MS_Info), TMsgIcon::Information);
        return;
    }
    // ConfirmFolder has left the folder ending in "/", so the parts join directly. An empty name
    // was turned away above, as it would leave a bare extension.
    const QString path = EditPath->text() + name + FormatExtension(Profile.Format);
    if (FileNameExists(path)) {
        ShowMessage(
            ReplacePlaceholder(Msg(MS_FileExists), QStringLiteral("1%"), path + QStringLiteral("\n\r")),
            Msg(MS_Info), TMsgIcon::Information);
        return;
    }
    accept();
}
