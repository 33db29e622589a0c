// Options.ini: defaults, what the windows write back, and a failed write.
#include "app/OptionsFile.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/Seams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns the raw bytes, so the tests can compare spacing, key order and line ends exactly. A
// missing file and an empty one both give an empty array.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Points the program at a temporary folder and records messages. The constructor and destructor do
// the work, so the previous program folder is restored for whatever runs next in the process.
class OptionsFileTest : public ::testing::Test {
protected:
    OptionsFileTest() {
        // Has to be read before the next line replaces it.
        savedFolder = ProgramFolder();
        SetProgramFolder(temp.path() + "/");
        SetMessageHandler([this](const TShownMessage& message) {
            shown << message;
            return TMsgResult::Ok;
        });
    }
    ~OptionsFileTest() override {
        SetMessageHandler(nullptr);
        SetProgramFolder(savedFolder);
    }

    // Without write permission on the folder no file can be created, renamed or removed in it,
    // though existing files stay readable. The execute bits are kept because they are needed to
    // reach the entries. Permission bits do not hold back a process running as root.
    void LockFolder() {
        QFile::setPermissions(temp.path(),
                              QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    }
    // Called before the assertions that could end a test early, so that the temporary folder can
    // be removed afterwards.
    void UnlockFolder() {
        QFile::setPermissions(temp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir temp;
    QString savedFolder;
    QList<TShownMessage> shown;
};

TEST_F(OptionsFileTest, WithoutAFileEveryDefaultApplies) {
    EXPECT_EQ(OptionsFilePath(), temp.path() + "/Options.ini");
    EXPECT_EQ(ReadLanguageOption(), "English");

    const TWorkWindowOptions cut = ReadWorkWindowOptions(TWorkWindow::Cut);
    EXPECT_EQ(cut.OutputFolder, QDir::homePath() + "/");
    EXPECT_EQ(cut.FileNameAddition, "_clip");
    EXPECT_EQ(cut.OpenPath, QDir::homePath() + "/");

    const TWorkWindowOptions join = ReadWorkWindowOptions(TWorkWindow::Join);
    EXPECT_EQ(join.OutputFolder, QDir::homePath() + "/");
    EXPECT_EQ(join.FileNameAddition, "_join");
    EXPECT_EQ(join.OpenPath, QDir::homePath() + "/");
    // Reading the defaults must not create the file.
    EXPECT_FALSE(QFile::exists(OptionsFilePath()));
}

TEST_F(OptionsFileTest, ClosingWindowsWriteTheirSections) {
    EXPECT_TRUE(WriteWorkWindowOptions(TWorkWindow::Join, {"/data/joined/", "_join", "/data/videos/"}));
    EXPECT_TRUE(WriteWorkWindowOptions(TWorkWindow::Cut, {"/data/clips/", "_part", "/"}));
    EXPECT_TRUE(WriteLanguageOption("Chinese"));

    // Sections stand in the order they were first written. The open path loses its trailing slash
    // ("/data/videos/" becomes "/data/videos") while the output folder keeps it, and a bare "/"
    // stays.
    EXPECT_EQ(FileBytes(OptionsFilePath()),
              "[JOIN]\nOutputFolder=/data/joined/\nFileNameAddition=_join\n"
              "OpenPath=/data/videos\n"
              "[CUT]\nOutputFolder=/data/clips/\nFileNameAddition=_part\nOpenPath=/\n"
              "[LANGUAGE]\nDefault=Chinese\n");
    const TWorkWindowOptions cut = ReadWorkWindowOptions(TWorkWindow::Cut);
    EXPECT_EQ(cut.OutputFolder, "/data/clips/");
    EXPECT_EQ(cut.FileNameAddition, "_part");
    EXPECT_EQ(cut.OpenPath, "/");
    EXPECT_EQ(ReadWorkWindowOptions(TWorkWindow::Join).OpenPath, "/data/videos");
    EXPECT_EQ(ReadLanguageOption(), "Chinese");
    EXPECT_TRUE(shown.isEmpty());
}

// A key that is present but empty is a value of its own and is not replaced by the default,
// English.
TEST_F(OptionsFileTest, EmptyLanguageReadsBackEmpty) {
    EXPECT_TRUE(WriteLanguageOption(""));
    EXPECT_EQ(ReadLanguageOption(), "");
}

TEST_F(OptionsFileTest, OpenPathLosesItsTrailingSlashExceptAtTheRoot) {
    const struct {
        const char* Stored;
        const char* Normalised;
    } rows[] = {
        {"/home/me/videos/", "/home/me/videos"},
        {"/home/me/videos", "/home/me/videos"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& row : rows) {
        // Adds the row's input to any failure message from this round.
        SCOPED_TRACE(row.Stored);
        EXPECT_EQ(NormaliseOpenPath(row.Stored), row.Normalised);
    }
}

// Section and key names match regardless of case, and blanks and quotes around a value are dropped
// on reading. The slash is still there after reading, because only writing normalises the open
// path.
TEST_F(OptionsFileTest, HandEditedOpenPathIsWrittenBackNormalised) {
    QFile file(OptionsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("; kept\n[cut]\nopenpath = /srv/media/ \nOutputFolder=\"/srv/out/\"\n");
    file.close();

    const TWorkWindowOptions cut = ReadWorkWindowOptions(TWorkWindow::Cut);
    EXPECT_EQ(cut.OpenPath, "/srv/media/");
    EXPECT_EQ(cut.OutputFolder, "/srv/out/");
    EXPECT_EQ(cut.FileNameAddition, "_clip");
    EXPECT_TRUE(WriteWorkWindowOptions(TWorkWindow::Cut, cut));
    // The comment line and the user's spelling "openpath =" survive, with only the value after the
    // equals sign replaced. The missing FileNameAddition had read as "_clip" and is now added at
    // the end of the section.
    EXPECT_EQ(FileBytes(OptionsFilePath()),
              "; kept\n[cut]\nopenpath =/srv/media\nOutputFolder=/srv/out/\nFileNameAddition=_clip\n");
}

// An exception would fail the test by itself, so the false result and the single message are what
// remains to be checked.
TEST_F(OptionsFileTest, FailedWriteIsToldOnceAndDoesNotThrow) {
    LockFolder();
    EXPECT_FALSE(WriteWorkWindowOptions(TWorkWindow::Cut, {"/data/clips/", "_clip", "/data/"}));
    UnlockFolder();

    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].Text.contains(OptionsFilePath())) << shown[0].Text.toStdString();
    EXPECT_EQ(shown[0].Caption, "Error");
    EXPECT_EQ(shown[0].Icon, TMsgIcon::Warning);
    EXPECT_EQ(shown[0].Buttons, TMsgButtons::Ok);
    EXPECT_FALSE(QFile::exists(OptionsFilePath()));
}

// Here the folder is still writable, so the file could be replaced by renaming another over it.
// The write must nevertheless respect the file's own read-only state.
TEST_F(OptionsFileTest, ReadOnlyFileIsLeftAsItWas) {
    ASSERT_TRUE(WriteLanguageOption("English"));
    const QByteArray before = FileBytes(OptionsFilePath());
    QFile::setPermissions(OptionsFilePath(), QFile::ReadOwner | QFile::ReadOther);

    EXPECT_FALSE(WriteLanguageOption("Chinese"));
    EXPECT_FALSE(WriteWorkWindowOptions(TWorkWindow::Join, {"/a/", "_join", "/b"}));
    EXPECT_EQ(shown.size(), 2); // one message per failed closing
    EXPECT_EQ(FileBytes(OptionsFilePath()), before);
    EXPECT_EQ(ReadLanguageOption(), "English");
}

// A read-only program folder with a writable Options.ini: writing it in place would empty it on a
// full disk, so it is not written at all, and the user is told.
TEST_F(OptionsFileTest, ReadOnlyFolderKeepsTheFileAsItWas) {
    ASSERT_TRUE(WriteLanguageOption("English"));
    const QByteArray before = FileBytes(OptionsFilePath());
    LockFolder();
    EXPECT_FALSE(WriteLanguageOption("Chinese"));
    // Hidden files are included so that a leftover whose name starts with a dot would also be
    // found.
    const QStringList left = QDir(temp.path()).entryList(QDir::Files | QDir::Hidden);
    UnlockFolder();

    EXPECT_EQ(FileBytes(OptionsFilePath()), before);
    EXPECT_EQ(left, QStringList{"Options.ini"}) << "no temporary file is left behind";
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].Text.contains("could not be saved")) << shown[0].Text.toStdString();
}

} // namespace
