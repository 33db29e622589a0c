// Windows-style INI files with the platform's profile semantics, for Options.ini and the language
// files: section and key names compare without letter case, the first of equal sections or keys
// counts, values are trimmed, one pair of enclosing quotes (both ' or both ") is removed and a
// value keeps at most 2047 characters. Lines starting with ";" are comments. Files are UTF-8
// (a byte order mark is accepted and kept). GUI thread only; no state is kept between calls.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct TIniLine {
    QString Key;
    QString Value;
};

// A file as read at construction; a missing or unreadable file reads as empty.
class TIniFile {
public:
    explicit TIniFile(const QString& path);

    // The stored value when the key exists, even if it is empty; the default only when the file,
    // the section or the key is missing.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Every key line of the section in file order, values read as ReadString reads them.
    QList<TIniLine> ReadSectionLines(const QString& section) const;

private:
    QStringList m_lines;
};

// Writes one value at once, creating the file, the section and the key as needed and replacing
// an existing value in place; the rest of the file (comments, other sections, order) is kept.
// False when the value cannot be stored: a file or folder without write permission (read-only
// for everyone, even for an administrator), a missing folder, or a value with a line break.
bool WriteIniString(const QString& path, const QString& section, const QString& key, const QString& value);

// True when the current user may make a file in the folder: it exists, the user has write access
// and it has a write bit at all (a folder locked for everyone stays locked for an administrator).
bool FolderTakesNewFiles(const QString& folder);
