// The clip list of the cut window: adding up to ten clips, selecting rows, removing clips and
// the totals line.
#include "CutWindowDriver.h"

#include "widgets/BitmapButton.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// Ten seconds in microseconds, the unit of all clip positions here.
constexpr int64_t kTenSeconds = 10'000'000;
// Background of a row that is not selected; the colour below marks the selected one.
const QColor kRow(0xDB, 0xE4, 0xED);
const QColor kSelectedRow(0xAF, 0xC4, 0xD8);

// Shown times run 5 ms late before the milliseconds are cut: 10 s reads "00:00:10.005".
TEST_F(CutWindowTest, OpeningAVideoGivesOneClipOverTheWholeSource) {
    OpenVideo(kTenSeconds);
    ASSERT_EQ(window->Items.size(), 1);
    const TMyCutItem& clip = window->Items[0];
    EXPECT_TRUE(clip.Selected);
    EXPECT_EQ(window->ItemIndex, 0);
    EXPECT_EQ(clip.StartPos, 0);
    EXPECT_EQ(clip.EndPos, kTenSeconds);
    EXPECT_EQ(Totals(), "The list has 1 Item. Total duration 00:00:10.005");

    // The row as designed.
    EXPECT_EQ(clip.ItemPanel->geometry(), QRect(8, 8, 332, 100));
    // The Tag holds the row number counted from 1, while ItemIndex counts from 0. Removing a row
    // has to renumber the Tags below it.
    EXPECT_EQ(clip.ItemPanel->Tag(), 1);
    EXPECT_EQ(clip.ItemPanel->Color(), kSelectedRow);
    EXPECT_EQ(clip.ItemImage->geometry(), QRect(8, 8, 84, 84));
    EXPECT_EQ(clip.ItemImage->pixmap().toImage().pixelColor(40, 40), QColor(Qt::black));
    EXPECT_EQ(clip.LabelLength->pos(), QPoint(100, 31));
    EXPECT_EQ(clip.LabelRange->pos(), QPoint(100, 47));
    EXPECT_EQ(clip.RangePanel->geometry(), QRect(100, 68, 224, 7));
    // The bar shows which part of the source the clip covers. This clip covers all of it, so the
    // bar is as wide as its strip, 224.
    EXPECT_EQ(clip.RangeBar->geometry(), QRect(0, 2, 224, 3));
    EXPECT_EQ(clip.LabelLength->text(), "Length: 00:00:10.005");
    // Zero is a case of its own: it gets no 5 ms and has a colon before the milliseconds, so the
    // start reads "00:00:00:000" beside an end of "00:00:10.005".
    EXPECT_EQ(clip.LabelRange->text(), "00:00:00:000  - -  00:00:10.005");
    // Each row takes 108 pixels, an 8 pixel gap and 100 for the panel, and the list is as high as
    // its rows.
    EXPECT_EQ(window->PanelList->height(), 108);
}

TEST_F(CutWindowTest, AddCoversTheWholeSourceAndSelectsTheNewClip) {
    OpenVideo(kTenSeconds);
    // The first clip is narrowed so that a new clip copying the selected range, instead of
    // covering the whole source, would be noticed.
    MarkSelected(2'000'000, 6'000'000);
    QTest::mouseClick(window->BtnAddItem, Qt::LeftButton);
    ASSERT_EQ(window->Items.size(), 2);
    EXPECT_FALSE(window->Items[0].Selected);
    EXPECT_EQ(window->Items[0].ItemPanel->Color(), kRow);
    EXPECT_TRUE(window->Items[1].Selected);
    EXPECT_EQ(window->Items[1].StartPos, 0);
    EXPECT_EQ(window->Items[1].EndPos, kTenSeconds);
    // The second row starts one step lower: 8 + 108 = 116.
    EXPECT_EQ(window->Items[1].ItemPanel->geometry(), QRect(8, 116, 332, 100));
    // The two tags follow the selection, so they leave 2 s and 6 s and show the new clip's ends.
    EXPECT_EQ(window->StartTag.Time, 0);
    EXPECT_EQ(window->EndTag.Time, kTenSeconds);
    EXPECT_EQ(window->PanelList->height(), 216);
    EXPECT_TRUE(shown.empty());
}

TEST_F(CutWindowTest, TenClipsIsTheLimit) {
    OpenVideo(kTenSeconds);
    // Counting starts at 1 because opening the video has already made the first clip.
    for (int i = 1; i < 10; ++i)
        window->BtnAddItemClick();
    ASSERT_EQ(window->Items.size(), 10);
    EXPECT_TRUE(shown.empty());

    // The eleventh clip is refused with a message, and the list keeps its ten rows and its height
    // of 10 * 108 = 1080.
    window->BtnAddItemClick();
    EXPECT_EQ(window->Items.size(), 10);
    EXPECT_EQ(window->PanelList->height(), 1080);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "You can only add up to 10 items.");
    EXPECT_EQ(shown[0].Caption, "Information");
    EXPECT_EQ(shown[0].Icon, TMsgIcon::Information);
    EXPECT_EQ(shown[0].Buttons, TMsgButtons::Ok);
}

TEST_F(CutWindowTest, AddAndRemoveWithoutAVideoAskForOne) {
    // The casts give both buttons one common type, which the braced list needs.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(window->BtnAddItem),
                                    static_cast<QAbstractButton*>(window->BtnDelItem)}) {
        // Emptied for each button, so that the size of 1 below counts this click's message alone.
        shown.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(shown.size(), 1u) << button->objectName().toStdString();
        EXPECT_EQ(shown[0].Text, "Please open a video file.");
        EXPECT_EQ(shown[0].Caption, "Information");
        EXPECT_EQ(shown[0].Icon, TMsgIcon::Information);
    }
    EXPECT_TRUE(window->Items.isEmpty());
    EXPECT_EQ(Totals(), "The list has 0 Items. Total duration 00:00:00:000");
}

// Starts each test with three clips of 0..10 s, 1..4 s and 2..6 s, the last one selected. Their
// lengths of 10, 3 and 4 s differ, so the total after a removal tells which clip has gone.
class CutListRemoval : public CutWindowTest {
protected:
    void SetUp() override {
        // The base creates the window, so it has to run before anything is opened.
        CutWindowTest::SetUp();
        OpenVideo(kTenSeconds);
        window->BtnAddItemClick();
        // Adding selects the new clip, so this marks the one just added and leaves the first at
        // its full length.
        MarkSelected(1'000'000, 4'000'000);
        window->BtnAddItemClick();
        MarkSelected(2'000'000, 6'000'000);
        ASSERT_EQ(window->Items.size(), 3);
    }
};

TEST_F(CutListRemoval, RemovingTheMiddleMovesTheThirdUpAndSelectsIt) {
    // Kept to prove that the row itself moves up and is not built anew.
    TFlatPanel* third = window->Items[2].ItemPanel;
    ClickRow(window->Items[1].ItemPanel);
    ASSERT_EQ(window->ItemIndex, 1);
    // Drops whatever was shown so far, so that the question about removing is counted alone.
    shown.clear();

    QTest::mouseClick(window->BtnDelItem, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "Remove the selected items, are you sure?");
    EXPECT_EQ(shown[0].Icon, TMsgIcon::Question);
    EXPECT_EQ(shown[0].Buttons, TMsgButtons::YesNo);

    ASSERT_EQ(window->Items.size(), 2);
    EXPECT_EQ(window->Items[1].ItemPanel, third);
    EXPECT_EQ(third->y(), 116); // was 224: up by 108
    EXPECT_EQ(third->Tag(), 2);
    // The index stays at 1, but it now means the former third clip, which must be selected and
    // loaded into the tags.
    EXPECT_EQ(window->ItemIndex, 1);
    EXPECT_TRUE(window->Items[1].Selected);
    EXPECT_EQ(third->Color(), kSelectedRow);
    EXPECT_EQ(window->StartTag.Time, 2'000'000);
    EXPECT_EQ(window->EndTag.Time, 6'000'000);
    EXPECT_EQ(window->LabelFromTo->text(), "00:00:02.005  - -  00:00:06.005");
    EXPECT_EQ(window->PanelList->height(), 216);
    // 10 s + 4 s, with the 5 ms added to the sum.
    EXPECT_EQ(Totals(), "The list has 2 Items. Total duration 00:00:14.005");
}

TEST_F(CutListRemoval, RemovingTheSelectedLastSelectsTheNewLast) {
    ASSERT_EQ(window->ItemIndex, 2);
    window->BtnDelItemClick();
    ASSERT_EQ(window->Items.size(), 2);
    // Index 2 no longer exists, so the selection steps back to the new last row and the tags take
    // its range of 1..4 s.
    EXPECT_EQ(window->ItemIndex, 1);
    EXPECT_TRUE(window->Items[1].Selected);
    EXPECT_EQ(window->Items[1].ItemPanel->Color(), kSelectedRow);
    EXPECT_EQ(window->StartTag.Time, 1'000'000);
    EXPECT_EQ(window->EndTag.Time, 4'000'000);
    EXPECT_EQ(Totals(), "The list has 2 Items. Total duration 00:00:13.005");
}

TEST_F(CutListRemoval, RemovingAnUnselectedRowKeepsTheSelection) {
    // Removes a row above the selected one without going through the button and its question.
    window->DeleteItem(0);
    ASSERT_EQ(window->Items.size(), 2);
    // The selected clip moved from index 2 to 1. The index has to follow it, or another clip would
    // be edited; the start of 2 s below shows it is the same clip.
    EXPECT_EQ(window->ItemIndex, 1);
    EXPECT_EQ(window->Items[0].ItemPanel->geometry().topLeft(), QPoint(8, 8));
    EXPECT_EQ(window->Items[0].ItemPanel->Tag(), 1);
    EXPECT_EQ(window->Items[1].ItemPanel->Tag(), 2);
    EXPECT_EQ(window->Items[1].StartPos, 2'000'000);
}

TEST_F(CutListRemoval, AnsweringNoChangesNothing) {
    answer = TMsgResult::No;
    window->BtnDelItemClick();
    EXPECT_EQ(window->Items.size(), 3);
    EXPECT_EQ(window->ItemIndex, 2);
}

TEST_F(CutWindowTest, RemovingTheOnlyClipClosesTheVideo) {
    OpenVideo(kTenSeconds);
    window->BtnDelItemClick();
    EXPECT_TRUE(window->Items.isEmpty());
    // -1 means that no clip is selected.
    EXPECT_EQ(window->ItemIndex, -1);
    EXPECT_EQ(window->MediaLength, 0);
    EXPECT_FALSE(window->PanelSM->isHidden());
    EXPECT_EQ(Totals(), "The list has 0 Items. Total duration 00:00:00:000");
    // An empty list keeps the height of one row.
    EXPECT_EQ(window->PanelList->height(), 108);
}

TEST_F(CutWindowTest, TotalsLineUsesSingularOnlyForOneClip) {
    struct Case {
        int clips;
        const char* totals;
    };
    const Case cases[] = {{1, "The list has 1 Item. Total duration 00:00:03.005"},
                          {2, "The list has 2 Items. Total duration 00:00:06.005"},
                          {3, "The list has 3 Items. Total duration 00:00:09.005"}};
    OpenVideo(kTenSeconds);
    // A new clip covers all 10 s, so each one is cut down to 3 s before the totals are compared.
    MarkSelected(0, 3'000'000);
    for (const Case& c : cases) {
        while (window->Items.size() < c.clips) {
            window->BtnAddItemClick();
            MarkSelected(0, 3'000'000);
        }
        EXPECT_EQ(Totals(), c.totals);
        // The duration is the exact sum. The 5 ms belong to the text and are added once: two clips
        // read 6.005, not 6.010.
        EXPECT_EQ(window->ItemsDuration(), c.clips * 3'000'000);
    }
    window->ClearItems();
    EXPECT_EQ(Totals(), "The list has 0 Items. Total duration 00:00:00:000");
}

TEST_F(CutWindowTest, ClickingAnyPartOfARowSelectsIt) {
    OpenVideo(kTenSeconds);
    window->BtnAddItemClick();
    window->BtnAddItemClick();
    using Part = QWidget* (*)(const TMyCutItem&);
    // Each entry picks one control out of a row. The lambdas capture nothing, so they convert to
    // the plain function pointer type Part.
    const std::pair<const char*, Part> parts[] = {
        {"row", [](const TMyCutItem& i) -> QWidget* { return i.ItemPanel; }},
        {"thumbnail", [](const TMyCutItem& i) -> QWidget* { return i.ItemImage; }},
        {"range label", [](const TMyCutItem& i) -> QWidget* { return i.LabelRange; }},
        {"length label", [](const TMyCutItem& i) -> QWidget* { return i.LabelLength; }},
        {"range strip", [](const TMyCutItem& i) -> QWidget* { return i.RangePanel; }},
        {"range bar", [](const TMyCutItem& i) -> QWidget* { return i.RangeBar; }}};
    // Row 2 is selected after the two additions, so starting at 0 and going round makes every
    // click land on a row that is not selected yet. A click that did nothing would fail.
    int row = 0;
    for (const auto& [name, part] : parts) {
        ClickRow(part(window->Items[row]));
        EXPECT_EQ(window->ItemIndex, row) << name;
        // The flags in the clips and the stored index have to name the same row.
        EXPECT_EQ(window->FindSelected(), row) << name;
        row = (row + 1) % 3;
    }
}

TEST_F(CutWindowTest, RowClicksAreIgnoredForOtherButtonsAndWhileWorking) {
    OpenVideo(kTenSeconds);
    window->BtnAddItemClick();
    ClickRow(window->Items[0].ItemImage, Qt::RightButton);
    EXPECT_EQ(window->ItemIndex, 1);

    // The flag is set directly, which leaves the controls enabled; it is the flag itself that
    // makes the row ignore the click.
    window->Working = true;
    ClickRow(window->Items[0].ItemPanel);
    EXPECT_EQ(window->ItemIndex, 1);
    window->Working = false;
    // The same click works once the flag is cleared, so nothing else was holding it back.
    ClickRow(window->Items[0].ItemPanel);
    EXPECT_EQ(window->ItemIndex, 0);
}

TEST_F(CutWindowTest, SelectingScrollsTheRowIntoView) {
    // The height of the visible area and the scroll range depend on a real layout, which needs the
    // window on screen.
    window->show();
    OpenVideo(kTenSeconds);
    for (int i = 1; i < 10; ++i)
        window->BtnAddItemClick();
    // Lets the pending layout work finish, so that the scroll bar knows all ten rows.
    QApplication::processEvents();
    QScrollBar* scroll = window->ScrollBoxList->verticalScrollBar();
    const int clientHeight = window->ScrollBoxList->viewport()->height();
    // Row 9 was added last and is brought in with its lower edge at the bottom of the view: 10 *
    // 108 = 1080 less the visible height.
    EXPECT_EQ(scroll->value(), 9 * 108 - clientHeight + 108);
    window->SelectItem(0, true);
    EXPECT_EQ(scroll->value(), 0);
    window->SelectItem(5, true);
    // Coming from the top, row 5 is aligned by its lower edge too: 6 * 108 = 648 less the visible
    // height.
    EXPECT_EQ(scroll->value(), 5 * 108 - clientHeight + 108);
}

} // namespace
