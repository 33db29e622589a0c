#include "join/JoinOptions.h"

#include "media/UnitSelvaFunction.h"
#include "widgets/FileNameBytes.h"

#include <QDir>
#include <QRegularExpression>

QString JoinOptionsText(const TEncodeChoices& choices, int firstWidth, int firstHeight, int processorCount) {
    TEncodeChoices written = choices;
    if (written.FrameSize.isEmpty())
        written.FrameSize = FrameSizeText(firstWidth, firstHeight);
    if (written.Channels == QLatin1String("0"))
        written.Channels = QStringLiteral("2");
    return EncodeOptionsText(written, processorCount);
}

QString FreeJoinName(const QString& current, const QString& suggested, const QString& folder,
                     const QString& extension, const TJoinPathTaken& taken) {
    const QDir place(folder);
    const auto isTaken = [&](const QString& name) {
        const QString path = place.filePath(name + extension);
        return taken ? taken(path) : FileNameExists(path);
    };
    if (!isTaken(current))
        return current;
    const QRegularExpression offered(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(suggested) + QStringLiteral("\\d*")));
    const QString stem = offered.match(current).hasMatch() ? suggested : current;
    if (!isTaken(stem))
        return stem;
    for (int n = 2;; ++n)
        if (!isTaken(stem + QString::number(n)))
            return stem + QString::number(n);
}
