/*
 * Presents one modal dialog that turns a profile's texts into list selections and, on OK, builds a
 * fresh profile from what is selected. EditEncodeProfile creates the shared instance, fills its
 * lists once and then calls EditProfile, so the entries exist before a selection is made. A format
 * choice rebuilds the codec lists from the catalogue, and a frame size choice decides whether the
 * width and height fields accept typing. The typed size is kept in customWidth_ and customHeight_,
 * which outlast a closed dialog until the source size changes or the instance is deleted.
 * ProfileSummary works from a profile alone.
 */
#include "media/UnitMyEncode.h"

#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "widgets/FlatComboBox.h"
#include "widgets/NumberEdit.h"
#include "widgets/Seams.h"
#include "widgets/Separator.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int kClientWidth = 334;
constexpr int kClientHeight = 372;
constexpr int kListLeft = 125;
constexpr int kListWidth = 157;
constexpr int kRowHeight = 21;
// The lists end at 125 + 157 = 282, which leaves a gap of 6 pixels before the units; a change to
// the list position or width has to be carried over here.
constexpr int kUnitLeft = 288;

const QColor kFrame(0x32, 0x98, 0xCC);

// The channel entries in the current language; index 0 is one channel.
QStringList ChannelNames() {
    // The order is tied to the stored channel number: with Auto put in front, Mono is list index 1
    // and Stereo 2, and ProfileSummary reads entry channels - 1. Reordering would change what
    // existing profiles mean.
    return {Msg(MS_Mono), Msg(MS_Stereo)};
}

// Null while no dialog exists. The dialog has no parent to delete it, so ReleaseEncodeDialog does.
TFrmMyEncode* encodeDialog = nullptr;

// The # selectors match object names given in CreateControls, so renaming a heading there silently
// drops its rule. The headings need their opaque background to cover the separator behind them.
const char* kStyle = R"(
QDialog { background: #DBE4ED; }
QLabel { color: #2877A2; }
QLabel#LabelVideo, QLabel#LabelAudio { background: #DBE4ED; }
QComboBox, QComboBox QAbstractItemView { color: #2877A2; }
QLineEdit {
    border: 1px solid #3298CC; background: white; color: #2877A2; padding: 0 3px;
    selection-background-color: #3298CC; selection-color: white;
}
QLineEdit:hover, QLineEdit:focus { border-color: #1B6FA0; }
QLineEdit:disabled { background: #EEF2F6; color: #7D9BB0; border-color: #A9C8DB; }
)";

// The entry whose text equals text, letter case ignored; the first entry when there is none.
void SelectByText(QComboBox* list, const QString& text) {
    const int index = list->findText(text, Qt::MatchFixedString);
    list->setCurrentIndex(index >= 0 ? index : 0);
}

// "Auto" then values, keeping the entry that was selected when the new list still has it.
void RebuildList(QComboBox* list, const QStringList& values) {
    // The text must be read before clear() empties the list. With XviD selected, going from MP4 to
    // MKV keeps XviD, while going to FLV, which does not offer it, falls back to Auto.
    const QString previous = list->currentText();
    list->clear();
    list->addItem(Msg(MS_Auto));
    list->addItems(values);
    SelectByText(list, previous);
}

// Turns "MP4 - MP4 Video" into "mp4". An unknown name gives an empty key, for which the catalogue
// offers no codecs, leaving Auto alone in both codec lists.
QString FormatKey(const QString& displayName) {
    for (const TOutputFormat& format : OutputFormats())
        if (format.DisplayName == displayName)
            return format.Key;
    return {};
}

// Index -1, meaning nothing is selected, counts as automatic too. In the frame size list the first
// entry is Custom, so there a true result means the custom size.
bool IsAutomatic(const QComboBox* list) {
    return list->currentIndex() <= 0;
}

} // namespace

TFrmMyEncode::TFrmMyEncode(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmMyEncode"));
    setWindowTitle(QStringLiteral("Encoding settings"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientWidth, kClientHeight);
    // The controls must exist before FormCreate, which translates them and then resizes the labels
    // collected in autoSizeLabels_.
    CreateControls();
    FormCreate();
    // Last: polishing by a style sheet fixes each control's font, so the language's font must
    // be on the window by then (a later window font would not reach the controls).
    setStyleSheet(QString::fromLatin1(kStyle));
}

void TFrmMyEncode::CreateControls() {
    LabelVideo = AddHeading("LabelVideo", QStringLiteral("Video"), 22, 14, 21);

    AddListLabel("LabelFormat", QStringLiteral("Format"), 33);
    ComboBoxFormat = AddList("ComboBoxFormat", 33, 30);
    // activated is emitted for a user's choice only, not for setCurrentIndex(), so code that
    // selects a format or a frame size has to call the matching handler itself.
    connect(ComboBoxFormat, &QComboBox::activated, this, &TFrmMyEncode::ComboBoxFormatChange);
    AddListLabel("LabelEncoder", QStringLiteral("Video codec"), 59);
    ComboBoxEncoder = AddList("ComboBoxEncoder", 59);
    AddListLabel("LabelVBitR", QStringLiteral("Bitrate"), 85);
    ComboBoxVideoBitRate = AddList("ComboBoxVideoBitRate", 85);
    AddLabel("LabelKbps1", QStringLiteral("Kbps"), kUnitLeft, 89);
    AddListLabel("LabelFramRate", QStringLiteral("Frame rate"), 111);
    ComboBoxFrameRate = AddList("ComboBoxFrameRate", 111);
    AddListLabel("LabelFrameSize", QStringLiteral("Frame size"), 137);
    ComboBoxFrameSize = AddList("ComboBoxFrameSize", 137);
    connect(ComboBoxFrameSize, &QComboBox::activated, this, &TFrmMyEncode::ComboBoxFrameSizeChange);

    EditW = new TNumberEdit(this);
    EditW->setObjectName(QStringLiteral("EditW"));
    EditW->setGeometry(kListLeft, 164, 65, kRowHeight);
    EditW->SetMinimum(320);
    EditW->SetMaximum(1028);
    EditW->SetDisplayFormat(QStringLiteral("0"));
    EditW->setEnabled(false);
    connect(EditW, &TNumberEdit::ValueChanged, this, &TFrmMyEncode::EditWChange);
    AddLabel("Labelx", QStringLiteral("X"), 201, 168);
    EditH = new TNumberEdit(this);
    EditH->setObjectName(QStringLiteral("EditH"));
    EditH->setGeometry(217, 164, 65, kRowHeight);
    EditH->SetMinimum(240);
    EditH->SetMaximum(720);
    EditH->SetDisplayFormat(QStringLiteral(",0;(,0)"));
    EditH->setEnabled(false);
    connect(EditH, &TNumberEdit::ValueChanged, this, &TFrmMyEncode::EditHChange);

    LabelAudio = AddHeading("LabelAudio", QStringLiteral("Audio"), 22, 190, 197);
    AddListLabel("LabelAEncoder", QStringLiteral("Audio codec"), 211);
    ComboBoxAudioEncoder = AddList("ComboBoxAudioEncoder", 211);
    AddListLabel("LabelABitR", QStringLiteral("Bitrate"), 237);
    ComboBoxAudioBitRate = AddList("ComboBoxAudioBitRate", 237);
    AddLabel("Label1", QStringLiteral("Kbps"), kUnitLeft, 241);
    AddListLabel("LabelAudioSR", QStringLiteral("Sample rate"), 263);
    ComboBoxAudioSR = AddList("ComboBoxAudioSR", 263);
    AddLabel("LabelHz", QStringLiteral("Hz"), kUnitLeft, 267);
    AddListLabel("LabelAudioChannel", QStringLiteral("Channel"), 289);
    ComboBoxAudioChannel = AddList("ComboBoxAudioChannel", 289);

    auto* line = new TSeparator(this);
    line->setObjectName(QStringLiteral("SeparatorButtons"));
    line->setGeometry(0, 324, kClientWidth, 1);
    line->SetColor(kFrame);

    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setGeometry(141, 337, 83, 25);
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setGeometry(232, 337, 83, 25);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Only positions the label; its size is settled in FormCreate, once the translated text and font
// are known.
QLabel* TFrmMyEncode::AddLabel(const char* name, const QString& text, int left, int top) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->move(left, top);
    autoSizeLabels_ << label;
    return label;
}

// Unlike AddLabel, this uses a fixed box from x 4 to 119 and right-aligns the text, so the label
// stays 6 pixels short of its list in every language.
QLabel* TFrmMyEncode::AddListLabel(const char* name, const QString& text, int listTop) {
    constexpr int gap = 6;
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(4, listTop, kListLeft - gap - 4, kRowHeight);
    return label;
}

QLabel* TFrmMyEncode::AddHeading(const char* name, const QString& text, int left, int top, int separatorTop) {
    // The line starts under the heading; the heading's own background hides that part.
    auto* line = new TSeparator(this);
    line->setObjectName(QLatin1String(name) + QStringLiteral("Separator"));
    line->setGeometry(27, separatorTop - 1, 312, 3);
    line->SetColor(kFrame);
    line->SetGradient(true);
    // Created after the separator because later siblings are stacked on top; in the other order
    // the line would run through the text.
    QLabel* heading = AddLabel(name, text, left, top);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPixelSize(12);
    heading->setFont(bold);
    heading->setContentsMargins(0, 0, 5, 0);
    return heading;
}

QComboBox* TFrmMyEncode::AddList(const char* name, int top, int visibleRows) {
    auto* list = new TFlatComboBox(this);
    list->setObjectName(QLatin1String(name));
    list->setGeometry(kListLeft, top, kListWidth, kRowHeight);
    list->setMaxVisibleItems(visibleRows);
    return list;
}

void TFrmMyEncode::FormCreate() {
    customWidth_ = 0;
    customHeight_ = 0;
    ApplyWindowLanguage(this, {QStringLiteral("LabelAudio"), QStringLiteral("LabelVideo")});
    // Labels beside the lists fit their text, in the language's words and font.
    for (QLabel* label : autoSizeLabels_)
        label->adjustSize();
}

// Run once per instance, so the translated entries keep the language of that moment until the
// dialog is released and created again. The format has to be selected before the final call, which
// reads it to fill the lists that are still empty.
void TFrmMyEncode::FillLists(const QString& formatName) {
    ComboBoxVideoBitRate->clear();
    ComboBoxVideoBitRate->addItem(Msg(MS_Auto));
    ComboBoxVideoBitRate->addItems(VideoBitRates());
    ComboBoxAudioSR->clear();
    ComboBoxAudioSR->addItem(Msg(MS_Auto));
    ComboBoxAudioSR->addItems(SampleRates());
    ComboBoxFrameSize->clear();
    ComboBoxFrameSize->addItem(Msg(MS_Custom));
    ComboBoxFrameSize->addItems(FrameSizes());
    ComboBoxAudioChannel->clear();
    ComboBoxAudioChannel->addItem(Msg(MS_Auto));
    ComboBoxAudioChannel->addItems(ChannelNames());
    ComboBoxFormat->clear();
    for (const TOutputFormat& format : OutputFormats())
        ComboBoxFormat->addItem(format.DisplayName);
    SelectByText(ComboBoxFormat, formatName);
    ComboBoxFormatChange();
}

// The key narrows only the two codec lists. Frame rates and audio bitrates are the same for each
// format, so their rebuild keeps the current choice.
void TFrmMyEncode::ComboBoxFormatChange() {
    const QString key = FormatKey(ComboBoxFormat->currentText());
    RebuildList(ComboBoxEncoder, VideoCodecsOffered(key));
    RebuildList(ComboBoxAudioEncoder, AudioCodecsOffered(key));
    RebuildList(ComboBoxFrameRate, FrameRates());
    RebuildList(ComboBoxAudioBitRate, AudioBitRates());
}

void TFrmMyEncode::ComboBoxFrameSizeChange() {
    const bool custom = ComboBoxFrameSize->currentIndex() <= 0;
    // Enabling comes before SetValue because EditWChange and EditHChange store values only from
    // enabled fields. Otherwise, showing a preset such as 640x480 could overwrite the remembered
    // custom size.
    EditW->setEnabled(custom);
    EditH->setEnabled(custom);
    if (custom) {
        EditW->SetValue(customWidth_);
        EditH->SetValue(customHeight_);
        return;
    }
    int width = 0;
    int height = 0;
    ParseFrameSize(ComboBoxFrameSize->currentText(), width, height);
    EditW->SetValue(width);
    EditH->SetValue(height);
}

// Typing is stored at once, not on OK, so a custom size survives Cancel and is offered again for a
// source of the same size.
void TFrmMyEncode::EditWChange() {
    if (EditW->isEnabled())
        customWidth_ = EditW->Value();
}

void TFrmMyEncode::EditHChange() {
    if (EditH->isEnabled())
        customHeight_ = EditH->Value();
}

bool TFrmMyEncode::EditProfile(int sourceWidth, int sourceHeight, int sourceFrameRate,
                               TEncodeProfile& profile) {
    // A custom size kept from another source would scale the new one to the old one's size.
    if (sourceWidth != customSourceWidth_ || sourceHeight != customSourceHeight_) {
        // Zero in both marks the custom size as not set, which makes the next step read it from
        // the profile. After a custom 500x300 for one source, a new 800x600 source whose profile
        // says "800x600" starts from 800x600.
        customWidth_ = 0;
        customHeight_ = 0;
        customSourceWidth_ = sourceWidth;
        customSourceHeight_ = sourceHeight;
    }
    if (customWidth_ == 0 && customHeight_ == 0)
        ParseFrameSize(profile.FrameSize, customWidth_, customHeight_);
    // The codec lists must be the profile format's even after a cancelled format change.
    SelectByText(ComboBoxFormat, profile.Format);
    // Must precede the codec selections below, since it rebuilds those lists.
    ComboBoxFormatChange();
    SelectByText(ComboBoxEncoder, CodecDisplayPart(profile.VideoCodec));
    // A value missing from its list selects Auto. An estimated "947" therefore reopens as Auto and
    // is computed anew, whereas a frame rate of "25" that came from Auto reopens as the fixed
    // entry 25.
    SelectByText(ComboBoxVideoBitRate, profile.VideoBitRate);
    SelectByText(ComboBoxFrameRate, profile.FrameRate);
    SelectByText(ComboBoxFrameSize, profile.FrameSize);
    // Needs the custom size prepared above: a profile size that is no preset selects Custom, and
    // the fields are then filled from customWidth_ and customHeight_.
    ComboBoxFrameSizeChange();
    SelectByText(ComboBoxAudioEncoder, CodecDisplayPart(profile.AudioCodec));
    SelectByText(ComboBoxAudioBitRate, profile.AudioBitRate);
    SelectByText(ComboBoxAudioSR, profile.SampleRate);
    bool isNumber = false;
    const int channels = profile.Channels.toInt(&isNumber);
    ComboBoxAudioChannel->setCurrentIndex(
        isNumber && channels >= 0 && channels < ComboBoxAudioChannel->count() ? channels : 0);

    if (RunModal(*this) != QDialog::Accepted)
        return false;
    // Replaces the whole structure, so a field that ConfirmedProfile leaves unset ends up with its
    // default and not with its earlier value.
    profile = ConfirmedProfile(sourceFrameRate);
    return true;
}

TEncodeProfile TFrmMyEncode::ConfirmedProfile(int sourceFrameRate) const {
    TEncodeProfile confirmed;
    confirmed.Format = ComboBoxFormat->currentText();
    confirmed.Extension = FormatExtension(confirmed.Format);
    confirmed.VideoCodec = ResolveVideoCodec(confirmed.Format, ComboBoxEncoder->currentText());
    confirmed.FrameRate =
        IsAutomatic(ComboBoxFrameRate) ? QString::number(sourceFrameRate) : ComboBoxFrameRate->currentText();
    confirmed.FrameSize = IsAutomatic(ComboBoxFrameSize)
                              ? QStringLiteral("%1x%2").arg(customWidth_).arg(customHeight_)
                              : ComboBoxFrameSize->currentText();
    if (IsAutomatic(ComboBoxVideoBitRate)) {
        // The source's frame rate, not the one chosen above, as the estimate has always used.
        int width = 0;
        int height = 0;
        // Format, codec and frame size have to be settled by now, as the estimate depends on them.
        // For 640x480 at 25 fps with "H.264|libx264" it gives 947.
        ParseFrameSize(confirmed.FrameSize, width, height);
        confirmed.VideoBitRate = AutoVideoBitRate(width, height, sourceFrameRate, confirmed.VideoCodec);
    } else {
        confirmed.VideoBitRate = ComboBoxVideoBitRate->currentText();
    }
    confirmed.AudioCodec = ResolveAudioCodec(confirmed.Format, ComboBoxAudioEncoder->currentText());
    confirmed.AudioBitRate =
        IsAutomatic(ComboBoxAudioBitRate) ? AutoAudioBitRate() : ComboBoxAudioBitRate->currentText();
    confirmed.SampleRate = IsAutomatic(ComboBoxAudioSR) ? AutoSampleRate() : ComboBoxAudioSR->currentText();
    // The list index doubles as the channel number: Auto is stored as "0", Mono as "1" and Stereo
    // as "2". EditProfile uses the same number to select the entry again.
    confirmed.Channels = QString::number(ComboBoxAudioChannel->currentIndex());
    return confirmed;
}

void TFrmMyEncode::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs at each showing, so a position the user dragged the dialog to is not kept. The
    // available geometry leaves out areas such as the taskbar.
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());
}

bool EditEncodeProfile(int sourceWidth, int sourceHeight, int sourceFrameRate, TEncodeProfile& profile) {
    if (!encodeDialog) {
        encodeDialog = new TFrmMyEncode;
        encodeDialog->FillLists(profile.Format);
    }
    return encodeDialog->EditProfile(sourceWidth, sourceHeight, sourceFrameRate, profile);
}

void ReleaseEncodeDialog() {
    // Deleting null does nothing, so repeated calls are harmless. The pointer must be cleared, or
    // the next EditEncodeProfile would use the deleted dialog.
    delete encodeDialog;
    encodeDialog = nullptr;
}

TFrmMyEncode* EncodeDialog() {
    return encodeDialog;
}

TProfileSummary ProfileSummary(const TEncodeProfile& profile) {
    const QStringList names = ChannelNames();
    bool isNumber = false;
    const int channels = profile.Channels.toInt(&isNumber);
    // "2" gives names[1], Stereo. "0" or a text that is no number leaves the name empty, so the
    // audio line then ends after "Hz - ".
    const QString channelName =
        isNumber && channels >= 1 && channels <= names.size() ? names[channels - 1] : QString();
    return {profile.Format,
            CodecDisplayPart(profile.VideoCodec) + " - " + profile.FrameSize + " - " + profile.FrameRate +
                "fps - " + profile.VideoBitRate + "Kbps",
            CodecDisplayPart(profile.AudioCodec) + " - " + profile.AudioBitRate + "Kbps - " +
                profile.SampleRate + "Hz - " + channelName};
}
