/*
 * Turns the arguments after the program's name into absolute paths; file: addresses become local
 * paths, and an argument that yields an empty name is skipped.
 */
#include "app/CommandLine.h"

#include <QFileInfo>
#include <QUrl>

QStringList FilesFromCommandLine(const QStringList& arguments) {
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString name = arguments[i];
        if (name.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
            name = QUrl(name).toLocalFile();
        if (!name.isEmpty())
            files << QFileInfo(name).absoluteFilePath();
    }
    return files;
}
