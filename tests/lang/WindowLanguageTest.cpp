// The language step of a window: the current language's texts and the font rule.
#include "LangTestFiles.h"
#include "lang/Language.h"
#include "media/UnitSelvaFunction.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The program folder and the current language are shared by the whole process. The constructor
// points the folder at temporary language files and the destructor puts things back, so no test
// sees the settings of the one before.
class WindowLanguageTest : public ::testing::Test {
protected:
    WindowLanguageTest() {
        savedFolder = ProgramFolder();
        // The slash is needed because "Languages/" is appended to the folder as it stands.
        SetProgramFolder(temp.path() + "/");
        WriteTestFile(temp.filePath("Languages/Chinese.isl"), "[FrmTest]\nCaption=中文标题\n");
        WriteTestFile(temp.filePath("Languages/English.isl"), "[FrmTest]\nCaption=English title\n");

        window.setObjectName("FrmTest");
        window.setWindowTitle("Designed");
        // Gets no font of its own, so it shows what a control inherits from the window.
        button = new QPushButton("Go", &window);
        title = new QLabel("Title", &window);
        title->setObjectName("LabelTitle");
        // Name, size, weight and colour all differ from the defaults, which makes it visible if
        // the language step replaces more than the name.
        QFont big("Arial", 14);
        big.setBold(true);
        title->setFont(big);
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        title->setPalette(palette);
        other = new QLabel("Other", &window);
        other->setObjectName("LabelOther");
        other->setFont(QFont("Arial", 12));
    }
    ~WindowLanguageTest() override {
        SetProgramFolder(savedFolder);
        SetCurrentLanguage("");
    }

    QString savedFolder;
    QTemporaryDir temp;
    QWidget window;
    QPushButton* button;
    QLabel* title;
    QLabel* other;
};

TEST_F(WindowLanguageTest, PathsFollowTheProgramFolder) {
    EXPECT_EQ(LanguageFolder(), temp.path() + "/Languages/");
    EXPECT_EQ(LanguageFilePath("Chinese"), temp.path() + "/Languages/Chinese.isl");
}

TEST_F(WindowLanguageTest, ChineseTextsAndFont) {
    SetCurrentLanguage("Chinese");
    // Only controls listed here have their own font renamed; one with its own font that is not
    // listed keeps it.
    ApplyWindowLanguage(&window, {"LabelTitle"});

    EXPECT_EQ(window.windowTitle(), "中文标题");
    // QFont::family gives the name that was asked for, so the test does not need the font to be
    // installed.
    EXPECT_EQ(window.font().family(), "微软雅黑");
    EXPECT_EQ(window.font().pointSize(), 9);
    EXPECT_EQ(button->font().family(), "微软雅黑"); // follows the window
    EXPECT_EQ(button->font().pointSize(), 9);
    EXPECT_EQ(title->font().family(), "微软雅黑"); // name only
    EXPECT_EQ(title->font().pointSize(), 14);
    EXPECT_TRUE(title->font().bold());
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(other->font().family(), "Arial"); // not listed: keeps its own font
}

// Both the font name and the window's size depend on the language, 8 here against 9 for Chinese,
// while the title keeps its 14.
TEST_F(WindowLanguageTest, OtherLanguagesUseTahoma) {
    SetCurrentLanguage("English");
    ApplyWindowLanguage(&window, {"LabelTitle"});

    EXPECT_EQ(window.windowTitle(), "English title");
    EXPECT_EQ(window.font().family(), "Tahoma");
    EXPECT_EQ(window.font().pointSize(), 8);
    EXPECT_EQ(button->font().pointSize(), 8);
    EXPECT_EQ(title->font().family(), "Tahoma");
    EXPECT_EQ(title->font().pointSize(), 14);
}

TEST_F(WindowLanguageTest, NoLanguageKeepsTheDesignedTextsWithTheDefaultFont) {
    // Depends on the destructor having emptied the language after earlier tests.
    ASSERT_EQ(CurrentLanguage(), "");
    // Without a language no text is replaced, yet the window still gets its font. The list is
    // empty, so the title keeps Arial.
    ApplyWindowLanguage(&window, {});

    EXPECT_EQ(window.windowTitle(), "Designed");
    EXPECT_EQ(window.font().family(), "Tahoma");
    EXPECT_EQ(title->font().family(), "Arial");
}

} // namespace
