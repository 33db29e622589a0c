/*
 * Keeps the name of the current language, builds language file paths, fills the message table and
 * prepares new windows. SetCurrentLanguage only stores the name: messages change when
 * LoadMessageTable runs, and a window when ApplyWindowLanguage is called for it.
 */
#include "lang/Language.h"

#include "lang/IniFile.h"
#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"

#include <QFont>
#include <QWidget>

namespace {

QString& StoredLanguage() {
    static QString name;
    return name;
}

} // namespace

const QString& CurrentLanguage() {
    return StoredLanguage();
}

void SetCurrentLanguage(const QString& name) {
    StoredLanguage() = name;
}

QString LanguageFolder() {
    return ProgramFolder() + QStringLiteral("Languages/");
}

QString LanguageFilePath(const QString& name) {
    return LanguageFolder() + name + QStringLiteral(".isl");
}

void LoadMessageTable(const QString& path) {
    const TIniFile file(path);
    // Goes through every id, so no text of a previously loaded language survives where the new
    // file lacks the key.
    for (int i = 0; i < MS_Count; ++i) {
        const TMessageId id = TMessageId(i);
        SetMessage(id, file.ReadString(QStringLiteral("Messages"), MessageKey(id), MessageDefault(id)));
    }
}

void ApplyWindowLanguage(QWidget* window, const QStringList& labelsTakingFontName) {
    const bool chinese = CurrentLanguage() == QStringLiteral("Chinese");
    // Before a language is set the texts stay as created, but the font below is still applied.
    if (!CurrentLanguage().isEmpty())
        ApplyLanguageToForm(window, LanguageFilePath(CurrentLanguage()));

    QFont font = window->font();
    font.setFamily(chinese ? QStringLiteral("微软雅黑") : QStringLiteral("Tahoma"));
    font.setPointSize(chinese ? 9 : 8);
    window->setFont(font);

    for (const QString& name : labelsTakingFontName) {
        if (auto* label = qobject_cast<QWidget*>(FindOwnedControl(window, name))) {
            QFont own = label->font();
            own.setFamily(font.family());
            label->setFont(own);
        }
    }
}
