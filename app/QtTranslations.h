// Qt's own texts (the buttons of message boxes, the file and folder pickers) in the language
// the user chose. GUI thread only.
#pragma once

#include <QString>

// Installs Qt's translation for a language by its language-file name ("Chinese"); a language
// Qt needs no translation for (English) or has none for goes back to Qt's English texts.
void UseQtTranslations(const QString& languageName);
