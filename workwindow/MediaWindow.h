// What the cut and join windows have in common: the borderless frame with its caption bar, the
// list side (Open, a job button, the scroll box with the rows, the totals line), the preview side
// (the player's screen with its start hint, play/pause, stop, position text, sound, the position
// bar), the progress panel of a job, the player and the transcoder, closing and the help page.
//
// Each window adds its own controls and logic on top; the members keep the names the windows'
// texts and language packs address. Everything runs on the GUI thread; the components' events
// arrive there through the program's dispatcher. MediaWindow.cpp holds the frame, closing and
// help; MediaPreview.cpp the shared preview logic.
#pragma once

#include "engine/FFComponents.h"

#include <QDialog>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QKeyEvent;
class QKeySequence;
class QLabel;
class QMouseEvent;
class QScrollArea;
class TBitmapButton;
class TFlatPanel;
class TGradientBar;
class TLabel;
class TOpenDialogTexts;
class TPlayerScreen;
class TTrackBar;

// What the open-file dialog starts with.
struct TOpenDialogSettings {
    QString InitialDir;
    TOpenDialogTexts* Texts = nullptr; // filter and title, which language files may set
};

class TMediaWindow : public QDialog {
    Q_OBJECT

public:
    ~TMediaWindow() override;

    // Closing: refused while the progress panel is up; otherwise no late event reaches the window.
    bool FormCloseQuery();
    virtual void FormClose() = 0;
    void BtnHelpClick();
    void BtnSysMinSizeClick();
    void BtnSysCloseClick();
    QString HelpPage() const; // the guide page for the current language
    // Files named on the command line or dropped on the window, taken as if picked with Open.
    virtual void OpenFiles(const QStringList& files) = 0;

    // The preview parts both windows share (MediaPreview.cpp).
    void PausePreview();
    void ShowPlayButton(bool paused);
    QString PositionText(int64_t value) const; // a time, or a byte count in byte mode
    void ShowPositionText(int64_t length, int64_t position);
    void FFPlayerState(ff::TPlayState state);
    // Play/pause (both buttons): a file played to its end starts again from the beginning.
    void BtnPlayClick();
    void TrackBarAChange();
    void BtnSoundClick(QObject* sender);
    // "Can not open the file." with the engine's reasons, one a line, after ": ".
    static void ShowCannotOpen(const QStringList& reasons);
    // The same when the player could not open its file.
    void ShowPlayerOpenFailure();

    // A job's run with the progress panel, the same in both windows (JobRun.cpp).
    void BeginWork();
    void FFEncoderDoProgress(const ff::TProgressInfo& info);
    void ShowProgress(int percent, const QString& counter, const QString& speed, const QString& output);
    void FFEncoderDoTerminate(const ff::TTerminateInfo& info);
    void ShowCompleted(int errors);
    QString OutputPath(int taskIndex); // the output file of a task, with its folder
    void BtnTaskPauseClick();
    void BtnTaskCancelClick();
    void EndWork();

    // State.
    bool Working = false;
    int ErrorCount = 0;
    QStringList JobNotes; // completed tasks' end texts (what was left out): the completion line's tooltip
    QString OutputFolder;
    QString FileNameAddition;
    int64_t MediaLength = 0; // µs, or bytes in byte mode; 0 while nothing is open
    bool ByteMode = false;

    // Components.
    ff::TFFPlayer FFPlayer;
    ff::TFFEncoder FFEncoderDo;
    TOpenDialogSettings OpenDialogVideo;

    // Caption bar.
    QLabel* ImageBk = nullptr;
    QLabel* LabelFormTop = nullptr;
    TLabel* LabelTitle = nullptr;
    TBitmapButton* BtnSysMinSize = nullptr;
    TBitmapButton* BtnSysClose = nullptr;
    // List side.
    TFlatPanel* PanelLeft = nullptr;
    TFlatPanel* PanelLeftTop = nullptr;
    TBitmapButton* BtnOpen = nullptr;
    TBitmapButton* BtnDelItem = nullptr;
    QScrollArea* ScrollBoxList = nullptr;
    TFlatPanel* PanelList = nullptr;
    TFlatPanel* PanelLeftBottom = nullptr;
    TLabel* LabelItems = nullptr;
    // Preview side.
    TFlatPanel* PanelRight = nullptr;
    TFlatPanel* PanelRightTop = nullptr;
    TBitmapButton* BtnHelp = nullptr;
    TFlatPanel* PanelPlayer = nullptr;
    TPlayerScreen* PlayerScreen = nullptr; // fills PanelPlayer; the player draws into it
    TFlatPanel* PanelSM = nullptr;
    QLabel* ImageSM = nullptr;
    TFlatPanel* PanelBtn = nullptr;
    TBitmapButton* BtnPlay = nullptr;
    TBitmapButton* BtnPause = nullptr;
    TBitmapButton* BtnStop = nullptr;
    TLabel* LabelVideoLenInfo = nullptr;
    TBitmapButton* BtnSound = nullptr;
    TBitmapButton* BtnSoundx = nullptr;
    TTrackBar* TrackBarA = nullptr;
    TFlatPanel* PanelTrackBar = nullptr;
    TTrackBar* TrackBarPos = nullptr;
    TFlatPanel* PanelCutInfo = nullptr;
    // Progress panel of a job.
    TFlatPanel* PanelProcess = nullptr;
    TLabel* LabelNum = nullptr;
    TGradientBar* ProgressBarTotal = nullptr;
    TLabel* LabelOutPutTitle = nullptr;
    TLabel* LabelOutPut = nullptr;
    TLabel* LabelSpeedTitle = nullptr;
    TLabel* LabelSpeed = nullptr;
    TBitmapButton* BtnTaskPause = nullptr;
    TBitmapButton* BtnTaskCancel = nullptr;

public slots:
    void reject() override;

protected:
    // `objectName` names the window for its language section; `rowPitch` is the distance from
    // one list row to the next, the list panel's height while it is empty.
    TMediaWindow(QWidget* parent, const char* objectName, int rowPitch);

    // The title for the current language and the skin.
    void ShowTitleAndSkin(const QString& title, const QString& chineseTitle);
    // The set-up both windows share at creation: disabled buttons looking like enabled ones, the
    // progress panel hidden, the volume in the middle, the task buttons' texts.
    void InitCommon();
    void CentreOnScreen();
    // Line `index` (from 0) of the start hint.
    TLabel* StepLabel(const char* name, int index, const QString& text);
    // Every picture button whose disabled look is its normal one.
    virtual QList<TBitmapButton*> BitmapButtons() const = 0;

    // Mouse presses and double clicks on any control of a row (the row lookup is the window's).
    virtual void RowMousePress(QObject* sender, QMouseEvent* event) = 0;
    virtual void RowDoubleClick(QObject*) {}
    // The row a control belongs to: its own Tag, else its parent's, else its grandparent's (a Tag
    // of n > 0 is row n - 1); -1 when none.
    static int ItemIndexOf(QObject* control);
    // A new row panel of the list for item `index` (its Tag is index + 1), not yet shown.
    TFlatPanel* NewRow(int index, QRect geometry);
    // A row's thumbnail: a black picture of its size until a picture is drawn into it.
    static QLabel* NewThumbnail(QWidget* row, QRect geometry);
    // Mouse presses and double clicks on the row and every control in it reach the window.
    void WatchRow(QWidget* row);
    static void PaintRow(TFlatPanel* row, bool selected);
    // Scrolls the list so that the row at `index` is in view.
    void ScrollRowIntoView(int index);
    // The totals line: "The list has n Item(s). Total duration <total>".
    void ShowItemsInfo(int count, const QString& total);

    // Loads the media libraries on first use; false after telling the user it could not.
    bool EnsureLibraries();
    // The first steps of an opened file: the start hint goes, the length is taken (byte mode when
    // the file has no duration but a size) and shown.
    void TakeOpenedFile(int64_t duration);
    // The volume slider and the mute button reach the player.
    void ApplySound();
    // Back to nothing open: no length, zero position text, black screen.
    void ClearPlayerView();
    // The start hint, centred on the screen.
    void ShowStartHint();
    // What a window does between the restart of an ended file and the toggle of play/pause.
    virtual void BeforeTogglePlay() {}
    // A position report the window takes: false when it is to be ignored; else the end mark is
    // cleared, the position text shown and `position` is the report in the window's unit.
    bool AcceptPosition(int64_t pts, int64_t bytes, int64_t& position);
    // Moves the position bar to a media position (clamped to the media).
    void ShowBarAt(int64_t position);
    // The user moved the bar: seek there (by byte offset in byte mode); false when no media.
    bool SeekToBar();
    // Moves a track bar on the program's behalf: its Tag is 1 meanwhile, so its change handler
    // does not take the move for the user's.
    void MoveTrackBar(int position);

    // The run's buttons and the transcoder's events reach the run.
    void ConnectRunHandlers();
    // Before a new job: a cancelled job that has not reported its end yet is left behind.
    void LeaveUnfinishedJob();
    // Shows the panel and starts the tasks built, one at a time; a refusal is told under the error
    // caption and leaves the panel up for Cancel.
    void StartJob();
    // True disables the window's controls while the panel is up; false enables them again.
    virtual void ShowWorking(bool working) = 0;
    // The counter's text before the job's first report (taskIndex -1) and with each report.
    virtual QString TaskCounter(int taskIndex, int tasksCount) const = 0;
    // The whole job's percentage, 0..100, at a report.
    virtual int ProgressPercent(const ff::TProgressInfo& info, int tasksCount) const = 0;

    // The window's keys (WindowKeys.cpp), added after the language file has set the hints. A key
    // does nothing while the progress panel is up or a text field has focus.
    bool KeysAllowed() const;
    void AddKey(const QKeySequence& key, const std::function<void()>& action);
    // The key clicks the first of the buttons not hidden; each button's hint gets " (keyText)".
    void AddKey(const QKeySequence& key, const QString& keyText, const QList<TBitmapButton*>& buttons);

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override; // Escape does nothing
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Video files dropped from a file manager, except while a job runs.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    bool closed_ = false;

private:
    void CreateFrame();
    void CreateListSide();
    void CreatePreviewSide();
    void CreateProgressPanel();
    const int rowPitch_;
    bool closing_ = false;
    // A cancelled job still owes its end events until the transcoder has stopped; a new job that
    // comes first leaves them behind, and the run ignores them (they arrive before any event of
    // the new job).
    bool jobEndPending_ = false;
    int staleJobEnds_ = 0;
};
