/*
 * Builds the cut window and takes it through its life: controls first, then signal connections,
 * then saved options, language and keys, and last the empty preview. Much of what it wires up,
 * such as the player, the position bar and the delete button, is inherited from the media window,
 * so the base must be built before this code runs. Options read at creation live in members while
 * the window is open and are written back once, on closing. A caller enters through the function
 * at the end, which runs the window modally and can queue files to open.
 */
#include "cut/UnitSelva.h"

#include "app/OptionsFile.h"
#include "chrome/FormShadow.h"
#include "cut/UnitSelvaQuery.h"
#include "lang/Language.h"
#include "resources/Pictures.h"
#include "widgets/BitmapButton.h"
#include "widgets/Controls.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"
#include "widgets/TrackBar.h"
#include "workwindow/WindowParts.h"

#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include <memory>
#include <tuple>

using namespace parts;

// The order matters: the handlers connect to control pointers that stay null until CreateControls
// has run, and FormCreate works on the finished controls.
TFrmSelva::TFrmSelva(QWidget* parent) : TMediaWindow(parent, "FrmSelva", kRowPitch) {
    CreateControls();
    ConnectHandlers();
    FormCreate();
    AttachShadow(this);
}

// Lookups still queued are dropped, then the running one is waited for. This happens in the
// destructor's body, while the window's members still exist for a lookup that is finishing.
TFrmSelva::~TFrmSelva() {
    keyLookups_.clear();
    keyLookups_.waitForDone();
}

void TFrmSelva::CreateControls() {
    BtnCut = CaptionButton(PanelLeftTop, "BtnCut", {84, 4, 72, 23}, QStringLiteral("Cut"),
                           QStringLiteral("Cut"), 20);
    BtnAddItem = Button(PanelLeftTop, "BtnAddItem", {304, 4, 24, 24}, QStringLiteral("AddItem"),
                        QStringLiteral("Add item"));
    CreatePreviewSide();

    TimerDisPic = new QTimer(this);
    TimerDisPic->setObjectName(QStringLiteral("TimerDisPic"));
    // Milliseconds. This only stores the period; the timer does not tick until it is started.
    TimerDisPic->setInterval(300);
    keyLookups_.setMaxThreadCount(1);
}

// Needs the inherited panels and TrackBarPos to exist already, because the key mark's place is
// computed from the bar's position.
void TFrmSelva::CreatePreviewSide() {
    LabelStep1 = StepLabel("LabelStep1", 0, QStringLiteral("Step 1 - Open a video file"));
    LabelStep2 = StepLabel("LabelStep2", 1, QStringLiteral("Step 2 - Set video clip start and end tags"));
    LabelStep3 = StepLabel("LabelStep3", 2, QStringLiteral("Step 3 - start cutting"));

    BtnPreKey = Button(PanelBtn, "BtnPreKey", {2, 4, 18, 18}, QStringLiteral("PreKey"),
                       QStringLiteral("Previous keyframe"));
    BtnNextFrame = Button(PanelBtn, "BtnNextFrame", {74, 4, 18, 18}, QStringLiteral("NextFrame"),
                          QStringLiteral("Next frame"));
    BtnNextKey = Button(PanelBtn, "BtnNextKey", {98, 4, 18, 18}, QStringLiteral("NextKey"),
                        QStringLiteral("Next keyframe"));

    // A provisional place: InitTags moves both images once the bar's ends are known. The start
    // mark lies 13 pixels into its image, so x 5 puts the mark at 18.
    ImageStart = Control<QLabel>(PanelTrackBar, "ImageStart", {5, 2, 16, 16});
    ImageStart->setPixmap(Picture(QStringLiteral("TagStart"), {16, 16}));
    ImageStart->setToolTip(QStringLiteral("Drag to set start tag"));
    // WhichTag reads this property to choose between StartTag and EndTag. An image without it
    // would count as the start tag, because a missing property converts to 0.
    ImageStart->setProperty("Tag", 0);
    ImageEnd = Control<QLabel>(PanelTrackBar, "ImageEnd", {468, 2, 16, 16});
    ImageEnd->setPixmap(Picture(QStringLiteral("TagEnd"), {16, 16}));
    ImageEnd->setToolTip(QStringLiteral("Drag to set end tag"));
    ImageEnd->setProperty("Tag", 1);
    // Under the tags, so a tag dragged over it keeps its whole picture.
    KeyMark = Control<QWidget>(PanelTrackBar, "KeyMark", {0, TrackBarPos->y() - 5, 3, 6});
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // mark would be invisible.
    KeyMark->setAutoFillBackground(true);
    QPalette grey = KeyMark->palette();
    grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    KeyMark->setPalette(grey);
    KeyMark->hide();
    KeyMark->lower();
    // Until EnableTags switches them on, the mouse filter ignores both images and SetTagTime moves
    // neither tag.
    for (QLabel* tag : {ImageStart, ImageEnd}) {
        tag->setCursor(Qt::PointingHandCursor);
        tag->setEnabled(false);
    }

    LabelTime = Label(PanelCutInfo, "LabelTime", {200, 10}, QStringLiteral("Length: 00:00:00:000"));
    LabelFromTo =
        Label(PanelCutInfo, "LabelFromTo", {160, 36}, QStringLiteral("00:00:00:000  - -  00:00:00:000"));
    BtnSetBegin = Button(PanelCutInfo, "BtnSetBegin", {90, 32, 22, 22}, QStringLiteral("SetBegin"),
                         QStringLiteral("Set as start tag"));
    BtnGoToBegin = Button(PanelCutInfo, "BtnGoToBegin", {122, 32, 22, 22}, QStringLiteral("GoToBegin"),
                          QStringLiteral("Locate to the start tag"));
    BtnGoToEnd = Button(PanelCutInfo, "BtnGoToEnd", {344, 32, 22, 22}, QStringLiteral("GoToEnd"),
                        QStringLiteral("Locate to the end tag"));
    BtnSetEnd = Button(PanelCutInfo, "BtnSetEnd", {376, 32, 22, 22}, QStringLiteral("SetEnd"),
                       QStringLiteral("Set as end tag"));
}

void TFrmSelva::ConnectHandlers() {
    connect(BtnAddItem, &QAbstractButton::clicked, this, &TFrmSelva::BtnAddItemClick);
    connect(BtnDelItem, &QAbstractButton::clicked, this, &TFrmSelva::BtnDelItemClick);
    connect(TimerDisPic, &QTimer::timeout, this, &TFrmSelva::TimerDisPicTimer);
    // The screen size goes through by reference, so whatever FFPlayerFileOpen writes there reaches
    // the caller of the event.
    FFPlayer.OnFileOpen = [this](int64_t duration, int width, int height, int& screenWidth,
                                 int& screenHeight) {
        FFPlayerFileOpen(duration, width, height, screenWidth, screenHeight);
    };
    ConnectJobHandlers();
    ConnectPreviewHandlers();
}

void TFrmSelva::ConnectKeys() {
    // Each row holds a key, the text for it and the buttons it stands for. Space names two
    // buttons, play and pause; the other keys name one each.
    const std::tuple<QKeySequence, const char*, QList<TBitmapButton*>> keys[] = {
        {Qt::Key_Space, "Space", {BtnPlay, BtnPause}},
        {Qt::Key_Right, "Right", {BtnNextFrame}},
        {Qt::Key_Up, "Up", {BtnNextKey}},
        {Qt::Key_Down, "Down", {BtnPreKey}},
        {Qt::Key_I, "I", {BtnSetBegin}},
        {Qt::Key_O, "O", {BtnSetEnd}},
        {Qt::Key_Home, "Home", {BtnGoToBegin}},
        {Qt::Key_End, "End", {BtnGoToEnd}},
        {Qt::Key_Delete, "Delete", {BtnDelItem}},
        {Qt::CTRL | Qt::Key_O, "Ctrl+O", {BtnOpen}}};
    for (const auto& [key, text, buttons] : keys)
        AddKey(key, QLatin1String(text), buttons);
}

// Holds every bitmap button this class declares plus inherited ones. A button added to the class
// needs an entry here as well, or the base class will not get it.
QList<TBitmapButton*> TFrmSelva::BitmapButtons() const {
    return {BtnOpen,    BtnCut,    BtnAddItem,    BtnDelItem,   BtnSetBegin, BtnSetEnd,    BtnGoToBegin,
            BtnGoToEnd, BtnPreKey, BtnPlay,       BtnPause,     BtnStop,     BtnNextFrame, BtnNextKey,
            BtnSound,   BtnSoundx, BtnTaskCancel, BtnTaskPause, BtnHelp};
}

// Loads into members the same four settings that FormClose writes back; a setting added here has
// to be added there too.
void TFrmSelva::FormCreate() {
    Working = false;
    const TWorkWindowOptions options = ReadWorkWindowOptions(TWorkWindow::Cut);
    OutputFolder = options.OutputFolder;
    FileNameAddition = options.FileNameAddition;
    OpenDialogVideo.InitialDir = NormaliseOpenPath(options.OpenPath);
    ExactStart = options.ExactStart;
    ApplyWindowLanguage(this, {QStringLiteral("LabelStep1"), QStringLiteral("LabelStep2"),
                               QStringLiteral("LabelStep3"), QStringLiteral("LabelTitle")});
    ConnectKeys();
    InitWindow();
    MaskFloatingPointExceptions();
    CentreOnScreen();
}

void TFrmSelva::InitWindow() {
    ShowTitleAndSkin(QStringLiteral("Orvia Cutter"), QStringLiteral("Aurel视频剪切"));
    ResetPreview();
    // Colours the selected stretch of the bar, which SetTagTime keeps between the two tags.
    TrackBarPos->SetSelColor(kFrame);
    InitCommon();
}

// The flag makes a second call do nothing, so the player is closed and the options are written
// once. The options dialog can be destroyed before the write because the values saved come from
// the window's own members, not from the dialog's controls.
void TFrmSelva::FormClose() {
    if (closed_)
        return;
    closed_ = true;
    FrmSelvaQuery.reset(); // a new cut window starts with a fresh options dialog
    FFPlayer.Close(false);
    // A failed write has told the user already; the window closes regardless.
    WriteWorkWindowOptions(TWorkWindow::Cut,
                           {OutputFolder, FileNameAddition, OpenDialogVideo.InitialDir, ExactStart});
}

void TFrmSelva::RowMousePress(QObject* sender, QMouseEvent* event) {
    ItemMouseDown(sender, event->button());
}

// The zero timer fires only when an event loop runs, so the files are opened after the modal run
// has begun rather than before it. The list is captured by value, and with the window as the
// timer's context the call is dropped if the window goes first. An empty list opens nothing.
void ShowCutWindow(const QStringList& files) {
    auto window = std::make_unique<TFrmSelva>();
    if (!files.isEmpty())
        QTimer::singleShot(0, window.get(), [w = window.get(), files] { w->OpenFiles(files); });
    RunModal(*window);
}
