/*
 * Supplies what the encoding options dialogs share: the folder row, the read-only profile lines,
 * the OK and Cancel buttons and the profile behind them. A derived dialog calls the Create and Add
 * helpers from its constructor and ends with FinishCreation; before showing itself it calls
 * SetUpProfile. Profile is the shared state: SetUpProfile and the settings button change it, and
 * ShowProfile then copies its summary into the lines. The OK button is left unconnected here, so
 * the derived dialog connects it and calls ConfirmFolder for the folder check.
 */
#include "media/EncodeQuery.h"

#include "lang/MessageTable.h"
#include "media/DesktopOpen.h"
#include "media/UnitMyEncode.h"
#include "media/WritableFrameRate.h"
#include "widgets/ButtonEdit.h"
#include "widgets/FitFont.h"
#include "widgets/Seams.h"
#include "widgets/Separator.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int kRowHeight = 21;
constexpr int kButtonHeight = 25;

const QColor kFrame(0x32, 0x98, 0xCC);

// The last rule names the three profile lines by objectName and gives them the normal edit
// colours, because they are disabled and would otherwise look greyed out. Renaming one of them in
// CreateProfileRows means changing it here too.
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

} // namespace

bool IsExistingFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

TEncodeQuery::TEncodeQuery(QWidget* parent, const char* objectName, const QString& caption, QSize client)
    : QDialog(parent) {
    setObjectName(QLatin1String(objectName));
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(client);
}

TEncodeQuery::~TEncodeQuery() {
    // FormDestroy: the encoding settings dialog lives as long as the options dialog.
    ReleaseEncodeDialog();
}

QLabel* TEncodeQuery::AddLabel(const char* name, const QString& text, const QRect& place,
                               Qt::Alignment alignment) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setAlignment(alignment);
    return label;
}

QLabel* TEncodeQuery::AddRowLabel(const char* name, const QString& text, int labelRight, int top) {
    return AddLabel(name, text, QRect(0, top, labelRight, kRowHeight), Qt::AlignRight | Qt::AlignVCenter);
}

void TEncodeQuery::AddSeparator(const char* name, int top) {
    auto* line = new TSeparator(this);
    line->setObjectName(QLatin1String(name));
    // width() is already the final client width, because the constructor fixes the size before a
    // derived class adds controls.
    line->setGeometry(0, top, width(), 1);
    line->SetColor(kFrame);
}

void TEncodeQuery::CreateFolderRow(QRect edit, QPoint openButton) {
    EditPath = new TButtonEdit(this);
    EditPath->setObjectName(QStringLiteral("EditPath"));
    EditPath->setGeometry(edit);
    connect(EditPath, &TButtonEdit::ButtonClicked, this, &TEncodeQuery::EditPathButtonClick);
    BtnOpen = new QPushButton(QStringLiteral("Open"), this);
    BtnOpen->setObjectName(QStringLiteral("BtnOpen"));
    BtnOpen->setGeometry(openButton.x(), openButton.y(), 54, 23);
    // Push buttons in a QDialog are auto-default and would take the Enter key while focused;
    // switching that off here, on the settings button and on Cancel leaves Enter to OK.
    BtnOpen->setAutoDefault(false);
    connect(BtnOpen, &QPushButton::clicked, this, &TEncodeQuery::BtnOpenClick);
}

QLineEdit* TEncodeQuery::AddInfoLine(const char* name, int top) {
    auto* line = new QLineEdit(this);
    line->setObjectName(QLatin1String(name));
    line->setGeometry(116, top, 233, kRowHeight);
    line->setEnabled(false); // display only
    return line;
}

// Places three rows at top, top + pitch and top + 2 * pitch: 84 and 28 give 84, 112 and 140. The
// label names are parameters because language files address the labels by them; the line names are
// fixed.
void TEncodeQuery::CreateProfileRows(int top, int pitch, const char* videoLabel, const char* audioLabel,
                                     int settingTop) {
    AddRowLabel("LabelFormat", QStringLiteral("File format"), 110, top);
    EditFormat = AddInfoLine("EditFormat", top);
    AddRowLabel(videoLabel, QStringLiteral("Video info"), 110, top + pitch);
    EditVideo = AddInfoLine("EditVideo", top + pitch);
    AddRowLabel(audioLabel, QStringLiteral("Audio info"), 110, top + 2 * pitch);
    EditAudio = AddInfoLine("EditAudio", top + 2 * pitch);
    BtnSetting = new QPushButton(QStringLiteral("Encoding settings"), this);
    BtnSetting->setObjectName(QStringLiteral("BtnSetting"));
    BtnSetting->setGeometry(184, settingTop, 165, kButtonHeight);
    BtnSetting->setAutoDefault(false);
    connect(BtnSetting, &QPushButton::clicked, this, &TEncodeQuery::BtnSettingClick);
}

// Cancel always sits at 266 and only OK moves: okLeft 177 plus the width 83 ends at 260, which
// leaves a gap of 6 pixels.
void TEncodeQuery::CreateOkCancel(int okLeft, int top) {
    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setGeometry(okLeft, top, 83, kButtonHeight);
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setGeometry(266, top, 83, kButtonHeight);
    BtnCancel->setAutoDefault(false);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TEncodeQuery::FinishCreation() {
    setStyleSheet(QString::fromLatin1(kStyle));
}

// With first set, fills in the whole profile; otherwise the format, codecs and audio values stay
// and only what depends on the video is replaced, including a frame rate, bit rate or size the
// user had chosen.
void TEncodeQuery::SetUpProfile(bool first, int width, int height, int frameRate) {
    if (first) {
        // The format is set before the rest, since the extension and both codecs are derived from
        // it.
        Profile.Format = kMp4;
        Profile.Extension = FormatExtension(Profile.Format);
        Profile.VideoCodec = ResolveVideoCodec(Profile.Format, QString());
        Profile.AudioCodec = ResolveAudioCodec(Profile.Format, QString());
        Profile.AudioBitRate = AutoAudioBitRate();
        Profile.SampleRate = AutoSampleRate();
        Profile.Channels = QStringLiteral("2");
    }
    // Needs VideoCodec, so it follows the block above. The bit rate below is worked out from the
    // video's own rate, not from the adjusted one.
    Profile.FrameRate = WritableFrameRate(Profile.VideoCodec, QString::number(frameRate));
    Profile.VideoBitRate = AutoVideoBitRate(width, height, frameRate, Profile.VideoCodec);
    Profile.FrameSize = FrameSizeText(width, height);
    ShowProfile();
}

void TEncodeQuery::ShowProfile() {
    const TProfileSummary summary = ProfileSummary(Profile);
    EditFormat->setText(summary.FormatLine);
    EditVideo->setText(summary.VideoLine);
    EditAudio->setText(summary.AudioLine);
    // A line the user only reads cannot be scrolled: a long one takes a smaller size instead.
    for (QLineEdit* line : {EditFormat, EditVideo, EditAudio}) {
        FitFontToRoom(line, {line->text()}, TextRoom(*line));
        // Setting the text leaves the cursor at its end; moving it to 0 shows the start of a line
        // that is still too long.
        line->setCursorPosition(0);
    }
}

void TEncodeQuery::BtnSettingClick() {
    if (!EditEncodeProfile(LastWidth, LastHeight, LastFrameRate, Profile))
        return;
    // Channels "0" would drop the channel option from the transcoder's arguments, so it is turned
    // back into the stereo default.
    if (Profile.Channels == QLatin1String("0"))
        Profile.Channels = QStringLiteral("2");
    // The codec may have changed in the settings dialog, so the frame rate is adjusted to it again
    // before it is shown.
    Profile.FrameRate = WritableFrameRate(Profile.VideoCodec, Profile.FrameRate);
    ShowProfile();
}

void TEncodeQuery::EditPathButtonClick() {
    QString folder = EditPath->text();
    BrowseForFolder(QString(), QString(), folder);
    // Whatever the browser hands back, only an existing folder replaces the text in the field.
    if (IsExistingFolder(folder))
        EditPath->setText(folder);
}

void TEncodeQuery::BtnOpenClick() {
    const QString folder = EditPath->text().trimmed();
    if (IsExistingFolder(folder))
        OpenWithDesktopOrSay(folder);
    else
        ShowMessage(Msg(MS_PathNotExist), Msg(MS_Info), TMsgIcon::Information);
}

// Leaves the field ready for a file name to be appended: " /home/out " becomes "/home/out/", and a
// path already ending in "/" gains no second one. On failure the user is told and the field keeps
// the trimmed text.
bool TEncodeQuery::ConfirmFolder() {
    QString folder = EditPath->text().trimmed();
    EditPath->setText(folder);
    if (!IsExistingFolder(folder)) {
        ShowMessage(Msg(MS_PathNotExist), Msg(MS_Info), TMsgIcon::Information);
        return false;
    }
    if (!folder.endsWith(u'/'))
        folder += u'/';
    EditPath->setText(folder);
    return true;
}

void TEncodeQuery::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres the dialog again at each show, so a kept dialog does not return to where it was
    // dragged. On a free area of 1920x1040 at the origin, a 364x257 dialog goes to (959 - 181, 519
    // - 128) = (778, 391).
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());
}
