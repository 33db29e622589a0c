// File names are bytes on Linux and need not be UTF-8. Qt's own conversion (QFile::encodeName)
// turns bytes that are not UTF-8 into U+FFFD, so such a file could be listed but never opened
// again. Here each byte outside valid UTF-8 travels in the QString as a lone low surrogate
// (U+DC80..U+DCFF) and turns back into the same byte; valid UTF-8 names are ordinary text.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>

class QUrl;

QString FileNameFromBytes(const QByteArray& bytes);
QByteArray FileNameToBytes(const QString& name);
// The engine takes names as bytes.
std::string EngineFileName(const QString& name);
QString FileNameFromEngine(const std::string& name);
// A local file address (a drop, a native file dialog, "Open with"); its percent-encoded bytes
// are kept as they are.
QString FileNameFromUrl(const QUrl& url);
// A file or folder of that name exists; a dangling link still names a file.
bool FileNameExists(const QString& name);
bool IsFolder(const QString& name);
