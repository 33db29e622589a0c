#include "cut/UnitSelva.h"

#include "app/OptionsFile.h"
#include "chrome/DisabledLook.h"
#include "chrome/FormShadow.h"
#include "chrome/Skin.h"
#include "chrome/TitleStrip.h"
#include "cut/PlayerScreen.h"
#include "cut/UnitSelvaQuery.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "lang/OpenDialogTexts.h"
#include "media/DesktopOpen.h"
#include "media/UnitSelvaFunction.h"
#include "resources/Pictures.h"
#include "widgets/BitmapButton.h"
#include "widgets/Controls.h"
#include "widgets/FlatPanel.h"
#include "widgets/GradientBar.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"
#include "widgets/TrackBar.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cfenv>
#include <memory>

namespace {

const QColor kBackground(0xDB, 0xE4, 0xED); // 15590619
const QColor kPanel(0xAF, 0xC4, 0xD8);      // 14206127
const QColor kFrame(0x32, 0x98, 0xCC);      // 13408306
const QColor kText(0x28, 0x77, 0xA2);       // 10647336

TFlatPanel* Panel(QWidget* parent, const char* name, QRect geometry, QColor colour, bool framed = false) {
    auto* panel = Control<TFlatPanel>(parent, name, geometry);
    panel->SetColor(colour);
    panel->SetFrameColor(kFrame);
    panel->SetFrameVisible(framed);
    return panel;
}

TLabel* Label(QWidget* parent, const char* name, QPoint place, const QString& text) {
    auto* label = Control<TLabel>(parent, name, QRect(place, QSize(0, 0)));
    label->SetText(text);
    return label;
}

// A label whose right edge stays at `right` whatever its text.
TLabel* RightLabel(QWidget* parent, const char* name, int right, int top, const QString& text) {
    auto* label = Control<TLabel>(parent, name, QRect(right - 9, top, 10, 13));
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    label->SetText(text);
    return label;
}

TBitmapButton* Button(QWidget* parent, const char* name, QRect geometry, const QString& picture,
                      const QString& hint = {}) {
    auto* button = Control<TBitmapButton>(parent, name, geometry);
    button->SetPictures(Picture(picture, geometry.size()),
                        Picture(picture + QStringLiteral("_hot"), geometry.size()));
    button->setToolTip(hint);
    return button;
}

TBitmapButton* CaptionButton(QWidget* parent, const char* name, QRect geometry, const QString& picture,
                             const QString& caption, int indent) {
    auto* button = Button(parent, name, geometry, picture);
    button->setText(caption);
    button->SetCaptionIndent(indent);
    return button;
}

void MaskFloatingPointExceptions() {
#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))
    fedisableexcept(FE_ALL_EXCEPT);
#endif
}

} // namespace

TFrmSelva::TFrmSelva(QWidget* parent) : QDialog(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FrmSelva"));
    // The launcher is hidden while this window runs; closing this one must not end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    CreateControls();
    ConnectHandlers();
    FormCreate();
    AttachShadow(this);
}

TFrmSelva::~TFrmSelva() {
    // The components are destroyed before the controls; no handler may reach a control meanwhile.
    FFPlayer.OnFileOpen = nullptr;
    FFPlayer.OnOpenFailed = nullptr;
    FFPlayer.OnPosition2 = nullptr;
    FFPlayer.OnState = nullptr;
    FFEncoderDo.OnProgress = nullptr;
    FFEncoderDo.OnTerminate = nullptr;
}

void TFrmSelva::CreateControls() {
    SetWindowLook(this, {889, 521}, kBackground, kText);

    ImageBk = Control<QLabel>(this, "ImageBk", {0, 0, 889, 521});
    LabelFormTop = Control<QLabel>(this, "LabelFormTop", {0, 0, 889, 31});
    LabelTitle = Label(this, "LabelTitle", {32, 9}, QString());
    LabelTitle->setFont(PixelFont(12, true));
    QPalette white = LabelTitle->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    LabelTitle->setPalette(white);
    LabelTitle->setAttribute(Qt::WA_TransparentForMouseEvents); // the strip under it drags
    BtnSysMinSize =
        Button(this, "BtnSysMinSize", {792, 1, 33, 20}, QStringLiteral("SysMin"), QStringLiteral("Minimize"));
    BtnSysClose =
        Button(this, "BtnSysClose", {825, 1, 47, 20}, QStringLiteral("SysClose"), QStringLiteral("Close"));

    CreateListSide();
    CreatePreviewSide();
    CreateProgressPanel();

    TimerDisPic = new QTimer(this);
    TimerDisPic->setObjectName(QStringLiteral("TimerDisPic"));
    TimerDisPic->setInterval(300);
    OpenDialogVideo.Texts = new TOpenDialogTexts(
        QStringLiteral("OpenDialogVideo"),
        QStringLiteral("Video files|*.3GP;*.ASF;*.AVI;*.AVM;*.AVS;*.DAT;*.FLV;*.MKV;*.MOV;*.MP4;*.MPEG;*.MPG;"
                       "*.NSV;*.OGM;*.RM;*.RMVB;*.TP;*.TS;*.VOB;*.WMV;|All Files|*.*"),
        this);
}

void TFrmSelva::CreateListSide() {
    PanelLeft = Panel(this, "PanelLeft", {10, 39, 366, 472}, kBackground, true);
    PanelLeftTop = Panel(PanelLeft, "PanelLeftTop", {1, 1, 364, 31}, kPanel);
    BtnOpen = CaptionButton(PanelLeftTop, "BtnOpen", {6, 4, 72, 23}, QStringLiteral("Open"),
                            QStringLiteral("Open"), 20);
    BtnCut = CaptionButton(PanelLeftTop, "BtnCut", {84, 4, 72, 23}, QStringLiteral("Cut"),
                           QStringLiteral("Cut"), 20);
    BtnAddItem = Button(PanelLeftTop, "BtnAddItem", {304, 4, 24, 24}, QStringLiteral("AddItem"),
                        QStringLiteral("Add item"));
    BtnDelItem = Button(PanelLeftTop, "BtnDelItem", {334, 4, 24, 24}, QStringLiteral("DelItem"),
                        QStringLiteral("Remove"));

    ScrollBoxList = Control<QScrollArea>(PanelLeft, "ScrollBoxList", {1, 32, 364, 408});
    ScrollBoxList->setFrameShape(QFrame::NoFrame);
    ScrollBoxList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBoxList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBoxList->setWidgetResizable(false);
    ScrollBoxList->viewport()->setAutoFillBackground(true);
    PanelList = Panel(nullptr, "PanelList", {0, 0, 340, kRowPitch}, kBackground);
    ScrollBoxList->setWidget(PanelList);
    ScrollBoxList->verticalScrollBar()->setSingleStep(kRowPitch / 4);

    PanelLeftBottom = Panel(PanelLeft, "PanelLeftBottom", {1, 440, 364, 31}, kPanel);
    LabelItems = Label(PanelLeftBottom, "LabelItems", {8, 10}, QString());
}

void TFrmSelva::CreatePreviewSide() {
    PanelRight = Panel(this, "PanelRight", {376, 39, 504, 472}, kBackground, true);
    PanelRightTop = Panel(PanelRight, "PanelRightTop", {1, 1, 502, 31}, kPanel);
    BtnHelp =
        Button(PanelRightTop, "BtnHelp", {472, 4, 24, 24}, QStringLiteral("Help"), QStringLiteral("Help"));

    PanelPlayer = Panel(PanelRight, "PanelPlayer", {8, 39, 488, 289}, Qt::black);
    PlayerScreen = new TPlayerScreen(PanelPlayer); // under the start hint
    PanelSM = Panel(PanelPlayer, "PanelSM", {69, 94, 350, 100}, Qt::black);
    ImageSM = Control<QLabel>(PanelSM, "ImageSM", {8, 14, 72, 72});
    ImageSM->setPixmap(Picture(QStringLiteral("StartHint"), {72, 72}));
    QPalette stepColours = palette();
    stepColours.setColor(QPalette::WindowText, QColor(0xE6, 0xF0, 0xF8));
    int stepTop = 22;
    for (auto [label, name, text] :
         {std::tuple{&LabelStep1, "LabelStep1", "Step 1 - Open a video file"},
          std::tuple{&LabelStep2, "LabelStep2", "Step 2 - Set video clip start and end tags"},
          std::tuple{&LabelStep3, "LabelStep3", "Step 3 - start cutting"}}) {
        *label = Label(PanelSM, name, {94, stepTop}, QString());
        (*label)->setFont(PixelFont(12));
        (*label)->setPalette(stepColours);
        (*label)->SetText(QLatin1String(text));
        stepTop += 20;
    }

    CreatePlayerButtons();

    PanelTrackBar = Panel(PanelRight, "PanelTrackBar", {8, 360, 488, 38}, kBackground);
    TrackBarPos = Control<TTrackBar>(PanelTrackBar, "TrackBarPos", {8, 18, 472, 16});
    TrackBarPos->SetMax(500);
    ImageStart = Control<QLabel>(PanelTrackBar, "ImageStart", {5, 2, 16, 16});
    ImageStart->setPixmap(Picture(QStringLiteral("TagStart"), {16, 16}));
    ImageStart->setToolTip(QStringLiteral("Drag to set start tag"));
    ImageStart->setProperty("Tag", 0);
    ImageEnd = Control<QLabel>(PanelTrackBar, "ImageEnd", {468, 2, 16, 16});
    ImageEnd->setPixmap(Picture(QStringLiteral("TagEnd"), {16, 16}));
    ImageEnd->setToolTip(QStringLiteral("Drag to set end tag"));
    ImageEnd->setProperty("Tag", 1);
    for (QLabel* tag : {ImageStart, ImageEnd}) {
        tag->setCursor(Qt::PointingHandCursor);
        tag->setEnabled(false);
    }

    PanelCutInfo = Panel(PanelRight, "PanelCutInfo", {8, 402, 488, 62}, kPanel);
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

void TFrmSelva::CreatePlayerButtons() {
    PanelBtn = Panel(PanelRight, "PanelBtn", {8, 332, 488, 26}, kBackground);
    BtnPreKey = Button(PanelBtn, "BtnPreKey", {2, 4, 18, 18}, QStringLiteral("PreKey"),
                       QStringLiteral("Previous keyframe"));
    BtnPlay = Button(PanelBtn, "BtnPlay", {26, 4, 18, 18}, QStringLiteral("Play"), QStringLiteral("Play"));
    BtnPause =
        Button(PanelBtn, "BtnPause", {26, 4, 18, 18}, QStringLiteral("Pause"), QStringLiteral("Pause"));
    BtnPause->hide();
    BtnStop = Button(PanelBtn, "BtnStop", {50, 4, 18, 18}, QStringLiteral("Stop"), QStringLiteral("Stop"));
    BtnNextFrame = Button(PanelBtn, "BtnNextFrame", {74, 4, 18, 18}, QStringLiteral("NextFrame"),
                          QStringLiteral("Next frame"));
    BtnNextKey = Button(PanelBtn, "BtnNextKey", {98, 4, 18, 18}, QStringLiteral("NextKey"),
                        QStringLiteral("Next keyframe"));
    LabelVideoLenInfo =
        Label(PanelBtn, "LabelVideoLenInfo", {130, 7}, QStringLiteral("00:00:00:000 / 00:00:00:000"));
    BtnSound =
        Button(PanelBtn, "BtnSound", {354, 4, 18, 18}, QStringLiteral("Sound"), QStringLiteral("Mute"));
    BtnSound->SetTag(0);
    BtnSoundx =
        Button(PanelBtn, "BtnSoundx", {354, 4, 18, 18}, QStringLiteral("Muted"), QStringLiteral("Not muted"));
    BtnSoundx->SetTag(1);
    BtnSoundx->hide();
    TrackBarA = Control<TTrackBar>(PanelBtn, "TrackBarA", {376, 5, 110, 16});
    TrackBarA->SetMax(128);
    TrackBarA->SetPageSize(16);
    TrackBarA->setToolTip(QStringLiteral("Volume"));
}

void TFrmSelva::CreateProgressPanel() {
    PanelProcess = Panel(this, "PanelProcess", {244, 200, 400, 120}, kPanel, true);
    LabelNum = RightLabel(PanelProcess, "LabelNum", 371, 15, QStringLiteral("1/1"));
    ProgressBarTotal = Control<TGradientBar>(PanelProcess, "ProgressBarTotal", {27, 35, 344, 16});
    ProgressBarTotal->SetBarColor(kFrame);
    ProgressBarTotal->SetBackColor(kBackground);
    LabelOutPutTitle = RightLabel(PanelProcess, "LabelOutPutTitle", 89, 59, QStringLiteral("Output:"));
    LabelOutPut = Label(PanelProcess, "LabelOutPut", {97, 59}, QString());
    LabelSpeedTitle = RightLabel(PanelProcess, "LabelSpeedTitle", 89, 77, QStringLiteral("Speed:"));
    LabelSpeed = Label(PanelProcess, "LabelSpeed", {97, 77}, QString());
    BtnTaskPause = CaptionButton(PanelProcess, "BtnTaskPause", {210, 84, 78, 26},
                                 QStringLiteral("TaskButton"), QStringLiteral("Pause"), 0);
    BtnTaskCancel = CaptionButton(PanelProcess, "BtnTaskCancel", {292, 84, 78, 26},
                                  QStringLiteral("TaskButton"), QStringLiteral("Cancel"), 0);
    PanelProcess->hide();
}

void TFrmSelva::ConnectHandlers() {
    AttachTitleStrip(LabelFormTop);
    connect(BtnSysMinSize, &QAbstractButton::clicked, this, &TFrmSelva::BtnSysMinSizeClick);
    connect(BtnSysClose, &QAbstractButton::clicked, this, &TFrmSelva::BtnSysCloseClick);
    connect(BtnAddItem, &QAbstractButton::clicked, this, &TFrmSelva::BtnAddItemClick);
    connect(BtnDelItem, &QAbstractButton::clicked, this, &TFrmSelva::BtnDelItemClick);
    connect(BtnHelp, &QAbstractButton::clicked, this, &TFrmSelva::BtnHelpClick);
    connect(TimerDisPic, &QTimer::timeout, this, &TFrmSelva::TimerDisPicTimer);
    FFPlayer.OnFileOpen = [this](int64_t duration, int width, int height, int& screenWidth,
                                 int& screenHeight) {
        FFPlayerFileOpen(duration, width, height, screenWidth, screenHeight);
    };
    ConnectJobHandlers();
    ConnectPreviewHandlers();
}

QList<TBitmapButton*> TFrmSelva::BitmapButtons() const {
    return {BtnOpen,    BtnCut,    BtnAddItem,    BtnDelItem,   BtnSetBegin, BtnSetEnd,    BtnGoToBegin,
            BtnGoToEnd, BtnPreKey, BtnPlay,       BtnPause,     BtnStop,     BtnNextFrame, BtnNextKey,
            BtnSound,   BtnSoundx, BtnTaskCancel, BtnTaskPause, BtnHelp};
}

void TFrmSelva::FormCreate() {
    Working = false;
    const TWorkWindowOptions options = ReadWorkWindowOptions(TWorkWindow::Cut);
    OutputFolder = options.OutputFolder;
    FileNameAddition = options.FileNameAddition;
    OpenDialogVideo.InitialDir = NormaliseOpenPath(options.OpenPath);
    ApplyWindowLanguage(this, {QStringLiteral("LabelStep1"), QStringLiteral("LabelStep2"),
                               QStringLiteral("LabelStep3"), QStringLiteral("LabelTitle")});
    InitWindow();
    MaskFloatingPointExceptions();
    CentreOnScreen();
}

void TFrmSelva::InitWindow() {
    LabelTitle->SetText(CurrentLanguage() == QLatin1String("Chinese") ? QStringLiteral("Aurel视频剪切")
                                                                      : QStringLiteral("Orvia Cutter"));
    setWindowTitle(LabelTitle->text());
    DrawSkin(this, ImageBk, SkinFace(devicePixelRatioF()));
    ResetPreview();
    TrackBarPos->SetSelColor(kFrame);
    ShowNormalPictureWhenDisabled(BitmapButtons());
    PanelProcess->hide();
    TrackBarA->SetPosition(TrackBarA->Max() / 2);
    BtnTaskPause->setText(Msg(MS_BtnPause));
    BtnTaskCancel->setText(Msg(MS_Cancel));
}

void TFrmSelva::CentreOnScreen() {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TFrmSelva::FormCloseQuery() {
    if (!PanelProcess->isHidden())
        return false;
    FFEncoderDo.OnProgress = nullptr;
    FFEncoderDo.OnTerminate = nullptr;
    FFEncoderDo.Stop(true);
    FFPlayer.OnPosition2 = nullptr;
    FFPlayer.OnState = nullptr;
    return true;
}

void TFrmSelva::FormClose() {
    if (closed_)
        return;
    closed_ = true;
    FrmSelvaQuery.reset(); // a new cut window starts with a fresh options dialog
    FFPlayer.Close(false);
    // A failed write has told the user already; the window closes regardless.
    WriteWorkWindowOptions(TWorkWindow::Cut, {OutputFolder, FileNameAddition, OpenDialogVideo.InitialDir});
}

void TFrmSelva::closeEvent(QCloseEvent* event) {
    if (!closed_ && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    closing_ = true;
    QDialog::closeEvent(event); // ends the modal run through reject()
}

void TFrmSelva::reject() {
    // Escape and the dialog's own rejection take the same road as any other close.
    if (closing_)
        QDialog::reject();
    else
        close();
}

void TFrmSelva::BtnSysMinSizeClick() {
    MinimizeApplication();
}

void TFrmSelva::BtnSysCloseClick() {
    close();
}

QString TFrmSelva::HelpPage() const {
    const bool chinese = CurrentLanguage() == QLatin1String("Chinese");
    return ProgramFolder() + QStringLiteral("Help/") +
           (chinese ? QStringLiteral("index_zh.html") : QStringLiteral("index.html"));
}

void TFrmSelva::BtnHelpClick() {
    OpenWithDesktopOrSay(HelpPage());
}

bool TFrmSelva::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && PanelList->isAncestorOf(widget)) {
            ItemMouseDown(watched, static_cast<QMouseEvent*>(event)->button());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShowCutWindow() {
    auto window = std::make_unique<TFrmSelva>();
    RunModal(*window);
}
