// The join list: adding files with the facts the reader finds in them, the rows, removing rows
// and the totals line.
//
// Adding probes each file on the GUI thread (open once, the stream facts, one decoded picture)
// and lets pending events run after each file, so the window repaints and answers while a long
// selection is added.
#include "join/UnitBrisa.h"

#include "lang/MessageTable.h"
#include "lang/OpenDialogTexts.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/Controls.h"
#include "widgets/FileNameBytes.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"
#include "workwindow/WindowParts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>

#include <cmath>

namespace {

constexpr int kRowMargin = 6;
constexpr int kRowHeight = 80;

// Frames per second as a whole number, halves to the even one; 0 when the rate is unknown.
int RoundedFrameRate(const ff::TVideoStreamInfo& info) {
    if (info.FrameRateNum <= 0 || info.FrameRateDen <= 0)
        return 0;
    return int(std::nearbyint(double(info.FrameRateNum) / info.FrameRateDen));
}

// A length the reader could not tell is shown as such, not as a negative time.
QString DurationText(int64_t duration) {
    return MediaTimeToText(duration < 0 ? kNoMediaTime : duration);
}

// A sound-only file has no picture size: "N/A", as an unknown length shows.
QString FrameSizeText(const TMyJoinItem& item) {
    if (!HasPictures(item))
        return QStringLiteral("N/A");
    return QString::number(item.Width) + QStringLiteral("x") + QString::number(item.Height);
}

} // namespace

bool HasPictures(const TMyJoinItem& item) {
    return item.Width > 0 && item.Height > 0;
}

void TFrmBrisa::BtnOpenClick() {
    if (!ReadyToAdd())
        return;
    TOpenFileRequest request;
    request.StartFolder = OpenDialogVideo.InitialDir;
    request.Caption = OpenDialogVideo.Texts->Title();
    request.Filter = OpenDialogVideo.Texts->DialogFilter();
    request.Multiple = true;
    AddFiles(GetOpenFileNames(this, request));
}

void TFrmBrisa::OpenFiles(const QStringList& files) {
    if (!files.isEmpty() && ReadyToAdd())
        AddFiles(files);
}

bool TFrmBrisa::ReadyToAdd() {
    if (!EnsureLibraries())
        return false;
    if (!JoinFormatReady) {
        ff::RegisterJoinFormat();
        JoinFormatReady = true;
    }
    return true;
}

void TFrmBrisa::AddFiles(const QStringList& files) {
    if (files.isEmpty())
        return;
    QCoreApplication::processEvents();
    QStringList refusals;
    for (const QString& file : files) {
        // A file the reader cannot open is left out and the others are still added; the user
        // learns why once the whole selection is in.
        if (AddItem(PanelList, file) < 0)
            refusals << QString::fromStdString(FFEncoderDo.Decoder().LastErrMsg());
        QCoreApplication::processEvents();
        if (closed_)
            return; // the window was closed meanwhile
    }
    if (!refusals.isEmpty())
        ShowCannotOpen(refusals);
}

int TFrmBrisa::AddItem(QWidget* parent, const QString& path) {
    ff::IFFDecoder& reader = FFEncoderDo.Decoder();
    if (!reader.LoadFile(EngineFileName(path)))
        return -1;
    const int index = Items.size();
    TMyJoinItem item;
    item.FileName = path;
    const ff::TVideoStreamInfo video = reader.GetVideoStreamInfo(reader.VideoStreamIndex());
    item.Width = video.Width; // as shown: the reader turns phone videos upright
    item.Height = video.Height;
    item.FrameRate = RoundedFrameRate(video);
    item.Duration = reader.GetFileInfo().Duration;

    const int rowWidth = parent->width() - kRowMargin;
    item.ItemPanel = NewRow(index, {kRowMargin, index * kRowPitch + kRowMargin, rowWidth, kRowHeight});
    if (parent != PanelList)
        item.ItemPanel->setParent(parent);
    const int thumb = kRowHeight - 2 * kRowMargin;
    item.ItemImage = NewThumbnail(item.ItemPanel, {kRowMargin, kRowMargin, thumb, thumb});

    item.LabelNo = new TLabel(item.ItemPanel);
    item.LabelNo->move(kRowMargin + 2, 8);
    item.LabelNo->setFont(PixelFont(11, true));
    // A palette, not a style sheet: a sheet gives every row's label a style of its own (12 KB a row).
    QPalette onBlack = item.LabelNo->palette();
    onBlack.setColor(QPalette::WindowText, Qt::white);
    onBlack.setColor(QPalette::Window, Qt::black);
    item.LabelNo->setPalette(onBlack);
    item.LabelNo->setAutoFillBackground(true);
    item.LabelNo->setContentsMargins(1, 0, 1, 0);
    item.LabelNo->SetText(QString::number(index + 1));

    QPalette textColour = item.ItemPanel->palette();
    textColour.setColor(QPalette::WindowText, parts::kText);
    const QFileInfo file(path);
    item.LabelName = new TLabel(item.ItemPanel);
    item.LabelName->move(kRowMargin + thumb + kRowMargin, 12);
    item.LabelName->setPalette(textColour);
    item.LabelName->SetElidedText(Msg(MS_File) + QStringLiteral(": ") + file.fileName(),
                                  rowWidth - item.LabelName->x() - kRowMargin);
    item.LabelName->setToolTip(path);
    item.LabelInfo = new TLabel(item.ItemPanel);
    item.LabelInfo->move(item.LabelName->x(), item.LabelName->y() + 18);
    item.LabelInfo->setPalette(textColour);
    item.LabelInfo->SetText(Msg(MS_Len) + QStringLiteral(": ") + DurationText(item.Duration) +
                            QStringLiteral("\n") + Msg(MS_Size) + QStringLiteral(": ") + FrameSizeText(item));
    item.LabelNo->raise(); // over the thumbnail

    WatchRow(item.ItemPanel);
    DrawThumb(item.ItemImage);
    item.ItemPanel->show();
    Items.append(item);
    ResizeList();
    UpdateItemsInfo();
    reader.CloseFile();
    return index;
}

void TFrmBrisa::PlaceRow(int k) {
    TMyJoinItem& item = Items[k];
    item.ItemPanel->move(item.ItemPanel->x(), k * kRowPitch + kRowMargin);
    item.ItemPanel->SetTag(k + 1);
    item.LabelNo->SetText(QString::number(k + 1));
}

void TFrmBrisa::FreeRow(TMyJoinItem& item) {
    delete item.ItemPanel; // and the four controls it holds
    item.ItemPanel = nullptr;
    if (item.Playing) {
        // The file leaves the list: it does not play on.
        FFPlayer.Close(false);
        ResetPreview(true);
    }
}

void TFrmBrisa::ResizeList() {
    PanelList->resize(PanelList->width(), std::max<int>(Items.size(), 1) * kRowPitch);
}

void TFrmBrisa::DeleteItem(int index) {
    if (index < 0 || index >= Items.size())
        return;
    FreeRow(Items[index]);
    Items.removeAt(index);
    for (int k = index; k < Items.size(); ++k)
        PlaceRow(k);
    ResizeList();
    UpdateItemsInfo();
}

void TFrmBrisa::ClearItems() {
    for (TMyJoinItem& item : Items)
        FreeRow(item);
    Items.clear();
    ResizeList();
    UpdateItemsInfo();
}

void TFrmBrisa::UpdateItemsInfo() {
    int64_t total = 0;
    for (const TMyJoinItem& item : Items)
        if (item.Duration > 0)
            total += item.Duration;
    ShowItemsInfo(Items.size(), MediaTimeToText(total));
}
