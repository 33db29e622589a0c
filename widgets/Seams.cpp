#include "widgets/Seams.h"

#include "widgets/FileNameBytes.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>
#include <QWindow>

namespace {

struct THandlers {
    TMessageHandler Message;
    TModalHandler Modal;
    TOpenFilesHandler OpenFiles;
    TFolderHandler Folder;
    TDesktopHandler Desktop;
};

THandlers& Handlers() {
    // One table serves the whole process and is built on first use. A handler stays until its
    // setter replaces it, so whatever it captures by reference must live that long.
    static THandlers handlers;
    return handlers;
}

QMessageBox::Icon BoxIcon(TMsgIcon icon) {
    switch (icon) {
    case TMsgIcon::Information:
        return QMessageBox::Information;
    case TMsgIcon::Question:
        return QMessageBox::Question;
    case TMsgIcon::Warning:
        return QMessageBox::Warning;
    case TMsgIcon::Error:
        return QMessageBox::Critical;
    }
    // Reached only by a value outside the enum, as each enumerator returns above.
    return QMessageBox::NoIcon;
}

// "Help/guide.html" and "/home/me/clips" are files; "https://..." and "file:///..." are addresses.
QUrl DesktopUrl(const QString& pathOrUrl) {
    if (QDir::isAbsolutePath(pathOrUrl))
        return QUrl::fromLocalFile(pathOrUrl);
    const QUrl url(pathOrUrl);
    // A one-letter scheme is taken for a drive letter, so "C:/clips" is treated as a path even
    // where it does not count as absolute.
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    // A relative path is completed from the current working directory.
    return QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath());
}

// The window a box or picker belongs to: the modal window on top (a work window or dialog, active
// or not), else the active window.
QWidget* OwnerWindow(QWidget* asked) {
    if (asked)
        return asked->window();
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// Keeps a box or picker above its owner without making it the owner's child: a child would take
// on the owner's style sheet and paint itself in a dialog's colours.
void StayAbove(QWidget& window, QWidget* owner) {
    // Without a native window on the owner's side there is nothing to attach to, and the box stays
    // on its own.
    if (!owner || !owner->windowHandle())
        return;
    window.winId(); // makes the window handle
    window.windowHandle()->setTransientParent(owner->windowHandle());
}

} // namespace

TMsgResult ShowMessage(const QString& text, const QString& caption, TMsgIcon icon, TMsgButtons buttons) {
    if (Handlers().Message)
        return Handlers().Message(TShownMessage{text, caption, icon, buttons});

    QMessageBox box(BoxIcon(icon), caption, text);
    StayAbove(box, OwnerWindow(nullptr));
    if (buttons == TMsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Escape counts as No, although Enter on the untouched box answers Yes.
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? TMsgResult::Yes : TMsgResult::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return TMsgResult::Ok;
}

int RunModal(QDialog& dialog) {
    if (Handlers().Modal)
        return Handlers().Modal(dialog);
    return dialog.exec();
}

QStringList GetOpenFileNames(QWidget* parent, const TOpenFileRequest& request) {
    if (Handlers().OpenFiles)
        return Handlers().OpenFiles(request);
    // Addresses, not names: a desktop's own dialog passes a name that is not UTF-8 through them
    // byte for byte.
    const QUrl start = QUrl::fromLocalFile(request.StartFolder);
    QList<QUrl> chosen;
    if (request.Multiple)
        chosen = QFileDialog::getOpenFileUrls(parent, request.Caption, start, request.Filter);
    else if (const QUrl file = QFileDialog::getOpenFileUrl(parent, request.Caption, start, request.Filter);
             !file.isEmpty())
        chosen << file;
    QStringList files;
    for (const QUrl& url : chosen)
        if (const QString file = FileNameFromUrl(url); !file.isEmpty())
            files << file;
    return files;
}

QString GetExistingFolder(QWidget* parent, const QString& title, const QString& startFolder) {
    // The handler gets the start folder alone, without the title or the parent.
    if (Handlers().Folder)
        return Handlers().Folder(startFolder);
    QFileDialog picker(nullptr, title, startFolder);
    picker.setFileMode(QFileDialog::Directory);
    picker.setOption(QFileDialog::ShowDirsOnly);
    StayAbove(picker, OwnerWindow(parent));
    // The list is checked because constFirst needs at least one element; an empty choice then
    // reads like a cancel.
    if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty())
        return {};
    return picker.selectedFiles().constFirst();
}

bool OpenWithDesktop(const QString& pathOrUrl) {
    if (Handlers().Desktop)
        return Handlers().Desktop(pathOrUrl);
    return QDesktopServices::openUrl(DesktopUrl(pathOrUrl));
}

void SetMessageHandler(TMessageHandler handler) {
    // Assigning destroys the previous function, so a handler must not replace itself while it
    // runs. The same holds for the setters below.
    Handlers().Message = std::move(handler);
}

void SetModalHandler(TModalHandler handler) {
    Handlers().Modal = std::move(handler);
}

void SetOpenFilesHandler(TOpenFilesHandler handler) {
    Handlers().OpenFiles = std::move(handler);
}

void SetFolderHandler(TFolderHandler handler) {
    Handlers().Folder = std::move(handler);
}

void SetDesktopHandler(TDesktopHandler handler) {
    Handlers().Desktop = std::move(handler);
}
