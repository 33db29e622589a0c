// The cut window: a clip list on the left (up to ten clips of one source video, each a row with
// thumbnail, range and length, and a totals line), the preview with its two tags on the right,
// and the progress panel of a cut job. It owns the player and the transcoder.
//
// The members are split over several files by concern: UnitSelva.cpp (creation, layout, closing,
// help), SelvaList.cpp (the clip list), SelvaPreview.cpp (preview and tags), SelvaJob.cpp (the
// transcoder tasks of a cut) and SelvaRun.cpp (running them). Everything runs on
// the GUI thread; the components' events arrive there through the program's dispatcher.
#pragma once

#include "workwindow/MediaWindow.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <memory>

class QLabel;
class QScrollArea;
class QTimer;
class TBitmapButton;
class TFlatPanel;
class TGradientBar;
class TLabel;
class TPlayerScreen;
class TTrackBar;
class TFrmSelvaQuery;
struct TCutChoices;

// One clip. Positions are µs from the media start, or byte offsets in byte mode.
struct TMyCutItem {
    bool Selected = false;
    TFlatPanel* ItemPanel = nullptr; // the row; owns the five controls below
    QLabel* ItemImage = nullptr;
    TFlatPanel* RangePanel = nullptr;
    TFlatPanel* RangeBar = nullptr;
    TLabel* LabelRange = nullptr;
    TLabel* LabelLength = nullptr;
    int64_t StartPos = 0;
    int64_t EndPos = 0;
    int64_t KeyPos = 0; // key frame at or before StartPos; 0 when none was found or looked for
};
using TMyCutItems = QList<TMyCutItem>;

// A tag marker over the position bar. X values are pixels in PanelTrackBar.
struct TCutTag {
    bool Dragging = false;
    QPoint LastMouse;
    int MinX = 0;
    int MaxX = 0;
    int TrackLeft = 0;
    int TrackRight = 0;
    int X = 0;
    int ImageOffset = 0; // from the tag image's left edge to its mark
    int64_t Time = 0;    // µs, or a byte offset in byte mode
};

class TFrmSelva : public TMediaWindow {
    Q_OBJECT

public:
    static constexpr int kMaxItems = 10;
    static constexpr int kRowPitch = 108; // pixels from one row's top to the next

    explicit TFrmSelva(QWidget* parent = nullptr);
    ~TFrmSelva() override;

    // Creation, closing, help (UnitSelva.cpp).
    void FormCreate();
    void InitWindow();
    void FormClose() override;

    // The clip list (SelvaList.cpp).
    int AddItem();
    void SelectItem(int index, bool moveTags);
    int FindSelected() const;
    void DeleteItem(int index);
    void ClearItems();
    int64_t ItemsDuration() const;
    void UpdateItemsInfo();
    void SetWorking(bool enabled);
    void BtnAddItemClick();
    void BtnDelItemClick();
    void ItemMouseDown(QObject* sender, Qt::MouseButton button);

    // Preview and tags (SelvaPreview.cpp, SelvaTags.cpp).
    void ResetPreview();
    void EnablePlayerButtons(bool enabled);
    void InitTags(int64_t endTime);
    void EnableTags(bool enabled);
    void SetTagTime(int which, bool moveTrack, int64_t time);
    void SeekPreview(int64_t time);
    void GoToTime(int64_t time);
    void GoToStartTag();
    void GoToEndTag();
    void GoToBegin();
    void ShowTagTexts(bool updateClip);
    void StartThumbnailTimer(int interval);
    void TimerDisPicTimer();
    void FFPlayerFileOpen(int64_t duration, int frameWidth, int frameHeight, int& screenWidth,
                          int& screenHeight);
    // Pixels from the bar's left end to a media position's place on it.
    int BarOffset(int64_t time) const;

    // Where a fast cut of the selected clip really starts: the key frame at or before its start,
    // marked on the bar (SelvaKeyMark.cpp). Looked up in the background; the mark follows the
    // selected clip's start, the open file and the cut choice.
    void UpdateKeyMark();
    bool FastCutChosen();
    // "Start exactly at the start tag" as last left in the options dialog, or as Options.ini
    // says until the dialog was first shown.
    bool ExactStart = false;
    // A lookup's answer (kNoTime: none found); an answer to an older request is dropped.
    void ShowKeyMark(int request, int64_t keyTime);

    // Opening a video, the player's events, its buttons and sound (SelvaPreview.cpp); the bar
    // and the dragged tags (SelvaTags.cpp).
    void BtnOpenClick();
    // Opens the first of the files as if it had been picked in the open dialog (files named on
    // the command line or dropped on the window).
    void OpenFiles(const QStringList& files) override;
    // Closes what the preview shows and opens the file in its place.
    void OpenVideoFile(const QString& file);
    void FFPlayerOpenFailed();
    void FFPlayerPosition2(int64_t pts, int64_t bytes);
    void TrackBarPosChange();
    void ImageStartMouseDown(QObject* sender, Qt::MouseButton button, QPoint point);
    void ImageStartMouseMove(QObject* sender, QPoint point);
    void ImageStartMouseUp(QObject* sender, Qt::MouseButton button, QPoint point);
    void SyncTrackToTag(int which);
    void SnapTag(int which);
    void BtnStopClick();
    void BtnNextFrameClick();
    void BtnNextKeyClick();
    void BtnPreKeyClick();
    void BtnGoToBeginClick();
    void BtnGoToEndClick();
    void BtnSetBeginClick();
    void BtnSetEndClick();

    // The cut job: building its tasks (SelvaJob.cpp) and starting them, with the cut's own task
    // counter and percentage of the shared run (SelvaRun.cpp).
    bool BuildCutJob(const TCutChoices& choices); // false when it showed errors and left no task
    // One text per clip: empty, or why its pictures could not be read (that clip then fails).
    QStringList FindKeyPositions();
    int64_t KeyPosBefore(int64_t position, QString& error);
    QString AddCutTask(const TMyCutItem& clip, const TCutChoices& choices, const QString& sourcePath);
    ff::TInputOptions BuildInputOptions(const TMyCutItem& clip, bool streamCopy, const QString& sourcePath);
    ff::TOutputOptions BuildOutputOptions(const TMyCutItem& clip, const TCutChoices& choices,
                                          const QString& sourcePath);
    QString MakeOutputName(const QString& folder, const QString& sourcePath, const QString& extension);
    static QString ThreeDigits(int n);
    static int ProcessorCount();
    void BtnCutClick();
    // Created on the first Cut and kept, so the next Cut starts from the last choices.
    std::unique_ptr<TFrmSelvaQuery> FrmSelvaQuery;

    // State.
    TMyCutItems Items;
    int ItemIndex = -1;
    TCutTag StartTag;
    TCutTag EndTag;

    // Components besides the shared ones.
    QTimer* TimerDisPic = nullptr;

    // List side besides the shared controls.
    TBitmapButton* BtnCut = nullptr;
    TBitmapButton* BtnAddItem = nullptr;
    // Preview side besides the shared controls.
    TLabel* LabelStep1 = nullptr;
    TLabel* LabelStep2 = nullptr;
    TLabel* LabelStep3 = nullptr;
    TBitmapButton* BtnPreKey = nullptr;
    TBitmapButton* BtnNextFrame = nullptr;
    TBitmapButton* BtnNextKey = nullptr;
    QLabel* ImageStart = nullptr;
    QLabel* ImageEnd = nullptr;
    QWidget* KeyMark = nullptr; // the fast cut's real start on the bar
    TLabel* LabelTime = nullptr;
    TLabel* LabelFromTo = nullptr;
    TBitmapButton* BtnSetBegin = nullptr;
    TBitmapButton* BtnGoToBegin = nullptr;
    TBitmapButton* BtnGoToEnd = nullptr;
    TBitmapButton* BtnSetEnd = nullptr;

protected:
    QList<TBitmapButton*> BitmapButtons() const override;
    void RowMousePress(QObject* sender, QMouseEvent* event) override;
    void BeforeTogglePlay() override;
    void ShowWorking(bool working) override;
    QString TaskCounter(int taskIndex, int tasksCount) const override;
    int ProgressPercent(const ff::TProgressInfo& info, int tasksCount) const override;

private:
    void CreateControls();
    void CreatePreviewSide();
    void ConnectHandlers();
    void ConnectKeys();

    void ConnectPreviewHandlers();
    void ConnectTagMouse();
    // Where the set buttons put a tag: the shown picture's time, or in byte mode the byte
    // offset of the last position report.
    int64_t CurrentPosition();
    int64_t lastReportBytes_ = 0;

    // The key frame lookups of the mark, one at a time; the window waits for a running one
    // before it goes.
    QThreadPool keyLookups_;
    int keyMarkRequest_ = 0;
    int64_t keyMarkStart_ = -1; // the start the mark was asked for; -1 when it is not wanted
    QString keyMarkFile_;

    void ConnectJobHandlers();
    QList<int64_t> taskByteLengths_; // source bytes of each task of a fast cut in byte mode
};

// Creates the cut window, runs it modally and destroys it when it ends, also after an error.
// With files, it opens the first at once.
void ShowCutWindow(const QStringList& files = {});
