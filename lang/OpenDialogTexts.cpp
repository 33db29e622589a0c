/*
 * Rewrites a filter of description and pattern pairs as the filter string Qt's file dialogs read.
 * DialogFilterOf cuts the text at the bars, PatternsOf cleans one pattern list, and WithBothCases
 * widens that list before the entry is put together.
 */
#include "lang/OpenDialogTexts.h"

#include <QStringList>

namespace {

// File systems here tell letter case apart, so "*.AVI" also lists "movie.avi".
QStringList WithBothCases(const QStringList& patterns) {
    // The given patterns stay first: "*.Avi" gains "*.avi" and "*.AVI", while "*.AVI;*.avi" gains
    // nothing.
    QStringList all = patterns;
    for (const QString& pattern : patterns)
        for (const QString& variant : {pattern.toLower(), pattern.toUpper()})
            if (!all.contains(variant))
                all << variant;
    return all;
}

QStringList PatternsOf(const QString& list) {
    QStringList patterns;
    for (const QString& piece : list.split(QLatin1Char(';'))) {
        const QString pattern = piece.trimmed();
        if (pattern == QLatin1String("*.*"))
            patterns << QStringLiteral("*"); // every file, also one without an extension
        else if (!pattern.isEmpty())
            patterns << pattern;
    }
    // A list of nothing but blanks and semicolons becomes "*", so the brackets are never empty.
    return patterns.isEmpty() ? QStringList{QStringLiteral("*")} : patterns;
}

} // namespace

TOpenDialogTexts::TOpenDialogTexts(const QString& name, const QString& filter, QObject* owner)
    : QObject(owner), filter_(filter) {
    setObjectName(name);
}

// "Videos|*.AVI;*.MP4;|All Files|*.*" becomes "Videos (*.AVI *.MP4 *.avi *.mp4);;All Files (*)".
QString TOpenDialogTexts::DialogFilterOf(const QString& filter) {
    const QStringList pieces = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i < pieces.size(); i += 2) {
        const QString description = pieces[i].trimmed();
        // A last description without a partner counts as having no patterns: "Videos" alone gives
        // "Videos (*)".
        const QString patterns = i + 1 < pieces.size() ? pieces[i + 1] : QString();
        // Drops the empty piece that a trailing bar leaves.
        if (description.isEmpty() && patterns.trimmed().isEmpty())
            continue;
        entries << description + QStringLiteral(" (") +
                       WithBothCases(PatternsOf(patterns)).join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}
