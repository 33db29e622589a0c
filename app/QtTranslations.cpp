/*
 * Keeps at most one Qt translator installed and swaps it when the language changes. The old one is
 * removed first, so a language without a locale, or a failed load, leaves none installed.
 */
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

// Language-file names and the locale of Qt's translation files for them.
QString QtLocaleOf(const QString& languageName) {
    if (languageName == QLatin1String("Chinese"))
        return QStringLiteral("zh_CN");
    return {};
}

} // namespace

void UseQtTranslations(const QString& languageName) {
    static QTranslator* installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    const QString locale = QtLocaleOf(languageName);
    if (locale.isEmpty())
        return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + locale,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return; // not installed: Qt's English texts stay
    // Installing does not transfer ownership, so the static pointer takes it over and the next
    // call deletes it.
    QCoreApplication::installTranslator(translator.get());
    installed = translator.release();
}
