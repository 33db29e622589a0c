// File names as bytes: every name comes back byte for byte, whether it is UTF-8 or not, and a
// UTF-8 name is shown as its own text.
#include "widgets/FileNameBytes.h"

#include "widgets/DroppedFiles.h"

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(FileNameBytes, EveryNameComesBackByteForByte) {
    const struct {
        const char* Why;
        QByteArray Bytes;
        QString Shown; // empty: not checked (bytes that are no text)
    } cases[] = {
        {"plain", "/v/clip 1.mp4", "/v/clip 1.mp4"},
        {"UTF-8", "/v/caf\xc3\xa9.mp4", QString::fromUtf8("/v/caf\xc3\xa9.mp4")},
        {"four-byte UTF-8", "/v/\xf0\x9f\x8e\xac.mkv", QString::fromUtf8("/v/\xf0\x9f\x8e\xac.mkv")},
        {"UTF-8 of U+FFFD itself", "/v/\xef\xbf\xbd.avi", QString::fromUtf8("/v/\xef\xbf\xbd.avi")},
        {"Latin-1", "/v/caf\xe9.avi", {}},
        {"Latin-1 before a four-byte character", "/v/\xe9\xf0\x9f\x8e\xac", {}},
        {"overlong slash",
         "/v/a\xc0\xaf"
         "b.avi",
         {}},
        {"encoded surrogate", "/v/\xed\xb3\xa9.avi", {}},
        {"sequence cut at the end", "/v/clip\xe2\x82", {}},
        {"every high byte",
         [] {
             QByteArray all;
             for (int b = 0x80; b <= 0xFF; ++b)
                 all += char(b);
             return all;
         }(),
         {}},
    };
    for (const auto& c : cases) {
        const QString name = FileNameFromBytes(c.Bytes);
        EXPECT_EQ(FileNameToBytes(name), c.Bytes) << c.Why;
        EXPECT_EQ(EngineFileName(name), c.Bytes.toStdString()) << c.Why;
        EXPECT_EQ(FileNameFromEngine(c.Bytes.toStdString()), name) << c.Why;
        if (!c.Shown.isEmpty())
            EXPECT_EQ(name, c.Shown) << c.Why;
    }
}

TEST(FileNameBytes, AFileThatIsNotUtf8IsFoundByItsNameAndItsAddress) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray bytes = QFile::encodeName(folder.path()) + "/caf\xe9.avi";
    const int fd = ::open(bytes.constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString name = FileNameFromBytes(bytes);
    EXPECT_TRUE(FileNameExists(name));
    EXPECT_FALSE(IsFolder(name));
    EXPECT_FALSE(QFile::exists(name)) << "Qt's own conversion loses the byte; this is why";
    EXPECT_TRUE(IsFolder(folder.path()));
    EXPECT_FALSE(FileNameExists(name + "x"));

    // A file manager's drag or a desktop dialog passes it as an address with the byte encoded.
    QMimeData drag;
    drag.setData("text/uri-list", "file://" + bytes.toPercentEncoding("/") + "\r\n");
    ASSERT_EQ(drag.urls().size(), 1);
    EXPECT_EQ(FileNameFromUrl(drag.urls()[0]), name);
    EXPECT_EQ(DroppedFiles(&drag), QStringList{name});
    EXPECT_EQ(FileNameFromUrl(QUrl("https://example.org/a.mp4")), QString());
    ::unlink(bytes.constData());
}

} // namespace
