// The launcher: the program's main window. Two mode buttons (Cut, Join), the language flag and a
// hint line under a painted title strip. A mode runs its work window modally while the launcher
// is hidden; closing the launcher ends the program.
#pragma once

#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class TBitmapButton;
class TLabel;

class TFrmVanta : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kVersion = "2.1.0.0";

    explicit TFrmVanta(QWidget* parent = nullptr);
    ~TFrmVanta() override;

    // The language menu and applying a language (VantaLanguage.cpp).
    void BuildLanguageMenu();
    void LanguageClick();
    // Makes a listed language current: messages, the launcher's texts, flag, title and fonts.
    // An unlisted name, or the current one, changes nothing.
    void ApplyLanguage(const QString& name);
    // The launcher's part of applying a language: title line, fonts, hint line.
    void SetTitleAndFonts(const QString& languageName);
    // The program's name in a language: the launcher's title and window caption.
    static QString ProgramTitle(const QString& languageName);

    void FormCreate();
    void FormClose();
    void BtnCutClick();
    void BtnJoinClick();
    // Files given to the program: one opens in the cut window, several in the join window.
    void OpenFiles(const QStringList& files);
    void BtnCutMouseEnter();
    void BtnJoinMouseEnter();
    void BtnCutMouseLeave();
    void BtnSysMinSizeClick();
    void BtnSysCloseClick();

    // The controls, by the names language files use.
    QLabel* ImageBk = nullptr;
    QLabel* LabelFormTop = nullptr;
    TLabel* LabelTitle = nullptr;
    QLabel* Language = nullptr;
    TLabel* LabelWizard = nullptr;
    TBitmapButton* BtnSysMinSize = nullptr;
    TBitmapButton* BtnSysClose = nullptr;
    TBitmapButton* BtnCut = nullptr;
    TBitmapButton* BtnJoin = nullptr;

    // Backs the language menu: index i is menu item i and flag i (18 x 13 pixels).
    QStringList LanguageNames;
    QList<QPixmap> ImageListLanguage;
    QMenu* PopupMenuLanguage = nullptr;

signals:
    // The launcher has closed for good: the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Files dropped on the launcher go as files given to the program.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    void ConnectHandlers();
    void CentreOnScreen();
    void AddLanguageItem(const QString& name, const QPixmap& flag);
    void ShowFlag(int index);
    // Hides the launcher while a work window runs and shows it again however that run ends.
    void RunMode(const std::function<void()>& showWorkWindow);

    bool closed_ = false;
};

// The program ends when the launcher closes, and only then. Qt's own rule (end when the last
// visible window closes) would end it whenever a dialog or message box closes while the launcher
// is hidden behind a work window.
void EndProgramWithLauncher(TFrmVanta& launcher);
