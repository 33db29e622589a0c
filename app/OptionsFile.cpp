/*
 * Maps each work window to its own section of one ini file and moves its settings between that
 * file and a plain struct. Reads supply a default per key, and the file-name addition's default
 * depends on the window. Both write functions funnel their result through one failure report, so
 * the user sees at most one message box per call, and the caller still gets the result.
 */
#include "app/OptionsFile.h"

#include "lang/IniFile.h"
#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/Seams.h"

#include <QDir>

namespace {

const QString kLanguageSection = QStringLiteral("LANGUAGE");
const QString kLanguageKey = QStringLiteral("Default");
const QString kOutputFolderKey = QStringLiteral("OutputFolder");
const QString kFileNameAdditionKey = QStringLiteral("FileNameAddition");
const QString kOpenPathKey = QStringLiteral("OpenPath");

QString SectionOf(TWorkWindow window) {
    return window == TWorkWindow::Cut ? QStringLiteral("CUT") : QStringLiteral("JOIN");
}

QString DefaultAddition(TWorkWindow window) {
    return window == TWorkWindow::Cut ? QStringLiteral("_clip") : QStringLiteral("_join");
}

void ReportWriteFailure() {
    const QString path = QDir::toNativeSeparators(OptionsFilePath());
    // The message table can still be empty, before a language is loaded for instance; the built-in
    // text then keeps the box from having a blank caption.
    const QString caption = Msg(MS_Error).isEmpty() ? MessageDefault(MS_Error) : Msg(MS_Error);
    ShowMessage(QStringLiteral("The settings could not be saved to \"%1\". "
                               "Check that the file and its folder are not read-only.")
                    .arg(path),
                caption, TMsgIcon::Warning);
}

} // namespace

QString OptionsFilePath() {
    return ProgramFolder() + QStringLiteral("Options.ini");
}

QString ReadLanguageOption() {
    return TIniFile(OptionsFilePath()).ReadString(kLanguageSection, kLanguageKey, QStringLiteral("English"));
}

bool WriteLanguageOption(const QString& name) {
    const bool written = WriteIniString(OptionsFilePath(), kLanguageSection, kLanguageKey, name);
    if (!written)
        ReportWriteFailure();
    return written;
}

TWorkWindowOptions ReadWorkWindowOptions(TWorkWindow window) {
    // One reader serves all three lookups.
    const TIniFile file(OptionsFilePath());
    const QString section = SectionOf(window);
    return TWorkWindowOptions{
        file.ReadString(section, kOutputFolderKey, HomeFolder()),
        file.ReadString(section, kFileNameAdditionKey, DefaultAddition(window)),
        file.ReadString(section, kOpenPathKey, HomeFolder()),
    };
}

bool WriteWorkWindowOptions(TWorkWindow window, const TWorkWindowOptions& options) {
    const QString path = OptionsFilePath();
    const QString section = SectionOf(window);
    // Every key is tried even after a failure; the user hears about it once.
    bool written = WriteIniString(path, section, kOutputFolderKey, options.OutputFolder);
    // The call stands to the left of && on purpose: with written first, an earlier failure would
    // short-circuit and this key would not be written.
    written = WriteIniString(path, section, kFileNameAdditionKey, options.FileNameAddition) && written;
    written = WriteIniString(path, section, kOpenPathKey, NormaliseOpenPath(options.OpenPath)) && written;
    if (!written)
        ReportWriteFailure();
    return written;
}

QString NormaliseOpenPath(const QString& path) {
    return WithoutTrailingSlash(path);
}
