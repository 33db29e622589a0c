/*
 * Builds the controls the work windows share, connects the player's and the caption bar's buttons,
 * and handles closing, dropped files and the list rows. The constructor creates the controls
 * before it connects them, and a derived window then adds its own. Rows are made with NewRow and
 * NewThumbnail and handed to WatchRow; from then on eventFilter sends their presses and double
 * clicks to the derived window, where ItemIndexOf can turn the clicked control into a row number.
 * Closing runs through closeEvent, which FormCloseQuery can refuse while the progress panel is up.
 */
#include "workwindow/MediaWindow.h"

#include "chrome/DisabledLook.h"
#include "chrome/Skin.h"
#include "chrome/TitleStrip.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "lang/OpenDialogTexts.h"
#include "media/DesktopOpen.h"
#include "media/UnitSelvaFunction.h"
#include "resources/Pictures.h"
#include "widgets/BitmapButton.h"
#include "widgets/Controls.h"
#include "widgets/DroppedFiles.h"
#include "widgets/FlatPanel.h"
#include "widgets/GradientBar.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"
#include "widgets/TrackBar.h"
#include "workwindow/PlayerScreen.h"
#include "workwindow/WindowParts.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

using namespace parts;

TMediaWindow::TMediaWindow(QWidget* parent, const char* objectName, int rowPitch)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), rowPitch_(rowPitch) {
    setObjectName(QLatin1String(objectName));
    // The launcher is hidden while this window runs; closing this one must not end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAcceptDrops(true);
    // These four come before the connections below, which use the buttons they create. The
    // progress panel is made last, so it lies above the other panels.
    CreateFrame();
    CreateListSide();
    CreatePreviewSide();
    CreateProgressPanel();
    OpenDialogVideo.Texts = new TOpenDialogTexts(
        QStringLiteral("OpenDialogVideo"),
        QStringLiteral("Video files|*.3GP;*.ASF;*.AVI;*.AVM;*.AVS;*.DAT;*.FLV;*.MKV;*.MOV;*.MP4;*.MPEG;*.MPG;"
                       "*.NSV;*.OGM;*.RM;*.RMVB;*.TP;*.TS;*.VOB;*.WMV;|All Files|*.*"),
        this);

    AttachTitleStrip(LabelFormTop);
    connect(BtnSysMinSize, &QAbstractButton::clicked, this, &TMediaWindow::BtnSysMinSizeClick);
    connect(BtnSysClose, &QAbstractButton::clicked, this, &TMediaWindow::BtnSysCloseClick);
    connect(BtnHelp, &QAbstractButton::clicked, this, &TMediaWindow::BtnHelpClick);
    connect(BtnPlay, &QAbstractButton::clicked, this, &TMediaWindow::BtnPlayClick);
    // Both buttons run the same toggle, which asks the player for its state, so it does not matter
    // which one was clicked.
    connect(BtnPause, &QAbstractButton::clicked, this, &TMediaWindow::BtnPlayClick);
    // The handler needs to know which of the two was clicked, as it reads that button's Tag.
    for (TBitmapButton* button : {BtnSound, BtnSoundx})
        connect(button, &QAbstractButton::clicked, this, [this, button] { BtnSoundClick(button); });
    connect(TrackBarA, &TTrackBar::Changed, this, &TMediaWindow::TrackBarAChange);
    // Only the player's state is attached here; the transcoder's events are attached in
    // ConnectRunHandlers.
    FFPlayer.OnState = [this](ff::TPlayState state) { FFPlayerState(state); };
}

TMediaWindow::~TMediaWindow() {
    // The components are destroyed before the controls; no handler may reach a control meanwhile.
    FFPlayer.OnFileOpen = nullptr;
    FFPlayer.OnOpenFailed = nullptr;
    FFPlayer.OnPosition2 = nullptr;
    FFPlayer.OnState = nullptr;
    FFEncoderDo.OnProgress = nullptr;
    FFEncoderDo.OnTerminate = nullptr;
}

void TMediaWindow::CreateFrame() {
    SetWindowLook(this, {889, 521}, kBackground, kText);
    // The creation order is the stacking order: the skin picture covers the whole window and has
    // to come first, then the caption strip, then the title and buttons, which would otherwise get
    // no clicks.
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
}

void TMediaWindow::CreateListSide() {
    // The three parts inside are stacked without gaps: 1 + 31 = 32, 32 + 408 = 440 and 440 + 31 =
    // 471 of 472, which leaves one pixel free at each edge. Changing one height means moving the
    // parts below it.
    PanelLeft = Panel(this, "PanelLeft", {10, 39, 366, 472}, kBackground, true);
    PanelLeftTop = Panel(PanelLeft, "PanelLeftTop", {1, 1, 364, 31}, kPanel);
    BtnOpen = CaptionButton(PanelLeftTop, "BtnOpen", {6, 4, 72, 23}, QStringLiteral("Open"),
                            QStringLiteral("Open"), 20);
    BtnDelItem = Button(PanelLeftTop, "BtnDelItem", {334, 4, 24, 24}, QStringLiteral("DelItem"),
                        QStringLiteral("Remove"));

    ScrollBoxList = Control<QScrollArea>(PanelLeft, "ScrollBoxList", {1, 32, 364, 408});
    ScrollBoxList->setFrameShape(QFrame::NoFrame);
    ScrollBoxList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBoxList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The list panel keeps the size it is given, so code that adds or removes rows has to resize
    // it; the scroll range follows from that size.
    ScrollBoxList->setWidgetResizable(false);
    ScrollBoxList->viewport()->setAutoFillBackground(true);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    PanelList = Panel(nullptr, "PanelList", {0, 0, 340, rowPitch_}, kBackground);
    ScrollBoxList->setWidget(PanelList);
    // Four steps scroll by one row, when the pitch divides by 4.
    ScrollBoxList->verticalScrollBar()->setSingleStep(rowPitch_ / 4);

    PanelLeftBottom = Panel(PanelLeft, "PanelLeftBottom", {1, 440, 364, 31}, kPanel);
    LabelItems = Label(PanelLeftBottom, "LabelItems", {8, 10}, QString());
}

void TMediaWindow::CreatePreviewSide() {
    PanelRight = Panel(this, "PanelRight", {376, 39, 504, 472}, kBackground, true);
    PanelRightTop = Panel(PanelRight, "PanelRightTop", {1, 1, 502, 31}, kPanel);
    BtnHelp =
        Button(PanelRightTop, "BtnHelp", {472, 4, 24, 24}, QStringLiteral("Help"), QStringLiteral("Help"));

    PanelPlayer = Panel(PanelRight, "PanelPlayer", {8, 39, 488, 289}, Qt::black);
    PlayerScreen = new TPlayerScreen(PanelPlayer); // under the start hint
    PanelSM = Panel(PanelPlayer, "PanelSM", {69, 94, 350, 100}, Qt::black);
    ImageSM = Control<QLabel>(PanelSM, "ImageSM", {8, 14, 72, 72});
    ImageSM->setPixmap(Picture(QStringLiteral("StartHint"), {72, 72}));

    PanelBtn = Panel(PanelRight, "PanelBtn", {8, 332, 488, 26}, kBackground);
    BtnPlay = Button(PanelBtn, "BtnPlay", {26, 4, 18, 18}, QStringLiteral("Play"), QStringLiteral("Play"));
    // Lies exactly over BtnPlay; ShowPlayButton keeps one of the two visible.
    BtnPause =
        Button(PanelBtn, "BtnPause", {26, 4, 18, 18}, QStringLiteral("Pause"), QStringLiteral("Pause"));
    BtnPause->hide();
    BtnStop = Button(PanelBtn, "BtnStop", {50, 4, 18, 18}, QStringLiteral("Stop"), QStringLiteral("Stop"));
    LabelVideoLenInfo =
        Label(PanelBtn, "LabelVideoLenInfo", {130, 7}, QStringLiteral("00:00:00:000 / 00:00:00:000"));
    BtnSound =
        Button(PanelBtn, "BtnSound", {354, 4, 18, 18}, QStringLiteral("Sound"), QStringLiteral("Mute"));
    BtnSound->SetTag(0);
    BtnSoundx =
        Button(PanelBtn, "BtnSoundx", {354, 4, 18, 18}, QStringLiteral("Muted"), QStringLiteral("Not muted"));
    BtnSoundx->SetTag(1);
    // Has to start hidden, as ApplySound takes this button being shown to mean muted.
    BtnSoundx->hide();
    TrackBarA = Control<TTrackBar>(PanelBtn, "TrackBarA", {376, 5, 110, 16});
    TrackBarA->SetMax(128);
    TrackBarA->SetPageSize(16);
    TrackBarA->setToolTip(QStringLiteral("Volume"));

    PanelTrackBar = Panel(PanelRight, "PanelTrackBar", {8, 360, 488, 38}, kBackground);
    TrackBarPos = Control<TTrackBar>(PanelTrackBar, "TrackBarPos", {8, 18, 472, 16});
    // The groove is 472 - 10 - 9 = 453 pixels wide, so 500 steps are finer than the mouse can
    // pick. In a ten-minute file one step is 1.2 seconds.
    TrackBarPos->SetMax(500);
    PanelCutInfo = Panel(PanelRight, "PanelCutInfo", {8, 402, 488, 62}, kPanel);
}

TLabel* TMediaWindow::StepLabel(const char* name, int index, const QString& text) {
    // Lines are 20 pixels apart: index 0 is at y 22, index 1 at 42, index 2 at 62, in a panel 100
    // pixels high.
    TLabel* label = Label(PanelSM, name, {94, 22 + 20 * index}, QString());
    label->setFont(PixelFont(12));
    QPalette stepColour = palette();
    stepColour.setColor(QPalette::WindowText, QColor(0xE6, 0xF0, 0xF8));
    label->setPalette(stepColour);
    label->SetText(text);
    return label;
}

void TMediaWindow::CreateProgressPanel() {
    // Already centred in the 889 x 521 window, (889 - 400) / 2 = 244 and (521 - 120) / 2 = 200;
    // BeginWork works this out again from the actual sizes. The texts and positions set here are
    // starting values, which BeginWork and ShowCompleted change.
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

void TMediaWindow::ShowTitleAndSkin(const QString& title, const QString& chineseTitle) {
    // Only the exact language name "Chinese" selects the second title; any other language gets the
    // first.
    LabelTitle->SetText(CurrentLanguage() == QLatin1String("Chinese") ? chineseTitle : title);
    setWindowTitle(LabelTitle->text());
    DrawSkin(this, ImageBk, SkinFace(devicePixelRatioF()));
}

// Calls the pure virtual BitmapButtons, so it must not be called from this class's constructor,
// and the derived window's buttons have to exist by then.
void TMediaWindow::InitCommon() {
    ShowNormalPictureWhenDisabled(BitmapButtons());
    PanelProcess->hide();
    // Moving the slider from 0 to 64 emits Changed, so TrackBarAChange also sends the volume to
    // the player and lifts any mute.
    TrackBarA->SetPosition(TrackBarA->Max() / 2);
    BtnTaskPause->setText(Msg(MS_BtnPause));
    BtnTaskCancel->setText(Msg(MS_Cancel));
}

void TMediaWindow::CentreOnScreen() {
    // There may be no screen at all; the window then stays where it is.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// More than a question: a true answer has already stopped the transcoder and detached handlers
// that are not attached again here, so the caller must go on to close.
bool TMediaWindow::FormCloseQuery() {
    if (!PanelProcess->isHidden())
        return false;
    // Detached before the stop, so that an end event it brings cannot reach a window that is
    // closing.
    FFEncoderDo.OnProgress = nullptr;
    FFEncoderDo.OnTerminate = nullptr;
    FFEncoderDo.Stop(true);
    FFPlayer.OnPosition2 = nullptr;
    FFPlayer.OnState = nullptr;
    return true;
}

void TMediaWindow::closeEvent(QCloseEvent* event) {
    // With closed_ set, the question is skipped and the close cannot be refused.
    if (!closed_ && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    // Set before the base call, because QDialog::closeEvent calls reject() on a visible dialog.
    // Without the flag, reject() would call close() again instead of ending the dialog.
    closing_ = true;
    QDialog::closeEvent(event); // ends the modal run through reject()
}

void TMediaWindow::reject() {
    // The dialog's own rejection takes the same road as any other close.
    if (closing_)
        QDialog::reject();
    else
        close();
}

void TMediaWindow::BtnSysMinSizeClick() {
    MinimizeApplication();
}

void TMediaWindow::BtnSysCloseClick() {
    close();
}

QString TMediaWindow::HelpPage() const {
    const bool chinese = CurrentLanguage() == QLatin1String("Chinese");
    // The folder name is appended directly, so ProgramFolder() has to end with a separator.
    return ProgramFolder() + QStringLiteral("Help/") +
           (chinese ? QStringLiteral("index_zh.html") : QStringLiteral("index.html"));
}

void TMediaWindow::BtnHelpClick() {
    OpenWithDesktopOrSay(HelpPage());
}

// ---- the list rows

void TMediaWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers the drop only if the drag was accepted here.
    if (!Working && !DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMediaWindow::dropEvent(QDropEvent* event) {
    const QStringList files = DroppedFiles(event->mimeData());
    // Checked again, since a job may have started after the drag entered.
    if (Working || files.isEmpty())
        return;
    event->acceptProposedAction();
    OpenFiles(files);
}

bool TMediaWindow::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if (press || doubleClick) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // A widget is not its own ancestor, so a press on the empty part of the list panel passes
        // through untouched.
        if (widget && PanelList->isAncestorOf(widget)) {
            if (press)
                RowMousePress(watched, static_cast<QMouseEvent*>(event));
            else
                RowDoubleClick(watched);
            // The event ends here: controls in a row never see the press themselves, and whatever
            // a click on them should do belongs in RowMousePress. Qt sends a press before the
            // double click, so RowDoubleClick follows a RowMousePress.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int TMediaWindow::ItemIndexOf(QObject* control) {
    if (!control)
        return -1;
    // A control without the property reads as 0, the same as no row. A thumbnail without a Tag in
    // a row with Tag 3 gives index 2. A control in a row must not carry a positive Tag of its own
    // unless it is the row's number.
    int tag = control->property("Tag").toInt();
    QObject* parent = control->parent();
    if (tag <= 0 && parent)
        tag = parent->property("Tag").toInt();
    if (tag <= 0 && parent && parent->parent())
        tag = parent->parent()->property("Tag").toInt();
    return tag > 0 ? tag - 1 : -1;
}

TFlatPanel* TMediaWindow::NewRow(int index, QRect geometry) {
    auto* row = new TFlatPanel(PanelList);
    // ScrollRowIntoView expects the row at y = index * rowPitch_, so the geometry has to follow
    // that.
    row->setGeometry(geometry);
    row->SetColor(kBackground);
    // Counted from 1 because 0 means no row. When rows are removed or reordered, the Tags have to
    // be renumbered.
    row->SetTag(index + 1);
    return row;
}

QLabel* TMediaWindow::NewThumbnail(QWidget* row, QRect geometry) {
    auto* image = new QLabel(row);
    image->setGeometry(geometry);
    // As many pixels as the screen shows in the square, so a picture is not drawn small and doubled.
    const qreal ratio = row->devicePixelRatioF();
    // A 60 x 40 label at a ratio of 1.5 gets 90 x 60 pixels; the ratio set below makes them draw
    // at 60 x 40 again.
    QPixmap black(geometry.size() * ratio);
    black.setDevicePixelRatio(ratio);
    black.fill(Qt::black);
    image->setPixmap(black);
    return image;
}

void TMediaWindow::WatchRow(QWidget* row) {
    row->installEventFilter(this);
    // Finds nested controls too, but only those that exist now, so the row has to be filled before
    // this call.
    for (QWidget* control : row->findChildren<QWidget*>())
        control->installEventFilter(this);
}

void TMediaWindow::PaintRow(TFlatPanel* row, bool selected) {
    row->SetColor(selected ? kPanel : kBackground);
}

void TMediaWindow::ScrollRowIntoView(int index) {
    QScrollBar* scroll = ScrollBoxList->verticalScrollBar();
    // Scrolls no further than needed: a row above the view goes to its top, one below to its
    // bottom. With a pitch of 80, a view of 408 and the list at 0, row 5 spans 400 to 480, so the
    // list scrolls to 400 - 408 + 80 = 72. The list panel must have its new height first, or the
    // scroll bar cuts the value to the old range.
    const int y = index * rowPitch_;
    const int clientHeight = ScrollBoxList->viewport()->height();
    if (y < scroll->value())
        scroll->setValue(y);
    else if (clientHeight + scroll->value() < y + rowPitch_)
        scroll->setValue(y - clientHeight + rowPitch_);
}

void TMediaWindow::ShowItemsInfo(int count, const QString& total) {
    // Only a count of 1 takes the singular text; 0 takes the plural. The language texts mark the
    // count with "1%" and the total with "2%".
    const QString text = ReplacePlaceholder(Msg(count == 1 ? MS_Items1 : MS_Items2), QStringLiteral("1%"),
                                            QString::number(count));
    LabelItems->SetText(ReplacePlaceholder(text, QStringLiteral("2%"), total));
}
