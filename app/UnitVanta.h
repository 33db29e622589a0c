// The launcher: the program's main window. Two mode buttons (Cut, Join), the language flag and a
// hint line under a painted title strip. A mode runs its work window modally while the launcher
// is hidden; closing the launcher ends the program.
#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class TBitmapButton;
class TLabel;

class TFrmVanta : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kVersion = "2.1.0.0";

    explicit TFrmVanta(QWidget* parent = nullptr);
    ~TFrmVanta() override;

    // The launcher's part of applying a language: application title, fonts, hint line.
    void SetTitleAndFonts(const QString& languageName);

    void FormCreate();
    void FormClose();
    void BtnCutClick();
    void BtnJoinClick();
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

    // Backs the language menu: index i is menu item i and flag i.
    QStringList LanguageNames;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void ConnectHandlers();
    void CentreOnScreen();
    // Hides the launcher while a work window runs and shows it again however that run ends.
    void RunMode(const std::function<void()>& showWorkWindow);

    bool closed_ = false;
};
