#include "widgets/Seams.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace {

struct THandlers {
    TMessageHandler Message;
    TModalHandler Modal;
    TOpenFilesHandler OpenFiles;
    TFolderHandler Folder;
    TDesktopHandler Desktop;
};

THandlers& Handlers() {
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
    return QMessageBox::NoIcon;
}

// "Help/guide.html" and "/home/me/clips" are files; "https://..." and "file:///..." are addresses.
QUrl DesktopUrl(const QString& pathOrUrl) {
    if (QDir::isAbsolutePath(pathOrUrl))
        return QUrl::fromLocalFile(pathOrUrl);
    const QUrl url(pathOrUrl);
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath());
}

} // namespace

TMsgResult ShowMessage(const QString& text, const QString& caption, TMsgIcon icon, TMsgButtons buttons) {
    if (Handlers().Message)
        return Handlers().Message(TShownMessage{text, caption, icon, buttons});

    QMessageBox box(BoxIcon(icon), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    if (buttons == TMsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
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
    if (request.Multiple)
        return QFileDialog::getOpenFileNames(parent, request.Caption, request.StartFolder, request.Filter);
    const QString file =
        QFileDialog::getOpenFileName(parent, request.Caption, request.StartFolder, request.Filter);
    return file.isEmpty() ? QStringList() : QStringList{file};
}

QString GetExistingFolder(QWidget* parent, const QString& title, const QString& startFolder) {
    if (Handlers().Folder)
        return Handlers().Folder(startFolder);
    return QFileDialog::getExistingDirectory(parent, title, startFolder, QFileDialog::ShowDirsOnly);
}

bool OpenWithDesktop(const QString& pathOrUrl) {
    if (Handlers().Desktop)
        return Handlers().Desktop(pathOrUrl);
    return QDesktopServices::openUrl(DesktopUrl(pathOrUrl));
}

void SetMessageHandler(TMessageHandler handler) {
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
