/*
 * Passes a drag's addresses through FileNameFromUrl and IsFolder, so names that are not UTF-8 keep
 * their bytes; null data gives an empty list.
 */
#include "widgets/DroppedFiles.h"

#include "widgets/FileNameBytes.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

QStringList DroppedFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        const QString file = FileNameFromUrl(url);
        if (!file.isEmpty() && !IsFolder(file))
            files << QFileInfo(file).absoluteFilePath();
    }
    return files;
}
