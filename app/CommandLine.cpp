/*
 * Turns the program's raw arguments into absolute file paths: the bytes are decoded first, then
 * names and file addresses are resolved against the current folder.
 */
#include "app/CommandLine.h"

#include "widgets/FileNameBytes.h"

#include <QDir>
#include <QUrl>

QStringList CommandLineArguments(int argc, char* const* argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << FileNameFromBytes(QByteArray(argv[i]));
    return arguments;
}

QStringList FilesFromCommandLine(const QStringList& arguments) {
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString name = arguments[i];
        // An address yielding no name is dropped below; otherwise an empty name would resolve to
        // the current folder itself.
        if (name.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
            name = FileNameFromUrl(QUrl(name));
        // Made absolute as text: QFileInfo would pass the name through Qt's lossy conversion.
        if (!name.isEmpty())
            files << QDir::cleanPath(QDir::isAbsolutePath(name) ? name : QDir::currentPath() + '/' + name);
    }
    return files;
}
