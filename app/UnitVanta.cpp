/*
 * Builds the launcher window, starts the two work windows from it and saves the language when it
 * closes. Construction creates the controls, then connects them, then runs FormCreate, which needs
 * both the controls and the language menu. Button clicks, dropped files and files from the command
 * line all end in RunMode, which hides the launcher for as long as the work window runs. Closing
 * goes through FormClose, whose Closed signal EndProgramWithLauncher ties to the end of the event
 * loop.
 */
#include "app/UnitVanta.h"

#include "app/OptionsFile.h"
#include "chrome/FormShadow.h"
#include "chrome/Skin.h"
#include "chrome/TitleStrip.h"
#include "cut/UnitSelva.h"
#include "join/UnitBrisa.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "resources/Pictures.h"
#include "widgets/BitmapButton.h"
#include "widgets/Controls.h"
#include "widgets/DroppedFiles.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include <exception>

namespace {

const QColor kBackground(0xDB, 0xE4, 0xED);
const QColor kText(0x28, 0x77, 0xA2);

} // namespace

TFrmVanta::TFrmVanta(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FrmVanta"));
    setAcceptDrops(true);
    CreateControls();
    ConnectHandlers();
    FormCreate();
}

TFrmVanta::~TFrmVanta() = default;

// Creation order is also stacking order, since later siblings lie above earlier ones: the
// background comes first, then the title strip, then what must be seen or clicked on top of them.
// The texts set here are placeholders until a language is applied.
void TFrmVanta::CreateControls() {
    SetWindowLook(this, {404, 232}, kBackground, kText);

    ImageBk = Control<QLabel>(this, "ImageBk", {0, 0, 404, 232});
    LabelFormTop = Control<QLabel>(this, "LabelFormTop", {0, 0, 404, 31});

    LabelTitle = Control<TLabel>(this, "LabelTitle", {32, 9, 0, 0});
    LabelTitle->setFont(PixelFont(12, true));
    QPalette white = LabelTitle->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    LabelTitle->setPalette(white);
    LabelTitle->setAttribute(Qt::WA_TransparentForMouseEvents); // the strip under it drags

    Language = Control<QLabel>(this, "Language", {365, 36, 18, 13});
    Language->setPixmap(Picture(QStringLiteral("Flag"), {18, 13}));
    Language->setCursor(Qt::PointingHandCursor);
    PopupMenuLanguage = new QMenu(this);
    PopupMenuLanguage->setObjectName(QStringLiteral("PopupMenuLanguage"));

    LabelWizard = Control<TLabel>(this, "LabelWizard", {11, 196, 384, 18});
    LabelWizard->SetAutoSize(false);
    LabelWizard->setAlignment(Qt::AlignCenter);
    LabelWizard->SetText(QStringLiteral("Please select the mode you want to use"));

    BtnSysMinSize = Control<TBitmapButton>(this, "BtnSysMinSize", {304, 1, 33, 20});
    BtnSysMinSize->SetPictures(Picture(QStringLiteral("SysMin"), {33, 20}),
                               Picture(QStringLiteral("SysMin_hot"), {33, 20}));
    BtnSysMinSize->setToolTip(QStringLiteral("Minimize"));
    BtnSysClose = Control<TBitmapButton>(this, "BtnSysClose", {337, 1, 47, 20});
    BtnSysClose->SetPictures(Picture(QStringLiteral("SysClose"), {47, 20}),
                             Picture(QStringLiteral("SysClose_hot"), {47, 20}));
    BtnSysClose->setToolTip(QStringLiteral("Close"));

    // Both mode buttons share size and look. The first spans x 95 to 200 and the second starts at
    // 205, which leaves a gap of four pixels between them.
    auto modeButton = [this](const char* name, QRect geometry, const QString& picture,
                             const QString& caption) {
        auto* button = Control<TBitmapButton>(this, name, geometry);
        button->SetPictures(Picture(picture, {84, 84}), Picture(picture + QStringLiteral("_hot"), {84, 84}));
        button->setFont(PixelFont(15));
        button->SetCaptionOffset(95);
        button->setText(caption);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };
    BtnCut = modeButton("BtnCut", {95, 62, 106, 126}, QStringLiteral("ModeCut"), QStringLiteral("Cut"));
    BtnJoin = modeButton("BtnJoin", {205, 62, 106, 126}, QStringLiteral("ModeJoin"), QStringLiteral("Join"));
}

// Runs after CreateControls, because each connection needs its control to exist. Both mode buttons
// share one leave handler, as leaving either of them restores the same general hint.
void TFrmVanta::ConnectHandlers() {
    AttachTitleStrip(LabelFormTop);
    // A QLabel has no clicked signal, so its mouse events are watched through the filter.
    Language->installEventFilter(this); // a click opens the language menu
    connect(BtnSysMinSize, &QAbstractButton::clicked, this, &TFrmVanta::BtnSysMinSizeClick);
    connect(BtnSysClose, &QAbstractButton::clicked, this, &TFrmVanta::BtnSysCloseClick);
    connect(BtnCut, &QAbstractButton::clicked, this, &TFrmVanta::BtnCutClick);
    connect(BtnJoin, &QAbstractButton::clicked, this, &TFrmVanta::BtnJoinClick);
    connect(BtnCut, &TBitmapButton::MouseEntered, this, &TFrmVanta::BtnCutMouseEnter);
    connect(BtnJoin, &TBitmapButton::MouseEntered, this, &TFrmVanta::BtnJoinMouseEnter);
    connect(BtnCut, &TBitmapButton::MouseLeft, this, &TFrmVanta::BtnCutMouseLeave);
    connect(BtnJoin, &TBitmapButton::MouseLeft, this, &TFrmVanta::BtnCutMouseLeave);
}

// The order matters: ApplyLanguage looks names up in the list that BuildLanguageMenu fills, so the
// menu must be built before the saved language is applied. The flag picture must already be set
// too, since the menu borrows it for languages without a bitmap.
void TFrmVanta::FormCreate() {
    ProgramFolder(); // computed and kept on first use
    AttachShadow(this);
    LanguageNames.clear();
    ImageListLanguage.clear();
    DrawSkin(this, ImageBk, SkinFace(devicePixelRatioF()));
    BuildLanguageMenu();
    SetCurrentLanguage(ReadLanguageOption());
    // ApplyLanguage does nothing for the current language, so the saved one must not be current.
    const QString saved = CurrentLanguage();
    // With "English" saved and listed, the current name goes from empty to "English" and
    // everything is loaded. With a saved name that is not listed, ApplyLanguage returns early, the
    // name stays empty and the fallback below takes over.
    SetCurrentLanguage(QString());
    ApplyLanguage(saved);
    // No listed language: the built-in English texts rather than empty messages and title.
    if (CurrentLanguage().isEmpty()) {
        LoadDefaultMessages();
        SetTitleAndFonts(QString());
    }
    CentreOnScreen();
}

QString TFrmVanta::ProgramTitle(const QString& languageName) {
    return languageName == QLatin1String("Chinese") ? QStringLiteral("Aurel视频剪切合并")
                                                    : QStringLiteral("Orvia Cutter Joiner");
}

// Reads the hint from the message table, so the messages must be loaded before this runs. An empty
// name gives the English title and Tahoma.
void TFrmVanta::SetTitleAndFonts(const QString& languageName) {
    const bool chinese = languageName == QLatin1String("Chinese");
    const QString title = ProgramTitle(languageName);
    const QString family = chinese ? QStringLiteral("微软雅黑") : QStringLiteral("Tahoma");

    QFont launcherFont = font();
    launcherFont.setFamily(family);
    setFont(launcherFont);
    // These three carry fonts of their own, so the window's font does not replace theirs. Changing
    // just the family on a copy keeps each one's size and weight.
    for (QWidget* control :
         {static_cast<QWidget*>(BtnCut), static_cast<QWidget*>(BtnJoin), static_cast<QWidget*>(LabelTitle)}) {
        QFont own = control->font();
        own.setFamily(family);
        control->setFont(own);
    }
    LabelTitle->SetText(title + QLatin1Char(' ') + QLatin1String(kVersion));
    LabelWizard->SetText(Msg(MS_WizardInfo1));
}

// Centres within the area left free by panels. For a free area of 1920 x 1080 at the origin, the
// centre is (959, 539); less the window's own centre (201, 115), that puts the top-left corner at
// (758, 424).
void TFrmVanta::CentreOnScreen() {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The guard is declared outside the try block, so its destructor runs after the catch handler: an
// error box appears first, and the launcher returns once it is dismissed. Early returns and other
// exceptions that unwind through here bring it back as well.
void TFrmVanta::RunMode(const std::function<void()>& showWorkWindow) {
    hide();
    struct ShowAgain {
        TFrmVanta* launcher;
        ~ShowAgain() { launcher->show(); }
    } showAgain{this};
    try {
        showWorkWindow();
    } catch (const std::exception& error) {
        // As the application's own last resort would: say what went wrong and carry on.
        ShowMessage(QString::fromLocal8Bit(error.what()), Msg(MS_Error), TMsgIcon::Error);
    }
}

void TFrmVanta::BtnCutClick() {
    RunMode([] { ShowCutWindow(); });
}

void TFrmVanta::BtnJoinClick() {
    RunMode([] { ShowJoinWindow(); });
}

// An empty list does nothing and leaves the launcher visible. Capturing the list by reference is
// enough, because RunMode calls the function before it returns.
void TFrmVanta::OpenFiles(const QStringList& files) {
    if (files.size() == 1)
        RunMode([&files] { ShowCutWindow(files); });
    else if (files.size() > 1)
        RunMode([&files] { ShowJoinWindow(files); });
}

void TFrmVanta::BtnCutMouseEnter() {
    LabelWizard->SetText(Msg(MS_WizardInfo2));
}

void TFrmVanta::BtnJoinMouseEnter() {
    LabelWizard->SetText(Msg(MS_WizardInfo3));
}

void TFrmVanta::BtnCutMouseLeave() {
    LabelWizard->SetText(Msg(MS_WizardInfo1));
}

void TFrmVanta::BtnSysMinSizeClick() {
    MinimizeApplication();
}

void TFrmVanta::BtnSysCloseClick() {
    close();
}

// Close events can arrive more than once; the flag lets the saving and the signal happen a single
// time. With the names cleared, a late menu choice finds no language to apply, while the current
// language is still there to be saved.
void TFrmVanta::FormClose() {
    if (closed_)
        return;
    closed_ = true;
    LanguageNames.clear();
    // An empty name would keep every later start from applying a language, even once the
    // pack is back. A failed write does not keep the program running.
    WriteLanguageOption(CurrentLanguage().isEmpty() ? QStringLiteral("English") : CurrentLanguage());
    emit Closed();
}

// Without acceptance here Qt delivers no drop, so drags that carry no usable files are refused at
// the window's edge.
void TFrmVanta::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFrmVanta::dropEvent(QDropEvent* event) {
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // The work window runs modally: start it after the drop has finished.
    QTimer::singleShot(0, this, [this, files] { OpenFiles(files); });
}

void TFrmVanta::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

// Call before the event loop starts, so that the first close is already covered. Hiding the
// launcher for a work window does not emit Closed, so the program keeps running.
void EndProgramWithLauncher(TFrmVanta& launcher) {
    QApplication::setQuitOnLastWindowClosed(false);
    // Queued: the launcher finishes closing before the event loop ends.
    QObject::connect(&launcher, &TFrmVanta::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
