// The open dialog's texts as language files set them, and the filter the file dialog gets.
#include "lang/OpenDialogTexts.h"
#include "LangTestFiles.h"
#include "lang/Language.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(OpenDialogTexts, TheFilterOfALanguageFileBecomesTheDialogsFilter) {
    // Each pattern keeps its spelling and gains the lower and upper case forms it lacks, so *.Png
    // becomes three patterns and *.AVI only two. *.* turns into *, as does a missing pattern, and
    // empty parts left by a trailing ; or | are dropped.
    const struct {
        const char* Written;
        const char* Dialog;
    } cases[] = {
        {"Video files|*.AVI;*.MP4;|All Files|*.*", "Video files (*.AVI *.MP4 *.avi *.mp4);;All Files (*)"},
        {"Pictures| *.Png ", "Pictures (*.Png *.png *.PNG)"},
        {"Everything", "Everything (*)"},
        {"Sound|*.mp3||", "Sound (*.mp3 *.MP3)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TOpenDialogTexts::DialogFilterOf(QString::fromUtf8(c.Written)).toStdString(), c.Dialog)
            << c.Written;
}

TEST(OpenDialogTexts, ALanguageFileReachesThemByTheDialogsName) {
    QTemporaryDir temp;
    QWidget window;
    window.setObjectName("FrmTest");
    // With the window as its parent it is found by name like a control, and the window deletes it.
    auto* texts = new TOpenDialogTexts("OpenDialogVideo", "Video files|*.mp4", &window);
    EXPECT_EQ(texts->Title(), "");

    const QString path = temp.filePath("Test.isl");
    WriteTestFile(path, "[FrmTest]\nopendialogvideo.filter=Films|*.mkv\nOpenDialogVideo.Title=Choose\n");
    ApplyLanguageToForm(&window, path);
    EXPECT_EQ(texts->DialogFilter(), "Films (*.mkv *.MKV)");
    EXPECT_EQ(texts->Title(), "Choose");
    // This file sets only Caption, which for a dialog means the same text as Title and replaces
    // "Choose".
    WriteTestFile(path, "[FrmTest]\nOpenDialogVideo.Caption=Open a film\n");
    ApplyLanguageToForm(&window, path);
    EXPECT_EQ(texts->Title(), "Open a film");
}

} // namespace
