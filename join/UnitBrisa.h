// The join window: a list of video files on the left (each a row with its thumbnail, number, name,
// length and frame size; any length, the same file may be listed twice), ordered by the user and
// joined in that order; on the right a plain player that previews any one of them.
//
// The members are split over several files by concern: UnitBrisa.cpp (creation, layout, closing,
// the working state), BrisaList.cpp (adding files, the rows and the totals line), BrisaSelection.cpp
// (selection, the row menu, moving and removing), BrisaThumb.cpp (the first picture of a file
// as its thumbnail), BrisaPreview.cpp (the preview) and BrisaJob.cpp (the join job). Everything
// runs on the GUI thread.
#pragma once

#include "workwindow/MediaWindow.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class TBitmapButton;
class TFlatPanel;
class TFrmBrisaQuery;
class TLabel;

// One listed file and its row.
struct TMyJoinItem {
    bool Selected = false;
    bool Playing = false; // the file open in the preview; at most one item has it
    QString FileName;     // full path as the open dialog gave it
    int Width = -1;       // pixels of the default video stream; -1 without video
    int Height = -1;
    int FrameRate = 0;               // frames per second, rounded halves to even; 0 without video
    int64_t Duration = -1;           // µs as the reader reports it; negative when it reports none
    TFlatPanel* ItemPanel = nullptr; // the row; owns the four controls below
    QLabel* ItemImage = nullptr;
    TLabel* LabelName = nullptr;
    TLabel* LabelInfo = nullptr;
    TLabel* LabelNo = nullptr;
};
using TMyJoinItems = QList<TMyJoinItem>;

// True when the file has a video stream whose size the reader told.
bool HasPictures(const TMyJoinItem& item);

class TFrmBrisa : public TMediaWindow {
    Q_OBJECT

public:
    static constexpr int kRowPitch = 86;  // pixels from one row's top to the next
    static constexpr int kThumbSize = 68; // the thumbnail's square, pixels

    explicit TFrmBrisa(QWidget* parent = nullptr);
    ~TFrmBrisa() override;

    // Creation, closing, the working state (UnitBrisa.cpp).
    void FormCreate();
    void InitWindow();
    void FormClose() override;
    void SetWorking(bool on); // on disables the window's controls, off enables them

    // Adding files and the rows (BrisaList.cpp, BrisaThumb.cpp).
    void BtnOpenClick();
    // Adds the files in the order given, as if picked in the open dialog (files named on the
    // command line or dropped on the window).
    void OpenFiles(const QStringList& files) override;
    int AddItem(QWidget* parent, const QString& path); // the new index, or -1 when unreadable
    void DrawThumb(QLabel* image);
    void DeleteItem(int index);
    void ClearItems();
    void UpdateItemsInfo();

    // Selection, the row menu, moving and removing (BrisaSelection.cpp).
    void SelectItem(int index, bool scroll);
    void UnselectAll();
    void SelectAll();
    int SelectedCount() const;
    void ItemMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                       QPoint globalPos);
    void ItemDblClick(QObject* sender);
    void MoveItemsUp();
    void MoveItemsDown();
    void BtnMoveUpClick();
    void BtnMovedownClick();
    void BtnDelItemClick();

    // The preview (BrisaPreview.cpp).
    void PlayItem(int index);
    void PM_PlayClick();
    void FFPlayerFileOpen(int64_t duration);
    void FFPlayerOpenFailed();
    void FFPlayerPosition2(int64_t pts, int64_t bytes);
    void TrackBarPosChange();
    void BtnStopClick();
    void ResetPreview(bool showHint);
    void EnablePlayerControls(bool enabled);

    // The join job (BrisaJob.cpp).
    void BtnJoinClick();
    // Created on the first Join and kept, so the next Join starts from the last choices.
    std::unique_ptr<TFrmBrisaQuery> FrmBrisaQuery;

    // State.
    TMyJoinItems Items;
    bool JoinFormatReady = false; // the joiner's input format is registered

    // Components besides the shared ones.
    ff::TFFJoiner FFJoinerDo;

    // Controls besides the shared ones.
    TBitmapButton* BtnJoin = nullptr;
    TBitmapButton* BtnMoveUp = nullptr;
    TBitmapButton* BtnMovedown = nullptr;
    TLabel* LabelStep1 = nullptr;
    TLabel* LabelStep2 = nullptr;
    TLabel* LabelFileName = nullptr;
    QMenu* PopupMenuItems = nullptr;
    QAction* PM_Play = nullptr; // its "Tag" property: the row the menu was opened on
    QAction* PM_Moveup = nullptr;
    QAction* PM_Movedown = nullptr;
    QAction* PM_Remove = nullptr;

private:
    // The controls the cut window does not have: the list's move buttons, the menu of a row,
    // the two steps of the start hint and the playing file's name.
    void CreateJoinControls();
    void ConnectHandlers();
    void ConnectKeys();
    // Row k's place, Tag and number after the list changed order.
    void PlaceRow(int k);
    // Frees an item's row; a playing item's file is closed and the preview emptied.
    void FreeRow(TMyJoinItem& item);
    void ResizeList();
    // True when an item is selected; else the user is asked to select one.
    bool HasSelection();
    // The engine is loaded and the join format known; else the user has been told.
    bool ReadyToAdd();
    void AddFiles(const QStringList& files);
    // Every listed file into the joiner, in list order; false after naming the files it refused.
    bool LoadJoiner();
    // The task reading the joiner and writing outputPath; false after telling why not.
    bool AddJoinTask(const QString& outputOptions, const QString& outputPath);

protected:
    QList<TBitmapButton*> BitmapButtons() const override;
    void RowMousePress(QObject* sender, QMouseEvent* event) override;
    void RowDoubleClick(QObject* sender) override;
    void ShowWorking(bool working) override;
    QString TaskCounter(int taskIndex, int tasksCount) const override;
    int ProgressPercent(const ff::TProgressInfo& info, int tasksCount) const override;
};

// Creates the join window, runs it modally and destroys it when it ends, also after an error.
// With files, it lists them at once.
void ShowJoinWindow(const QStringList& files = {});
