// The join window's preview: a plain player for any one listed file (play and pause, stop, the
// position bar and text, the file's name, volume and mute). Opening and seeking are requests; what
// the window shows follows the player's events.
#include "join/UnitBrisa.h"

#include "lang/MessageTable.h"
#include "widgets/BitmapButton.h"
#include "widgets/FileNameBytes.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"
#include "widgets/TrackBar.h"
#include "workwindow/PlayerScreen.h"

#include <QAction>
#include <QCoreApplication>

namespace {

constexpr int kBarPageSize = 10;

} // namespace

void TFrmBrisa::PlayItem(int index) {
    if (index < 0 || index >= Items.size())
        return;
    if (!EnsureLibraries())
        return;
    PausePreview();
    FFPlayer.Close(false);
    ResetPreview(false);
    if (!FileNameExists(Items[index].FileName))
        return; // the preview stays empty
    const TFlatPanel* row = Items[index].ItemPanel;
    QCoreApplication::processEvents();
    // Pending events may have removed or moved the item meanwhile.
    const auto item =
        std::find_if(Items.begin(), Items.end(), [row](const TMyJoinItem& i) { return i.ItemPanel == row; });
    if (item == Items.end() || closed_)
        return;
    for (TMyJoinItem& other : Items)
        other.Playing = false;
    item->Playing = true;
    // A refused open leaves the preview empty: no event follows.
    FFPlayer.Open(EngineFileName(item->FileName), PlayerScreen, false);
}

void TFrmBrisa::PM_PlayClick() {
    PlayItem(PM_Play->property("Tag").toInt());
}

void TFrmBrisa::FFPlayerFileOpen(int64_t duration) {
    TakeOpenedFile(duration);
    MoveTrackBar(0);
    TrackBarPos->SetPageSize(kBarPageSize);
    EnablePlayerControls(true);
    ShowPlayButton(FFPlayer.Paused());
    ApplySound();
    // A long path is cut in the middle within the panel, keeping the file's own name; the hint has it whole.
    const QString path = FileNameFromEngine(FFPlayer.FileName());
    LabelFileName->SetElidedText(path, PanelCutInfo->width() - 2 * LabelFileName->x());
    LabelFileName->setToolTip(path);
}

void TFrmBrisa::FFPlayerOpenFailed() {
    ResetPreview(true);
    ShowPlayerOpenFailure();
}

void TFrmBrisa::FFPlayerPosition2(int64_t pts, int64_t bytes) {
    int64_t position = 0;
    // A report that has only the other unit has no place on the bar.
    if (AcceptPosition(pts, bytes, position) && position >= 0)
        ShowBarAt(position); // also while paused
}

void TFrmBrisa::TrackBarPosChange() {
    // A playing file plays on from the new place.
    SeekToBar();
}

void TFrmBrisa::BtnStopClick() {
    // Stop closes the file; playing again starts with the list.
    FFPlayer.Close(false);
    ResetPreview(true);
}

void TFrmBrisa::ResetPreview(bool showHint) {
    ClearPlayerView();
    LabelFileName->SetText(QStringLiteral("N/A"));
    LabelFileName->setToolTip(QString());
    if (showHint)
        ShowStartHint();
    EnablePlayerControls(false);
    ShowPlayButton(true);
    MoveTrackBar(0);
    TrackBarPos->SetPageSize(kBarPageSize);
}

void TFrmBrisa::EnablePlayerControls(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{TrackBarPos, BtnPlay, BtnPause, BtnStop, BtnSound,
                                                            BtnSoundx, TrackBarA})
        control->setEnabled(enabled);
}
