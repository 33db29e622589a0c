/*
 * Builds the join window on top of the shared media window, connects its controls and the player's
 * events to the handlers, and opens and closes it. Construction runs in a fixed order: the
 * controls, their connections, then FormCreate, which empties the preview and the list and loads
 * the saved options. The folders and the name addition live in members while the window is open
 * and are written back on closing. The closed_ flag set there also tells handlers that let pending
 * events run to give up.
 */
#include "join/UnitBrisa.h"

#include "app/OptionsFile.h"
#include "chrome/FormShadow.h"
#include "join/UnitBrisaQuery.h"
#include "lang/Language.h"
#include "widgets/BitmapButton.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"
#include "widgets/TrackBar.h"
#include "workwindow/WindowParts.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <memory>
#include <tuple>
#include <utility>

using namespace parts;

// CreateJoinControls moves controls the base class has already made, and the later steps use the
// pointers it fills in, so it has to come first.
TFrmBrisa::TFrmBrisa(QWidget* parent) : TMediaWindow(parent, "FrmBrisa", kRowPitch) {
    CreateJoinControls();
    ConnectHandlers();
    FormCreate();
    AttachShadow(this);
}

// This body runs before the members are destroyed, so FFJoinerDo still exists while the transcoder
// is being stopped.
TFrmBrisa::~TFrmBrisa() {
    // The joiner goes before the shared transcoder: no job may still be reading it.
    FFEncoderDo.Stop(true);
}

void TFrmBrisa::CreateJoinControls() {
    BtnJoin = CaptionButton(PanelLeftTop, "BtnJoin", {84, 4, 72, 23}, QStringLiteral("Join"),
                            QStringLiteral("Join"), 20);
    const std::tuple<TBitmapButton**, const char*, int, const char*, const char*> listButtons[] = {
        {&BtnMoveUp, "BtnMoveUp", 274, "MoveUp", "Move up"},
        {&BtnMovedown, "BtnMovedown", 304, "MoveDown", "Move down"}};
    for (const auto& [button, name, left, picture, hint] : listButtons)
        *button = Button(PanelLeftTop, name, {left, 4, 24, 24}, QLatin1String(picture), QLatin1String(hint));

    LabelStep1 = StepLabel("LabelStep1", 0, QStringLiteral("Step 1 - Open video files"));
    LabelStep2 = StepLabel("LabelStep2", 1, QStringLiteral("Step 2 - Start joining"));
    // A plain player: play/pause and stop side by side, the position text after them.
    for (QWidget* control : std::initializer_list<QWidget*>{BtnPlay, BtnPause})
        control->move(4, control->y());
    BtnStop->move(28, BtnStop->y());
    LabelVideoLenInfo->move(58, LabelVideoLenInfo->y());
    LabelFileName = Label(PanelCutInfo, "LabelFileName", {10, 24}, QStringLiteral("N/A"));

    PopupMenuItems = new QMenu(this);
    PopupMenuItems->setObjectName(QStringLiteral("PopupMenuItems"));
    // The entries belong to the window, so its language section reaches them by name.
    const std::tuple<QAction**, const char*, const char*> entries[] = {
        {&PM_Play, "PM_Play", "Play"},        {nullptr, nullptr, nullptr}, // a separator
        {&PM_Moveup, "PM_Moveup", "Move up"}, {&PM_Movedown, "PM_Movedown", "Move down"},
        {nullptr, nullptr, nullptr},          {&PM_Remove, "PM_Remove", "Remove"}};
    for (const auto& [action, name, caption] : entries) {
        // An entry without an action stands for a separator.
        if (!action) {
            PopupMenuItems->addSeparator();
            continue;
        }
        *action = new QAction(QLatin1String(caption), this);
        (*action)->setObjectName(QLatin1String(name));
        PopupMenuItems->addAction(*action);
    }
}

// The menu's move and remove entries share the buttons' handlers, so both act on the selection and
// ask for one when there is none. The tables take only handlers without arguments; the player's
// events carry values and are connected one by one below.
void TFrmBrisa::ConnectHandlers() {
    using Handler = void (TFrmBrisa::*)();
    const std::pair<QAbstractButton*, Handler> clicks[] = {
        {BtnOpen, &TFrmBrisa::BtnOpenClick},         {BtnJoin, &TFrmBrisa::BtnJoinClick},
        {BtnDelItem, &TFrmBrisa::BtnDelItemClick},   {BtnMoveUp, &TFrmBrisa::BtnMoveUpClick},
        {BtnMovedown, &TFrmBrisa::BtnMovedownClick}, {BtnStop, &TFrmBrisa::BtnStopClick}};
    for (const auto& [button, handler] : clicks)
        connect(button, &QAbstractButton::clicked, this, handler);
    const std::pair<QAction*, Handler> entries[] = {{PM_Play, &TFrmBrisa::PM_PlayClick},
                                                    {PM_Moveup, &TFrmBrisa::BtnMoveUpClick},
                                                    {PM_Movedown, &TFrmBrisa::BtnMovedownClick},
                                                    {PM_Remove, &TFrmBrisa::BtnDelItemClick}};
    for (const auto& [action, handler] : entries)
        connect(action, &QAction::triggered, this, handler);
    connect(TrackBarPos, &TTrackBar::Changed, this, &TFrmBrisa::TrackBarPosChange);
    ConnectRunHandlers();
    // Only the duration is used; the two reference arguments are left as the player passed them.
    FFPlayer.OnFileOpen = [this](int64_t duration, int, int, int&, int&) { FFPlayerFileOpen(duration); };
    FFPlayer.OnOpenFailed = [this] { FFPlayerOpenFailed(); };
    FFPlayer.OnPosition2 = [this](int64_t pts, int64_t bytes) { FFPlayerPosition2(pts, bytes); };
}

void TFrmBrisa::ConnectKeys() {
    const std::tuple<QKeySequence, const char*, QList<TBitmapButton*>> keys[] = {
        {Qt::Key_Space, "Space", {BtnPlay, BtnPause}},
        {Qt::Key_Delete, "Delete", {BtnDelItem}},
        {Qt::CTRL | Qt::Key_Up, "Ctrl+Up", {BtnMoveUp}},
        {Qt::CTRL | Qt::Key_Down, "Ctrl+Down", {BtnMovedown}},
        {Qt::CTRL | Qt::Key_O, "Ctrl+O", {BtnOpen}}};
    for (const auto& [key, text, buttons] : keys)
        AddKey(key, QLatin1String(text), buttons);
    // Select all has no button to stand for it, so the key calls the method directly.
    AddKey(Qt::CTRL | Qt::Key_A, [this] { SelectAll(); });
}

QList<TBitmapButton*> TFrmBrisa::BitmapButtons() const {
    return {BtnOpen,   BtnJoin,       BtnDelItem,   BtnPlay,   BtnPause,    BtnStop, BtnSound,
            BtnSoundx, BtnTaskCancel, BtnTaskPause, BtnMoveUp, BtnMovedown, BtnHelp};
}

void TFrmBrisa::FormCreate() {
    Working = false;
    JoinFormatReady = false;
    FFJoinerDo.SetPadColor("violet"); // each job sets its own colour
    InitWindow();
    MaskFloatingPointExceptions();
    ApplyWindowLanguage(
        this, {QStringLiteral("LabelStep1"), QStringLiteral("LabelStep2"), QStringLiteral("LabelTitle")});
    ConnectKeys();
    // The three values taken from these options are the ones FormClose writes back; a Join in
    // between may change OutputFolder.
    const TWorkWindowOptions options = ReadWorkWindowOptions(TWorkWindow::Join);
    OutputFolder = options.OutputFolder;
    FileNameAddition = options.FileNameAddition;
    OpenDialogVideo.InitialDir = NormaliseOpenPath(options.OpenPath);
    CentreOnScreen();
}

void TFrmBrisa::InitWindow() {
    ShowTitleAndSkin(QStringLiteral("Orvia Joiner"), QStringLiteral("Aurel视频合并"));
    ResetPreview(true);
    // On an empty list this still sizes the panel to one row, 86 pixels, and shows a total of zero
    // files.
    ClearItems();
    UpdateItemsInfo();
    InitCommon();
}

void TFrmBrisa::FormClose() {
    if (closed_)
        return;
    // Set before anything is torn down: AddFiles and PlayItem test it after processing events, so
    // a window closed in the middle of adding takes no further files and opens nothing in the
    // player. It also makes a second call do nothing.
    closed_ = true;
    FrmBrisaQuery.reset(); // a new join window starts with a fresh options dialog
    FFPlayer.Close(false);
    // A failed write has told the user already; the window closes regardless.
    WriteWorkWindowOptions(TWorkWindow::Join, {OutputFolder, FileNameAddition, OpenDialogVideo.InitialDir});
}

// BtnTaskCancel and BtnTaskPause are in neither list, so this does not lock the user out of a
// running job. The Working flag, which the row handlers test, is not changed here.
void TFrmBrisa::SetWorking(bool on) {
    EnablePlayerControls(!on);
    for (QWidget* control :
         std::initializer_list<QWidget*>{BtnOpen, BtnJoin, BtnDelItem, BtnMoveUp, BtnMovedown, BtnHelp})
        control->setEnabled(!on);
}

void TFrmBrisa::RowMousePress(QObject* sender, QMouseEvent* event) {
    // The menu pops up at a screen position, hence the global coordinates.
    ItemMouseDown(sender, event->button(), event->modifiers(), event->globalPosition().toPoint());
}

void TFrmBrisa::RowDoubleClick(QObject* sender) {
    ItemDblClick(sender);
}

void ShowJoinWindow(const QStringList& files) {
    auto window = std::make_unique<TFrmBrisa>();
    // The zero timer fires once RunModal is handling events, so the files are added with the
    // window already running. The window is also the timer's context: if it is destroyed first,
    // the call is dropped and the raw pointer is never used. The list is captured by value.
    if (!files.isEmpty())
        QTimer::singleShot(0, window.get(), [w = window.get(), files] { w->OpenFiles(files); });
    RunModal(*window);
}
