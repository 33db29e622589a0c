// The message table: keys, English defaults and loading from a language file.
#include "lang/MessageTable.h"
#include "LangTestFiles.h"
#include "lang/Language.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Nothing is cleared here first, because the state at program start is what counts. Tests that run
// earlier in the same process must therefore leave the table empty.
TEST(MessageTable, IsEmptyUntilALanguageIsApplied) {
    for (int i = 0; i < MS_Count; ++i)
        EXPECT_EQ(Msg(TMessageId(i)), "") << MessageKey(TMessageId(i)).toStdString();
}

// In the texts the number stands before the percent sign: 1% marks the first value to fill in and
// 2% the second.
TEST(MessageTable, KeysAndEnglishDefaults) {
    const struct {
        TMessageId Id;
        const char* Key;
        const char* Default;
    } rows[] = {
        {MS_Ok, "MS_Ok", "Ok"},
        {MS_Info, "MS_Info", "Information"},
        {MS_Error, "MS_Error", "Error"},
        {MS_InfoMaxItem, "MS_InfoMaxItem", "You can only add up to 1% items."},
        {MS_Items1, "MS_Items1", "The list has 1% Item. Total duration 2%"},
        {MS_Items2, "MS_Items2", "The list has 1% Items. Total duration 2%"},
        {MS_FileExists, "MS_FileExists", "1% The file already exists, please rename."},
        {MS_NeedVideo, "MS_NeedVideo", "Please open a video file."},
        {MS_WizardInfo3, "MS_WizardInfo3", "Join multiple video files"},
        {MS_NoHandler, "MS_NoHandler", "There is no program on this system that can open \"1%\"."},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(MessageKey(row.Id), row.Key);
        EXPECT_EQ(MessageDefault(row.Id), row.Default);
    }
}

TEST(MessageTable, EveryKeyIsItsOwnMsKey) {
    QSet<QString> keys;
    for (int i = 0; i < MS_Count; ++i) {
        const QString key = MessageKey(TMessageId(i));
        EXPECT_TRUE(key.startsWith("MS_")) << key.toStdString();
        EXPECT_FALSE(MessageDefault(TMessageId(i)).isEmpty()) << key.toStdString();
        // Keys in a language file match without letter case, so two that differ only in case would
        // clash. Lowering them makes such a pair fall together, and the set then ends up smaller
        // than MS_Count.
        keys.insert(key.toLower());
    }
    EXPECT_EQ(keys.size(), int(MS_Count));
}

TEST(MessageTable, DefaultsAndClear) {
    LoadDefaultMessages();
    EXPECT_EQ(Msg(MS_Error), "Error");
    EXPECT_EQ(Msg(MS_DelQuery), "Remove the selected items, are you sure?");
    SetMessage(MS_Ok, "Fine");
    EXPECT_EQ(Msg(MS_Ok), "Fine");
    // Clearing empties the whole table, both the loaded defaults and the text set by hand; it does
    // not go back to the defaults.
    ClearMessages();
    EXPECT_EQ(Msg(MS_Error), "");
    EXPECT_EQ(Msg(MS_Ok), "");
}

TEST(LoadMessageTable, TakesTheFileAndFallsBackPerKey) {
    QTemporaryDir temp;
    const QString path = temp.filePath("Chinese.isl");
    // MS_NeedVideo stands in a window's section and must not be taken as a message, so its default
    // appears below. The quotes keep the blanks around the text of ms_error.
    WriteTestFile(path, "[FrmSelva]\nMS_NeedVideo=not a message\n"
                        "[Messages]\nMS_Ok=好\nms_error = \" 错误 \"\nMS_Cancel=\n");
    // Starting from an empty table shows that the defaults checked below come from the load
    // itself.
    ClearMessages();
    LoadMessageTable(path);
    EXPECT_EQ(Msg(MS_Ok), "好");
    EXPECT_EQ(Msg(MS_Error), " 错误 ");
    EXPECT_EQ(Msg(MS_Cancel), ""); // present but empty stays empty
    EXPECT_EQ(Msg(MS_NeedVideo), "Please open a video file.");
    EXPECT_EQ(Msg(MS_Items2), "The list has 1% Items. Total duration 2%");
}

// A missing file is not an error: it counts as one in which no key is present.
TEST(LoadMessageTable, MissingFileGivesEveryDefault) {
    ClearMessages();
    LoadMessageTable("/nonexistent/folder/French.isl");
    for (int i = 0; i < MS_Count; ++i)
        EXPECT_EQ(Msg(TMessageId(i)), MessageDefault(TMessageId(i)));
}

} // namespace
