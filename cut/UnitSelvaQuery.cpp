#include "cut/UnitSelvaQuery.h"

#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "media/DesktopOpen.h"
#include "media/UnitMyEncode.h"
#include "widgets/ButtonEdit.h"
#include "widgets/FitFont.h"
#include "widgets/Seams.h"
#include "widgets/Separator.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace {

constexpr int kClientWidth = 364;
constexpr int kClientHeight = 332;
constexpr int kRowHeight = 21;
constexpr int kButtonHeight = 25;

const QColor kFrame(0x32, 0x98, 0xCC);

const char* kStyle = R"(
QDialog { background: #DBE4ED; }
QLabel, QRadioButton { color: #2877A2; }
QLabel:disabled, QRadioButton:disabled { color: #A3B6C5; }
QLineEdit {
    border: 1px solid #3298CC; background: white; color: #2877A2; padding: 0 3px;
    selection-background-color: #3298CC; selection-color: white;
}
QLineEdit:hover, QLineEdit:focus { border-color: #1B6FA0; }
QLineEdit#EditFormat:disabled, QLineEdit#EditVideo:disabled, QLineEdit#EditAudio:disabled {
    background: white; color: #2877A2; border-color: #3298CC;
}
)";

const QString kMp4 = QStringLiteral("MP4 - MP4 Video");
const QString kRealMedia = QStringLiteral("rm"); // stream copy into it is not offered

bool IsExistingFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString FrameSizeText(int width, int height) {
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

} // namespace

TFrmSelvaQuery::TFrmSelvaQuery(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmSelvaQuery"));
    setWindowTitle(QStringLiteral("Cut"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientWidth, kClientHeight);
    CreateControls();
    FormCreate();
    // Last: polishing by a style sheet fixes each control's font, so the language's font must
    // be on the window by then (a later window font would not reach the controls).
    setStyleSheet(QString::fromLatin1(kStyle));
}

TFrmSelvaQuery::~TFrmSelvaQuery() {
    // FormDestroy: the encoding settings dialog lives as long as the options dialog.
    ReleaseEncodeDialog();
}

void TFrmSelvaQuery::CreateControls() {
    AddLabel("LabelFolder", QStringLiteral("Output folder"), QRect(0, 13, 86, kRowHeight),
             Qt::AlignRight | Qt::AlignVCenter);
    EditPath = new TButtonEdit(this);
    EditPath->setObjectName(QStringLiteral("EditPath"));
    EditPath->setGeometry(90, 13, 205, kRowHeight);
    connect(EditPath, &TButtonEdit::ButtonClicked, this, &TFrmSelvaQuery::EditPathButtonClick);
    BtnOpen = new QPushButton(QStringLiteral("Open"), this);
    BtnOpen->setObjectName(QStringLiteral("BtnOpen"));
    BtnOpen->setGeometry(295, 12, 54, 23);
    BtnOpen->setAutoDefault(false);
    connect(BtnOpen, &QPushButton::clicked, this, &TFrmSelvaQuery::BtnOpenClick);
    AddSeparator("SeparatorFolder", 44);

    RBtnSelva = new QRadioButton(QStringLiteral("Fast cut"), this);
    RBtnSelva->setObjectName(QStringLiteral("RBtnSelva"));
    RBtnSelva->move(32, 52);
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

    AddLabel("LabelFormat", QStringLiteral("File format"), QRect(0, 173, 110, kRowHeight),
             Qt::AlignRight | Qt::AlignVCenter);
    EditFormat = AddInfoLine("EditFormat", 173);
    AddLabel("LabelVideo", QStringLiteral("Video info"), QRect(0, 199, 110, kRowHeight),
             Qt::AlignRight | Qt::AlignVCenter);
    EditVideo = AddInfoLine("EditVideo", 199);
    AddLabel("LabelAudio", QStringLiteral("Audio info"), QRect(0, 225, 110, kRowHeight),
             Qt::AlignRight | Qt::AlignVCenter);
    EditAudio = AddInfoLine("EditAudio", 225);
    BtnSetting = new QPushButton(QStringLiteral("Encoding settings"), this);
    BtnSetting->setObjectName(QStringLiteral("BtnSetting"));
    BtnSetting->setGeometry(184, 255, 165, kButtonHeight);
    BtnSetting->setAutoDefault(false);
    BtnSetting->setEnabled(false);
    connect(BtnSetting, &QPushButton::clicked, this, &TFrmSelvaQuery::BtnSettingClick);
    AddSeparator("SeparatorButtons", 288);

    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setGeometry(175, 298, 83, kButtonHeight);
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmSelvaQuery::BtnOkClick);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setGeometry(266, 298, 83, kButtonHeight);
    BtnCancel->setAutoDefault(false);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QLabel* TFrmSelvaQuery::AddLabel(const char* name, const QString& text, const QRect& place,
                                 Qt::Alignment alignment) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setAlignment(alignment);
    return label;
}

QLineEdit* TFrmSelvaQuery::AddInfoLine(const char* name, int top) {
    auto* line = new QLineEdit(this);
    line->setObjectName(QLatin1String(name));
    line->setGeometry(116, top, 233, kRowHeight);
    line->setEnabled(false); // display only
    return line;
}

void TFrmSelvaQuery::AddSeparator(const char* name, int top) {
    auto* line = new TSeparator(this);
    line->setObjectName(QLatin1String(name));
    line->setGeometry(0, top, kClientWidth, 1);
    line->SetColor(kFrame);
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
    if (RunModal(*this) != QDialog::Accepted)
        return false;
    choices = Choices(width, height);
    folder = choices.Folder;
    return true;
}

TCutChoices TFrmSelvaQuery::Choices(int width, int height) const {
    TCutChoices choices;
    choices.Folder = EditPath->text();
    choices.StreamCopy = RBtnSelva->isChecked();
    choices.Extension = Profile.Extension;
    choices.VideoEncoder = CodecEncoderPart(Profile.VideoCodec);
    choices.VideoBitRate = Profile.VideoBitRate;
    choices.FrameRate = Profile.FrameRate;
    // The source's own size needs no scaling option.
    if (Profile.FrameSize != FrameSizeText(width, height))
        choices.FrameSize = Profile.FrameSize;
    choices.AudioEncoder = CodecEncoderPart(Profile.AudioCodec);
    choices.AudioBitRate = Profile.AudioBitRate;
    choices.SampleRate = Profile.SampleRate;
    choices.Channels = Profile.Channels;
    return choices;
}

void TFrmSelvaQuery::InitProfile(const QString& formatName, const QString& folder, int width, int height,
                                 int frameRate) {
    // The same source again: everything stays as the user left it, cancelled edits included.
    if (WasSetUp && formatName == LastFormatName && width == LastWidth && height == LastHeight &&
        frameRate == LastFrameRate)
        return;

    const bool fastCutAllowed = formatName != kRealMedia;
    RBtnSelva->setEnabled(fastCutAllowed);
    LabelFast->setEnabled(fastCutAllowed);
    (fastCutAllowed ? RBtnSelva : RBtnRecode)->setChecked(true);
    RBtnSelvaClick();

    if (!WasSetUp) {
        if (!folder.isEmpty())
            EditPath->setText(folder);
        Profile.Format = kMp4;
        Profile.Extension = FormatExtension(Profile.Format);
        Profile.VideoCodec = ResolveVideoCodec(Profile.Format, QString());
        Profile.AudioCodec = ResolveAudioCodec(Profile.Format, QString());
        Profile.AudioBitRate = AutoAudioBitRate();
        Profile.SampleRate = AutoSampleRate();
        Profile.Channels = QStringLiteral("2");
    }
    Profile.FrameRate = QString::number(frameRate);
    Profile.VideoBitRate = AutoVideoBitRate(width, height, frameRate, Profile.VideoCodec);
    Profile.FrameSize = FrameSizeText(width, height);
    ShowProfile();

    WasSetUp = true;
    LastFormatName = formatName;
    LastWidth = width;
    LastHeight = height;
    LastFrameRate = frameRate;
}

void TFrmSelvaQuery::ShowProfile() {
    const TProfileSummary summary = ProfileSummary(Profile);
    EditFormat->setText(summary.FormatLine);
    EditVideo->setText(summary.VideoLine);
    EditAudio->setText(summary.AudioLine);
    // A line the user only reads cannot be scrolled: a long one takes a smaller size instead.
    for (QLineEdit* line : {EditFormat, EditVideo, EditAudio}) {
        FitFontToRoom(line, {line->text()}, TextRoom(*line));
        line->setCursorPosition(0);
    }
}

void TFrmSelvaQuery::RBtnSelvaClick() {
    BtnSetting->setEnabled(RBtnRecode->isChecked());
}

void TFrmSelvaQuery::BtnSettingClick() {
    if (!EditEncodeProfile(LastWidth, LastHeight, LastFrameRate, Profile))
        return;
    if (Profile.Channels == QLatin1String("0"))
        Profile.Channels = QStringLiteral("2");
    ShowProfile();
}

void TFrmSelvaQuery::EditPathButtonClick() {
    QString folder = EditPath->text();
    BrowseForFolder(QString(), QString(), folder);
    if (IsExistingFolder(folder))
        EditPath->setText(folder);
}

void TFrmSelvaQuery::BtnOpenClick() {
    const QString folder = EditPath->text().trimmed();
    if (IsExistingFolder(folder))
        OpenWithDesktopOrSay(folder);
    else
        ShowMessage(Msg(MS_PathNotExist), Msg(MS_Info), TMsgIcon::Information);
}

void TFrmSelvaQuery::BtnOkClick() {
    QString folder = EditPath->text().trimmed();
    EditPath->setText(folder);
    if (!IsExistingFolder(folder)) {
        ShowMessage(Msg(MS_PathNotExist), Msg(MS_Info), TMsgIcon::Information);
        return;
    }
    if (!folder.endsWith(u'/'))
        folder += u'/';
    EditPath->setText(folder);
    accept();
}

void TFrmSelvaQuery::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());
}
