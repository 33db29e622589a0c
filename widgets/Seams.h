// The few places where a window hands control to the user or the desktop: message boxes,
// modal dialogs, file and folder pickers, opening a page or folder. Every window goes through
// these functions; tests install handlers that read what was asked and answer it, so no real
// modal loop or desktop is needed. GUI thread only.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

enum class TMsgIcon { Information, Question, Warning, Error };
enum class TMsgButtons { Ok, YesNo };
enum class TMsgResult { Ok, Yes, No };

struct TShownMessage {
    QString Text;
    QString Caption;
    TMsgIcon Icon;
    TMsgButtons Buttons;
};

TMsgResult ShowMessage(const QString& text, const QString& caption, TMsgIcon icon,
                       TMsgButtons buttons = TMsgButtons::Ok);

// Runs a dialog modally and returns its result (QDialog::Accepted or Rejected).
int RunModal(QDialog& dialog);

struct TOpenFileRequest {
    QString Caption;
    QString StartFolder;
    QString Filter;  // Qt filter text, e.g. "Video files (*.mp4 *.avi);;All Files (*)"
    bool Multiple = false;
};
// The chosen files; empty when cancelled.
QStringList GetOpenFileNames(QWidget* parent, const TOpenFileRequest& request);
// The chosen folder, or empty when cancelled.
QString GetExistingFolder(QWidget* parent, const QString& title, const QString& startFolder);
// Opens a page or folder with the desktop's default application.
bool OpenWithDesktop(const QString& pathOrUrl);

// Test hooks: each handler replaces the real behaviour until reset with nullptr.
using TMessageHandler = std::function<TMsgResult(const TShownMessage&)>;
using TModalHandler = std::function<int(QDialog&)>;
using TOpenFilesHandler = std::function<QStringList(const TOpenFileRequest&)>;
using TFolderHandler = std::function<QString(const QString& startFolder)>;
using TDesktopHandler = std::function<bool(const QString&)>;
void SetMessageHandler(TMessageHandler handler);
void SetModalHandler(TModalHandler handler);
void SetOpenFilesHandler(TOpenFilesHandler handler);
void SetFolderHandler(TFolderHandler handler);
void SetDesktopHandler(TDesktopHandler handler);
