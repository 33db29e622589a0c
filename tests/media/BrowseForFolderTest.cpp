// The folder picker as the options dialogs use it: preselection, result form, cancel.
#include "media/UnitSelvaFunction.h"
#include "widgets/Seams.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives BrowseForFolder without a real dialog: a handler plays the user, records the start folder
// and the number of openings, and answers with a fixed path, an empty one meaning cancel. Each
// test passes a folder variable that is both preselection and result, then checks it with the
// return value and the recorded start. The handler captures the fixture, so TearDown clears it
// before the object goes away.
class BrowseForFolderTest : public ::testing::Test {
protected:
    void TearDown() override { SetFolderHandler(nullptr); }

    // The picker answers `answer` and remembers where it was asked to start.
    void PickerAnswers(const QString& answer) {
        SetFolderHandler([this, answer](const QString& start) {
            startedAt = start;
            ++opened;
            return answer;
        });
    }

    QTemporaryDir temp;
    QString startedAt;
    int opened = 0;
};

TEST_F(BrowseForFolderTest, StartsAtAnExistingFolderAndReturnsTheChoiceWithoutSlash) {
    ASSERT_TRUE(QDir(temp.path()).mkpath("out"));
    QString folder = temp.path() + "/";
    PickerAnswers(temp.path() + "/out/");

    EXPECT_TRUE(BrowseForFolder("", "", folder));
    EXPECT_EQ(startedAt, temp.path() + "/");
    // The result loses its slash, while the start folder reached the picker with its own.
    EXPECT_EQ(folder, temp.path() + "/out");
}

TEST_F(BrowseForFolderTest, MissingFolderOpensAtTheHomeFolderAndStaysEmptyOnCancel) {
    // Not in the program's working folder, which means nothing to the user.
    for (const QString& missing : {temp.path() + "/gone/", QString()}) {
        SCOPED_TRACE(missing.toStdString());
        QString folder = missing;
        PickerAnswers("");
        // Both rounds share one fixture, so the count starts again.
        opened = 0;

        EXPECT_FALSE(BrowseForFolder("", "", folder));
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(startedAt, HomeFolder());
        EXPECT_EQ(folder, "");
    }
}

TEST_F(BrowseForFolderTest, WithoutFolderStartsAtTheRoot) {
    QString folder;
    PickerAnswers("");

    EXPECT_FALSE(BrowseForFolder("Pick", temp.path(), folder));
    // With a root given, an empty folder no longer leads to the home folder.
    EXPECT_EQ(startedAt, temp.path());
}

TEST_F(BrowseForFolderTest, CancelKeepsAnExistingFolder) {
    QString folder = temp.path();
    PickerAnswers("");

    EXPECT_FALSE(BrowseForFolder("", "", folder));
    EXPECT_EQ(folder, temp.path());
}

TEST_F(BrowseForFolderTest, TheRootFolderKeepsItsSlash) {
    QString folder;
    PickerAnswers("/");

    EXPECT_TRUE(BrowseForFolder("", "", folder));
    EXPECT_EQ(folder, "/");
}

} // namespace
