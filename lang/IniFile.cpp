#include "lang/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace {

constexpr qsizetype kMaxValueLength = 2047;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// The text of a file split into lines without their line ends.
struct TIniText {
    bool Exists = false;
    bool Readable = false;
    bool ByteOrderMark = false;
    QString LineEnd = QStringLiteral("\n");
    QStringList Lines;
};

TIniText LoadText(const QString& path) {
    TIniText text;
    QFile file(path);
    text.Exists = file.exists();
    if (!text.Exists || !file.open(QIODevice::ReadOnly))
        return text;
    text.Readable = true;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith(kByteOrderMark)) {
        text.ByteOrderMark = true;
        bytes.remove(0, 3);
    }
    const QString content = QString::fromUtf8(bytes);
    if (content.contains(QStringLiteral("\r\n")))
        text.LineEnd = QStringLiteral("\r\n");
    text.Lines = content.split('\n');
    if (text.Lines.last().isEmpty())
        text.Lines.removeLast(); // the end of the last line
    for (QString& line : text.Lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return text;
}

enum class TLineKind { Other, Section, Key };

struct TParsedLine {
    TLineKind Kind = TLineKind::Other;
    QString Name;     // section or key name, trimmed
    QString RawValue; // what follows the first "=", untouched
    qsizetype EqualsAt = -1;
};

TParsedLine ParseLine(const QString& line) {
    TParsedLine parsed;
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith('[')) {
        const qsizetype close = trimmed.indexOf(']');
        parsed.Kind = TLineKind::Section;
        parsed.Name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
        return parsed;
    }
    if (trimmed.startsWith(';'))
        return parsed;
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return parsed;
    parsed.Name = line.left(equals).trimmed();
    if (parsed.Name.isEmpty())
        return parsed;
    parsed.Kind = TLineKind::Key;
    parsed.RawValue = line.mid(equals + 1);
    parsed.EqualsAt = equals;
    return parsed;
}

bool EnclosedInQuotes(const QString& text) {
    return text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front();
}

QString ReadValue(const QString& rawValue) {
    QString value = rawValue.trimmed();
    if (EnclosedInQuotes(value))
        value = value.mid(1, value.size() - 2);
    if (value.size() > kMaxValueLength) {
        value.truncate(kMaxValueLength);
        if (value.back().isHighSurrogate())
            value.chop(1); // never keep half a character
    }
    return value;
}

// A value that reading would change (outer blanks, its own enclosing quotes) is quoted once more.
QString StoredValue(const QString& value) {
    if (value != value.trimmed() || EnclosedInQuotes(value))
        return '"' + value + '"';
    return value;
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The index of the first header line of the section, or -1.
qsizetype FindSection(const QStringList& lines, const QString& section) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const TParsedLine parsed = ParseLine(lines[i]);
        if (parsed.Kind == TLineKind::Section && SameName(parsed.Name, section))
            return i;
    }
    return -1;
}

// The key lines after the header at `header`, up to the next header.
QList<qsizetype> KeyLinesOf(const QStringList& lines, qsizetype header) {
    QList<qsizetype> keys;
    for (qsizetype i = header + 1; i < lines.size(); ++i) {
        const TLineKind kind = ParseLine(lines[i]).Kind;
        if (kind == TLineKind::Section)
            break;
        if (kind == TLineKind::Key)
            keys << i;
    }
    return keys;
}

bool HasAnyWritePermission(const QFileInfo& info) {
    // The mode bits only: the "user" flags answer for the current user, and say yes to root.
    return info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther);
}

// The folder must take a new file: the text is written beside the old file and renamed over it,
// never into it. Write bits are honoured even for an administrator, like a read-only attribute on
// the desktop platform, so a file the user locked is never changed.
bool MayWrite(const QString& path, bool exists) {
    const QFileInfo file(path);
    if (!FolderTakesNewFiles(file.absolutePath()))
        return false;
    return !exists || (file.isFile() && HasAnyWritePermission(file));
}

bool SaveText(const QString& path, const TIniText& text) {
    QString content;
    for (const QString& line : text.Lines)
        content += line + text.LineEnd;
    const QByteArray bytes =
        (text.ByteOrderMark ? QByteArray(kByteOrderMark) : QByteArray()) + content.toUtf8();
    // Written beside and renamed over, so a failure half-way (a full disk) never leaves a cut-off
    // or empty file. Never written in place: where no file can be made beside it, it stays as it was.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

bool FolderTakesNewFiles(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() && HasAnyWritePermission(info) &&
           ::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK | X_OK) == 0;
}

TIniFile::TIniFile(const QString& path) : m_lines(LoadText(path).Lines) {}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
    const qsizetype header = FindSection(m_lines, section);
    if (header < 0)
        return defaultValue;
    for (qsizetype i : KeyLinesOf(m_lines, header)) {
        const TParsedLine parsed = ParseLine(m_lines[i]);
        if (SameName(parsed.Name, key))
            return ReadValue(parsed.RawValue);
    }
    return defaultValue;
}

QList<TIniLine> TIniFile::ReadSectionLines(const QString& section) const {
    QList<TIniLine> result;
    const qsizetype header = FindSection(m_lines, section);
    if (header < 0)
        return result;
    for (qsizetype i : KeyLinesOf(m_lines, header)) {
        const TParsedLine parsed = ParseLine(m_lines[i]);
        result << TIniLine{parsed.Name, ReadValue(parsed.RawValue)};
    }
    return result;
}

bool WriteIniString(const QString& path, const QString& section, const QString& key, const QString& value) {
    if (value.contains('\n') || value.contains('\r'))
        return false;
    TIniText text = LoadText(path);
    if (text.Exists && !text.Readable)
        return false; // rewriting it would lose what we could not read
    if (!MayWrite(path, text.Exists))
        return false;

    const QString stored = StoredValue(value);
    const qsizetype header = FindSection(text.Lines, section);
    if (header < 0) {
        text.Lines << '[' + section + ']' << key + '=' + stored;
        return SaveText(path, text);
    }
    const QList<qsizetype> keys = KeyLinesOf(text.Lines, header);
    for (qsizetype i : keys) {
        const TParsedLine parsed = ParseLine(text.Lines[i]);
        if (SameName(parsed.Name, key)) {
            text.Lines[i] = text.Lines[i].left(parsed.EqualsAt + 1) + stored;
            return SaveText(path, text);
        }
    }
    text.Lines.insert(keys.isEmpty() ? header + 1 : keys.last() + 1, key + '=' + stored);
    return SaveText(path, text);
}
