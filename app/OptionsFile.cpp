#include "app/OptionsFile.h"

#include "lang/IniFile.h"
#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kFileName = QStringLiteral("Options.ini");
const QString kLanguageSection = QStringLiteral("LANGUAGE");
const QString kLanguageKey = QStringLiteral("Default");
const QString kOutputFolderKey = QStringLiteral("OutputFolder");
const QString kFileNameAdditionKey = QStringLiteral("FileNameAddition");
const QString kOpenPathKey = QStringLiteral("OpenPath");
const QString kExactStartKey = QStringLiteral("ExactStart");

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

QString ProgramOptionsPath() {
    return ProgramFolder() + kFileName;
}

// The file read: the one written to, or until it exists, the one an earlier copy of the program
// left beside it.
QString OptionsReadPath() {
    const QString path = OptionsFilePath();
    return QFileInfo::exists(path) ? path : ProgramOptionsPath();
}

// The file written to, made first where it is the user's own: its folder, and the settings the
// program folder held, so the keys not written now are not lost.
QString PreparedOptionsPath() {
    const QString path = OptionsFilePath();
    if (path == ProgramOptionsPath() || QFileInfo::exists(path))
        return path;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (QFile::copy(ProgramOptionsPath(), path))
        QFile::setPermissions(path,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return path;
}

} // namespace

QString UserOptionsFolder() {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative path in the variable is to be ignored, as if it were not set.
    const QString base =
        QDir::isAbsolutePath(config) ? config : QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base) + QStringLiteral("/orvia-cutter-joiner/");
}

QString OptionsFilePath() {
    return FolderTakesNewFiles(ProgramFolder()) ? ProgramOptionsPath() : UserOptionsFolder() + kFileName;
}

QString ReadLanguageOption() {
    return TIniFile(OptionsReadPath()).ReadString(kLanguageSection, kLanguageKey, QStringLiteral("English"));
}

bool WriteLanguageOption(const QString& name) {
    const bool written = WriteIniString(PreparedOptionsPath(), kLanguageSection, kLanguageKey, name);
    if (!written)
        ReportWriteFailure();
    return written;
}

TWorkWindowOptions ReadWorkWindowOptions(TWorkWindow window) {
    const TIniFile file(OptionsReadPath());
    const QString section = SectionOf(window);
    return TWorkWindowOptions{
        file.ReadString(section, kOutputFolderKey, HomeFolder()),
        file.ReadString(section, kFileNameAdditionKey, DefaultAddition(window)),
        file.ReadString(section, kOpenPathKey, HomeFolder()),
        window == TWorkWindow::Cut && file.ReadString(section, kExactStartKey, QStringLiteral("0")) == "1",
    };
}

bool WriteWorkWindowOptions(TWorkWindow window, const TWorkWindowOptions& options) {
    const QString path = PreparedOptionsPath();
    const QString section = SectionOf(window);
    // Every key is tried even after a failure; the user hears about it once.
    bool written = WriteIniString(path, section, kOutputFolderKey, options.OutputFolder);
    written = WriteIniString(path, section, kFileNameAdditionKey, options.FileNameAddition) && written;
    written = WriteIniString(path, section, kOpenPathKey, NormaliseOpenPath(options.OpenPath)) && written;
    if (window == TWorkWindow::Cut)
        written = WriteIniString(path, section, kExactStartKey,
                                 options.ExactStart ? QStringLiteral("1") : QStringLiteral("0")) &&
                  written;
    if (!written)
        ReportWriteFailure();
    return written;
}

QString NormaliseOpenPath(const QString& path) {
    return WithoutTrailingSlash(path);
}
