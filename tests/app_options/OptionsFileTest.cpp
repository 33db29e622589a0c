// Options.ini: defaults, what the windows write back, a failed write, and the user's own folder
// when the program folder cannot take it.
#include "app/OptionsFile.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/Seams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that is missing or cannot be opened reads as empty bytes, so existence is checked
// separately where it matters.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives each test an empty program folder and an empty configuration home, so the settings of the
// person running the tests are neither read nor changed. The constructor saves the process-wide
// folder and environment variable, and the destructor puts them back. Messages are collected in
// `shown`.
class OptionsFileTest : public ::testing::Test {
protected:
    OptionsFileTest() {
        savedFolder = ProgramFolder();
        savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        SetProgramFolder(temp.path() + "/");
        SetMessageHandler([this](const TShownMessage& message) {
            shown << message;
            return TMsgResult::Ok;
        });
    }
    ~OptionsFileTest() override {
        // The handler holds `this`, so it is removed while the fixture still exists.
        SetMessageHandler(nullptr);
        SetProgramFolder(savedFolder);
        qputenv("XDG_CONFIG_HOME", savedConfigHome);
    }

    // Takes the write permission away but leaves reading and entering, so files in the folder can
    // be read but none created, renamed or removed. This only holds for an ordinary user, as root
    // may write whatever the permission bits say.
    static void LockFolder(const QString& folder) {
        QFile::setPermissions(folder,
                              QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    }
    // Gives the owner write permission back, which is also needed before the temporary folder and
    // its files can be deleted.
    static void UnlockFolder(const QString& folder) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void LockFolder() { LockFolder(temp.path()); }
    void UnlockFolder() { UnlockFolder(temp.path()); }
    QString UserFile() const { return config.path() + "/orvia-cutter-joiner/Options.ini"; }

    QTemporaryDir temp;   // the program folder
    QTemporaryDir config; // $XDG_CONFIG_HOME
    QString savedFolder;
    QByteArray savedConfigHome;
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
    // The sections appear in the file in the order they are first written, so the join window
    // comes before the cut window here. "/data/videos/" is stored without its last slash, while
    // OutputFolder keeps its own. The cut options leave out the exact start choice, which is then
    // written as 0.
    EXPECT_TRUE(WriteWorkWindowOptions(TWorkWindow::Join, {"/data/joined/", "_join", "/data/videos/"}));
    EXPECT_TRUE(WriteWorkWindowOptions(TWorkWindow::Cut, {"/data/clips/", "_part", "/"}));
    EXPECT_TRUE(WriteLanguageOption("Chinese"));

    EXPECT_EQ(FileBytes(OptionsFilePath()),
              "[JOIN]\nOutputFolder=/data/joined/\nFileNameAddition=_join\n"
              "OpenPath=/data/videos\n"
              "[CUT]\nOutputFolder=/data/clips/\nFileNameAddition=_part\nOpenPath=/\nExactStart=0\n"
              "[LANGUAGE]\nDefault=Chinese\n");
    const TWorkWindowOptions cut = ReadWorkWindowOptions(TWorkWindow::Cut);
    EXPECT_EQ(cut.OutputFolder, "/data/clips/");
    EXPECT_EQ(cut.FileNameAddition, "_part");
    EXPECT_EQ(cut.OpenPath, "/");
    EXPECT_EQ(ReadWorkWindowOptions(TWorkWindow::Join).OpenPath, "/data/videos");
    EXPECT_EQ(ReadLanguageOption(), "Chinese");
    EXPECT_TRUE(shown.isEmpty());
}

// A stored empty language is a value of its own and is not replaced by "English", the default when
// there is no file.
TEST_F(OptionsFileTest, EmptyLanguageReadsBackEmpty) {
    EXPECT_TRUE(WriteLanguageOption(""));
    EXPECT_EQ(ReadLanguageOption(), "");
}

// The root keeps its slash, since without it the path would be empty; an empty path stays empty.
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
        SCOPED_TRACE(row.Stored);
        EXPECT_EQ(NormaliseOpenPath(row.Stored), row.Normalised);
    }
}

TEST_F(OptionsFileTest, TheCutWindowKeepsTheExactStartChoice) {
    EXPECT_FALSE(ReadWorkWindowOptions(TWorkWindow::Cut).ExactStart);
    EXPECT_TRUE(WriteWorkWindowOptions(TWorkWindow::Cut, {"/data/clips/", "_clip", "/data", true}));
    EXPECT_TRUE(ReadWorkWindowOptions(TWorkWindow::Cut).ExactStart);
    // The expected text is one unbroken piece, so the check covers the order of the keys as well
    // as their values.
    EXPECT_TRUE(FileBytes(OptionsFilePath())
                    .contains("[CUT]\nOutputFolder=/data/clips/\nFileNameAddition=_clip\n"
                              "OpenPath=/data\nExactStart=1\n"));
    // The join window has no such choice and writes no such key.
    EXPECT_TRUE(WriteWorkWindowOptions(TWorkWindow::Join, {"/data/joined/", "_join", "/data", true}));
    EXPECT_FALSE(FileBytes(OptionsFilePath())
                     .contains("[JOIN]\nOutputFolder=/data/joined/\nFileNameAddition=_join\n"
                               "OpenPath=/data\nExactStart"));
}

TEST_F(OptionsFileTest, HandEditedOpenPathIsWrittenBackNormalised) {
    QFile file(OptionsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written as a person might: a comment line, names in lower case, blanks around a value and
    // quotes around another.
    file.write("; kept\n[cut]\nopenpath = /srv/media/ \nOutputFolder=\"/srv/out/\"\n");
    // Closing writes out what QFile still buffers, so the reads below see the whole text.
    file.close();

    const TWorkWindowOptions cut = ReadWorkWindowOptions(TWorkWindow::Cut);
    // Reading removes the blanks and the quotes but keeps the last slash; that goes only when the
    // value is written.
    EXPECT_EQ(cut.OpenPath, "/srv/media/");
    EXPECT_EQ(cut.OutputFolder, "/srv/out/");
    EXPECT_EQ(cut.FileNameAddition, "_clip");
    EXPECT_TRUE(WriteWorkWindowOptions(TWorkWindow::Cut, cut));
    // The write changes values in place: the comment, the spelling of "[cut]" and "openpath " and
    // the position of the lines stay. Keys the section lacked, FileNameAddition and ExactStart,
    // are added at its end.
    EXPECT_EQ(FileBytes(OptionsFilePath()),
              "; kept\n[cut]\nopenpath "
              "=/srv/media\nOutputFolder=/srv/out/\nFileNameAddition=_clip\nExactStart=0\n");
}

TEST_F(OptionsFileTest, FailedWriteIsToldOnceAndDoesNotThrow) {
    const QString userFolder = config.path() + "/orvia-cutter-joiner";
    // The folder has to exist before it can be locked. Both places are locked because a write that
    // the program folder cannot take goes to the user's folder.
    ASSERT_TRUE(QDir().mkpath(userFolder));
    LockFolder();
    LockFolder(userFolder);
    EXPECT_FALSE(WriteWorkWindowOptions(TWorkWindow::Cut, {"/data/clips/", "_clip", "/data/"}));
    // Both are unlocked before the checks, because a failed ASSERT leaves the test at once and
    // would leave the folders locked.
    UnlockFolder();
    UnlockFolder(userFolder);

    ASSERT_EQ(shown.size(), 1);
    // The message names the file in the user's folder, the place chosen once the program folder is
    // locked.
    EXPECT_TRUE(shown[0].Text.contains(UserFile())) << shown[0].Text.toStdString();
    EXPECT_EQ(shown[0].Caption, "Error");
    EXPECT_EQ(shown[0].Icon, TMsgIcon::Warning);
    EXPECT_EQ(shown[0].Buttons, TMsgButtons::Ok);
    EXPECT_FALSE(QFile::exists(temp.path() + "/Options.ini"));
    EXPECT_FALSE(QFile::exists(UserFile()));
}

TEST_F(OptionsFileTest, ReadOnlyFileIsLeftAsItWas) {
    ASSERT_TRUE(WriteLanguageOption("English"));
    const QByteArray before = FileBytes(OptionsFilePath());
    // Here only the file is read-only and its folder still takes new files. The write must fail
    // all the same, and not swap in a new file by renaming or turn to the user's folder.
    QFile::setPermissions(OptionsFilePath(), QFile::ReadOwner | QFile::ReadOther);

    EXPECT_FALSE(WriteLanguageOption("Chinese"));
    EXPECT_FALSE(WriteWorkWindowOptions(TWorkWindow::Join, {"/a/", "_join", "/b"}));
    EXPECT_EQ(shown.size(), 2); // one message per failed closing
    EXPECT_EQ(FileBytes(OptionsFilePath()), before);
    EXPECT_EQ(ReadLanguageOption(), "English");
}

// An installed program: its folder is the system's. The settings go to the user's folder without
// a word; the file an earlier copy left beside the program is read until then, never changed, and
// the first write starts from it, so no setting is lost.
TEST_F(OptionsFileTest, ReadOnlyProgramFolderKeepsTheSettingsInTheUsersFolder) {
    // These writes happen while the program folder still takes them, and so make the older file
    // beside the program.
    ASSERT_TRUE(WriteLanguageOption("Chinese"));
    ASSERT_TRUE(WriteWorkWindowOptions(TWorkWindow::Join, {"/data/joined/", "_joined", "/data/videos"}));
    const QString oldFile = temp.path() + "/Options.ini";
    const QByteArray before = FileBytes(oldFile);
    LockFolder();

    // The path already names the user's file, although it does not exist yet; the two reads below
    // still get their values from the older file.
    EXPECT_EQ(OptionsFilePath(), UserFile());
    EXPECT_EQ(ReadLanguageOption(), "Chinese");
    EXPECT_EQ(ReadWorkWindowOptions(TWorkWindow::Join).FileNameAddition, "_joined");
    EXPECT_TRUE(WriteLanguageOption("English"));
    EXPECT_TRUE(WriteWorkWindowOptions(TWorkWindow::Cut, {"/data/clips/", "_clip", "/data"}));
    // Listed while the folder is still locked, hidden files included, so leftovers of an attempted
    // write would show up.
    const QStringList left = QDir(temp.path()).entryList(QDir::Files | QDir::Hidden);
    UnlockFolder();

    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(FileBytes(oldFile), before);
    EXPECT_EQ(left, QStringList{"Options.ini"}) << "no temporary file is left behind";
    // The first write carried over both old sections and changed Chinese to English; the second
    // added the cut section at the end. The older file still says Chinese.
    EXPECT_EQ(FileBytes(UserFile()),
              "[LANGUAGE]\nDefault=English\n"
              "[JOIN]\nOutputFolder=/data/joined/\nFileNameAddition=_joined\nOpenPath=/data/videos\n"
              "[CUT]\nOutputFolder=/data/clips/\nFileNameAddition=_clip\nOpenPath=/data\nExactStart=0\n");
    // Locked again so that the reads find the program folder as an installed program would.
    LockFolder();
    EXPECT_EQ(ReadLanguageOption(), "English");
    EXPECT_EQ(ReadWorkWindowOptions(TWorkWindow::Join).OutputFolder, "/data/joined/");
    UnlockFolder();
}

// A last slash in the variable is not doubled. A relative or empty value is passed over in favour
// of .config in the home folder.
TEST_F(OptionsFileTest, UsersFolderFollowsXdgConfigHomeElseDotConfig) {
    const struct {
        const char* ConfigHome;
        QString Folder;
    } rows[] = {
        {"/srv/conf/", "/srv/conf/orvia-cutter-joiner/"},
        {"relative/conf", QDir::homePath() + "/.config/orvia-cutter-joiner/"},
        {"", QDir::homePath() + "/.config/orvia-cutter-joiner/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ConfigHome);
        // The variable is changed between calls, so the folder has to be worked out anew on each
        // call; the fixture restores the old value.
        qputenv("XDG_CONFIG_HOME", row.ConfigHome);
        EXPECT_EQ(UserOptionsFolder(), row.Folder);
    }
}

} // namespace
