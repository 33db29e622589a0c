/*
 * Carries file names between raw bytes and QString, and asks the file system about them. Both
 * conversions walk the input once, giving plain runs to Qt and treating escaped bytes singly. The
 * other functions here go through this pair, so they agree on the bytes.
 */
#include "widgets/FileNameBytes.h"

#include <QUrl>

#include <sys/stat.h>

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// 0 means no sequence can start here: a continuation byte (0x80..0xBF), or C0, C1, F5 and above.
qsizetype LengthFromLead(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Length of the valid UTF-8 sequence at bytes[at], 0 when none starts there.
qsizetype Utf8SequenceLength(const QByteArray& bytes, qsizetype at) {
    const qsizetype length = LengthFromLead(static_cast<unsigned char>(bytes[at]));
    if (length == 1)
        return 1;
    if (length == 0 || at + length > bytes.size())
        return 0;
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF fail this round trip.
    const QByteArray sequence = bytes.mid(at, length);
    return QString::fromUtf8(sequence).toUtf8() == sequence ? length : 0;
}

// A low surrogate right after a high one is half of an ordinary character, such as an emoji, and
// must reach toUtf8 whole.
bool IsEscapedByte(const QString& name, qsizetype at) {
    const char16_t unit = name[at].unicode();
    return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF &&
           (at == 0 || !name[at - 1].isHighSurrogate());
}

} // namespace

QString FileNameFromBytes(const QByteArray& bytes) {
    QString name;
    qsizetype plainStart = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = Utf8SequenceLength(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        // For the bytes 61 FF 62, the run "a" is flushed at index 1, FF becomes U+DCFF, and the
        // next run starts at 2.
        name += QString::fromUtf8(bytes.mid(plainStart, at - plainStart));
        name += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[at])));
        plainStart = ++at;
    }
    return name + QString::fromUtf8(bytes.mid(plainStart));
}

QByteArray FileNameToBytes(const QString& name) {
    QByteArray bytes;
    qsizetype plainStart = 0;
    for (qsizetype at = 0; at < name.size(); ++at) {
        if (!IsEscapedByte(name, at))
            continue;
        bytes += name.mid(plainStart, at - plainStart).toUtf8();
        bytes += char(name[at].unicode() - kEscapeBase);
        plainStart = at + 1;
    }
    return bytes + name.mid(plainStart).toUtf8();
}

std::string EngineFileName(const QString& name) {
    return FileNameToBytes(name).toStdString();
}

QString FileNameFromEngine(const std::string& name) {
    return FileNameFromBytes(QByteArray::fromStdString(name));
}

QString FileNameFromUrl(const QUrl& url) {
    if (!url.isLocalFile())
        return {};
    // Taking the path still encoded keeps %FF as the byte FF; decoding it to text first would lose
    // it.
    return FileNameFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

bool FileNameExists(const QString& name) {
    struct stat info {};
    return !name.isEmpty() && ::lstat(FileNameToBytes(name).constData(), &info) == 0;
}

bool IsFolder(const QString& name) {
    struct stat info {};
    // Unlike lstat above, stat follows links: a link to a folder counts as a folder, a dangling
    // one does not.
    return !name.isEmpty() && ::stat(FileNameToBytes(name).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}
