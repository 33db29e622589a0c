/*
 * Turns a drag's URLs into absolute local paths; null data gives an empty list.
 */
#include "widgets/DroppedFiles.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

QStringList DroppedFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo file(url.toLocalFile());
        // A path that does not exist is no folder either, so it passes.
        if (!file.isDir())
            files << file.absoluteFilePath();
    }
    return files;
}
