// Files given to the program ("Open with" in a file manager, or a terminal) or dropped on a
// window: one opens in the cut window, several are listed in the join window, and the launcher
// comes back afterwards.
#include "FakeEngine.h"

#include "app/CommandLine.h"
#include "app/UnitVanta.h"
#include "cut/UnitSelva.h"
#include "engine/FFComponents.h"
#include "join/UnitBrisa.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/FileNameBytes.h"
#include "widgets/Seams.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The expected name of a bare or relative argument is built from the working directory, so the
// result does not depend on where the test program is started.
TEST(FilesFromCommandLine, TakesEveryArgumentAfterTheProgramAsAFile) {
    const QString here = QDir::currentPath();
    // Each row pairs a whole argument list, program name first, with the files expected. Relative
    // names become absolute, order and repeats are kept, and a file address is decoded, so
    // "holiday%20clip.mp4" gives "holiday clip.mp4". "-i" and "concat:a|b" count as plain names,
    // not as an option or a protocol, and an empty argument is dropped.
    const struct {
        QStringList arguments;
        QStringList files;
    } cases[] = {
        {{"prog"}, {}},
        {{"prog", "clip.mp4"}, {here + "/clip.mp4"}},
        {{"prog", "/v/b.mkv", "/v/a.mkv", "/v/b.mkv"}, {"/v/b.mkv", "/v/a.mkv", "/v/b.mkv"}},
        {{"prog", "file:///v/holiday%20clip.mp4"}, {"/v/holiday clip.mp4"}},
        {{"prog", "-i", "concat:a|b"}, {here + "/-i", here + "/concat:a|b"}},
        {{"prog", ""}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilesFromCommandLine(c.arguments), c.files) << c.arguments.join(' ').toStdString();
}

// The byte E9 followed by a dot is not valid UTF-8, so a plain conversion to QString would lose
// it. The same name comes in as raw bytes, as a percent-encoded address and as a relative name,
// and FileNameToBytes must give the byte back each time.
TEST(FilesFromCommandLine, ANameThatIsNotUtf8KeepsItsBytes) {
    char program[] = "prog";
    char name[] = "/v/caf\xe9.avi";
    char address[] = "file:///v/caf%E9.avi";
    char here[] = "caf\xe9.avi";
    char* argv[] = {program, name, address, here};
    const QStringList files = FilesFromCommandLine(CommandLineArguments(4, argv));
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(FileNameToBytes(files[0]), QByteArray("/v/caf\xe9.avi"));
    EXPECT_EQ(FileNameToBytes(files[1]), QByteArray("/v/caf\xe9.avi"));
    EXPECT_EQ(FileNameToBytes(files[2]), QFile::encodeName(QDir::currentPath()) + "/caf\xe9.avi");
}

class OpenWithTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        SetProgramFolder(folder.path() + "/");
        SetCurrentLanguage(QString());
        LoadDefaultMessages();
        ff::InstallEngine(&engine);
        // Messages are collected instead of shown, so a test can check that nothing was reported
        // and no box waits for a click.
        SetMessageHandler([this](const TShownMessage& message) {
            shown.push_back(message.Text);
            return TMsgResult::Ok;
        });
    }
    void TearDown() override {
        // The engine and the message handler refer to members of this fixture, so both are taken
        // out before those members are destroyed.
        ff::InstallEngine(nullptr);
        SetMessageHandler(nullptr);
        SetModalHandler(nullptr);
    }

    QTemporaryDir folder;
    fake::TFakeEngine engine;
    QStringList shown;
};

TEST_F(OpenWithTest, OneFileOpensInTheCutWindow) {
    TFrmVanta launcher;
    launcher.show();
    std::string opened;
    bool launcherHidden = false;
    // The handler runs in place of the modal window, inside OpenFiles, so what it notes is the
    // state while the launcher waits.
    SetModalHandler([&](QDialog& dialog) {
        launcherHidden = !launcher.isVisible();
        dialog.show();
        // The window opens the file once it runs.
        QTest::qWaitFor([&] { return engine.Player() && !engine.Player()->FileName().empty(); }, 2000);
        // The name is copied before the window closes, because closing the fake player clears it.
        if (engine.Player())
            opened = engine.Player()->FileName();
        dialog.close();
        return int(QDialog::Rejected);
    });
    launcher.OpenFiles({"/videos/trip.mov"});

    EXPECT_TRUE(launcherHidden);
    EXPECT_EQ(opened, "/videos/trip.mov");
    EXPECT_TRUE(launcher.isVisible());
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
}

TEST_F(OpenWithTest, SeveralFilesAreListedInTheJoinWindowInTheirOrder) {
    // The fake reader and the fake joiner both refuse a name in this set, without looking at the
    // disk.
    engine.UnreadableFiles = {"/videos/notes.txt"};
    TFrmVanta launcher;
    launcher.show();
    QStringList listed;
    SetModalHandler([&](QDialog& dialog) {
        dialog.show();
        // The cast is not checked at run time; it relies on several files leading to the join
        // window.
        auto& window = static_cast<TFrmBrisa&>(dialog);
        // Four files go in and one is unreadable, so three rows are awaited; c.mp4 counts twice.
        QTest::qWaitFor([&] { return window.Items.size() == 3; }, 2000);
        for (const auto& item : window.Items)
            listed << item.FileName;
        dialog.close();
        return int(QDialog::Rejected);
    });
    launcher.OpenFiles({"/videos/c.mp4", "/videos/notes.txt", "/videos/a.mp4", "/videos/c.mp4"});

    EXPECT_EQ(listed, QStringList({"/videos/c.mp4", "/videos/a.mp4", "/videos/c.mp4"}));
    EXPECT_TRUE(launcher.isVisible());
}

// Sends the drag-enter and drop a file manager would; true when the window took the drop.
bool Drop(QWidget& window, const QStringList& paths) {
    // The events hold only a pointer to this data, so it has to outlive both of them.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint at(40, 120);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    // A window that refuses the drag is never sent the drop, so none is sent here either.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

QStringList ListedFiles(const TFrmBrisa& window) {
    QStringList files;
    for (const auto& item : window.Items)
        files << item.FileName;
    return files;
}

TEST_F(OpenWithTest, FilesDroppedOnTheJoinListAreAddedInTheirOrderButNotDuringAJob) {
    TFrmBrisa window;
    window.show();
    const QString dir = folder.path();
    EXPECT_FALSE(Drop(window, {dir})) << "a folder alone is no file";
    EXPECT_TRUE(Drop(window, {"/v/c.mp4", dir, "/v/a.mp4", "/v/b.mp4"}));
    EXPECT_EQ(ListedFiles(window), QStringList({"/v/c.mp4", "/v/a.mp4", "/v/b.mp4"}));

    // The flag is set by hand to stand for a running job; the list must still have its three rows
    // afterwards.
    window.Working = true;
    EXPECT_FALSE(Drop(window, {"/v/d.mp4"}));
    EXPECT_EQ(window.Items.size(), 3);
}

TEST_F(OpenWithTest, AFileDroppedOnTheCutWindowOpensInItsPreview) {
    TFrmSelva window;
    window.show();
    // With two files dropped, the first one is opened.
    EXPECT_TRUE(Drop(window, {"/v/first.mkv", "/v/second.mkv"}));
    ASSERT_NE(engine.Player(), nullptr);
    EXPECT_EQ(engine.Player()->FileName(), "/v/first.mkv");
}

} // namespace
