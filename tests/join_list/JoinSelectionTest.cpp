// Selecting rows with the mouse, the row menu, moving the selection up and down as one block and
// removing it, each through the real widgets.
#include "JoinDriver.h"

#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// A row shows its state only through its panel's colour, so both values must equal what the window
// paints for an unselected and a selected row.
const QColor kRow(0xDB, 0xE4, 0xED);
const QColor kSelectedRow(0xAF, 0xC4, 0xD8);

// The five rows are added once and the cases share them, so each case starts by clearing the
// selection. Inside a case the clicks build on each other, and the selection is compared after
// each click.
TEST_F(JoinTest, ClicksSelectAsTheModifiersSay) {
    struct Step {
        int Row;
        Qt::KeyboardModifiers Modifiers;
        QList<int> Selected;
    };
    // Shift takes the nearest selected row above, else below, else the row itself as anchor.
    const std::vector<std::vector<Step>> cases = {
        {{1, Qt::NoModifier, {1}}, {3, Qt::NoModifier, {3}}},
        {{1, Qt::NoModifier, {1}}, {3, Qt::ControlModifier, {1, 3}}, {3, Qt::ControlModifier, {1, 3}}},
        {{2, Qt::ShiftModifier, {2}}},
        {{1, Qt::NoModifier, {1}}, {4, Qt::ShiftModifier, {1, 2, 3, 4}}},
        {{3, Qt::NoModifier, {3}}, {0, Qt::ShiftModifier, {0, 1, 2, 3}}},
        {{0, Qt::NoModifier, {0}}, {4, Qt::ControlModifier, {0, 4}}, {2, Qt::ShiftModifier, {0, 1, 2}}},
        {{1, Qt::NoModifier, {1}}, {3, Qt::ControlModifier | Qt::ShiftModifier, {1, 3}}},
    };
    AddLettered("ABCDE");
    for (size_t c = 0; c < cases.size(); ++c) {
        window->UnselectAll();
        for (const Step& step : cases[c]) {
            Click(step.Row, step.Modifiers);
            EXPECT_EQ(Selected(), step.Selected) << "case " << c << " row " << step.Row;
        }
        // Looking at all rows, not just the clicked ones, shows that a row which lost its
        // selection was painted back too.
        for (int k = 0; k < window->Items.size(); ++k)
            EXPECT_EQ(window->Items[k].ItemPanel->Color(), window->Items[k].Selected ? kSelectedRow : kRow)
                << "case " << c << " row " << k;
    }
}

TEST_F(JoinTest, EveryControlOfARowSelectsIt) {
    AddLettered("ABC");
    const TMyJoinItem& row = window->Items[2];
    for (QWidget* control : std::initializer_list<QWidget*>{row.ItemPanel, row.ItemImage, row.LabelNo,
                                                            row.LabelName, row.LabelInfo}) {
        // Without this the selection left by the previous control would let a dead control pass.
        window->UnselectAll();
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(1, 1));
        EXPECT_EQ(Selected(), QList<int>{2}) << control->metaObject()->className();
    }
}

TEST_F(JoinTest, ClickingARowBelowTheBoxScrollsItIntoView) {
    AddLettered("ABCDEFGH");
    QScrollBar* scroll = window->ScrollBoxList->verticalScrollBar();
    // The list must start at the top, or the offset below would not be the work of SelectItem.
    ASSERT_EQ(scroll->value(), 0);
    window->SelectItem(7, true);
    const int viewHeight = window->ScrollBoxList->viewport()->height();
    // Row 7 spans 602 to 688 in the list. It scrolls just far enough for its lower edge to meet
    // the lower edge of the view, so a view 300 high would end at 388.
    EXPECT_EQ(scroll->value(), 7 * 86 - viewHeight + 86);
    window->SelectItem(0, true);
    EXPECT_EQ(scroll->value(), 0);
}

// The menu acts on a row as well as on the selection. The clicked row is kept in the Tag of
// PM_Play, since a selection of rows 0 and 2 could not tell which of them was meant.
TEST_F(JoinTest, RightClickSelectsAnUnselectedRowAndKeepsASelection) {
    AddLettered("ABCD");
    Click(0);
    Click(2, Qt::ControlModifier);
    Click(2, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(Selected(), QList<int>({0, 2})) << "a selected row keeps the selection";
    EXPECT_EQ(window->PM_Play->property("Tag").toInt(), 2);
    EXPECT_TRUE(window->PopupMenuItems->isVisible());
    window->PopupMenuItems->hide();

    Click(3, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(Selected(), QList<int>{3});
    EXPECT_EQ(window->PM_Play->property("Tag").toInt(), 3);
    window->PopupMenuItems->hide();
}

TEST_F(JoinTest, MovingGathersTheSelectionIntoOneBlock) {
    struct Case {
        QList<int> Selected;
        bool Up;
        QString Order;
    };
    // The selected rows close up around the outermost one and then step past one neighbour. For
    // rows 1 and 3 going up, B and D meet and pass A, giving BDACE; going down they pass E, giving
    // ACEBD. At an edge there is no neighbour to pass, but the gathering still happens: rows 0 and
    // 4 going up give AEBCD.
    const Case cases[] = {
        {{1, 3}, true, "BDACE"}, {{1, 3}, false, "ACEBD"}, {{0}, true, "ABCDE"},    {{4}, false, "ABCDE"},
        {{2}, true, "ACBDE"},    {{2}, false, "ABDCE"},    {{0, 4}, true, "AEBCD"}, {{0, 4}, false, "BCDAE"},
    };
    for (const Case& c : cases) {
        window->ClearItems();
        AddLettered("ABCDE");
        // Passing false adds the row to those already selected, which is how a case gets more than
        // one.
        for (int k : c.Selected)
            window->SelectItem(k, false);
        QTest::mouseClick(c.Up ? window->BtnMoveUp : window->BtnMovedown, Qt::LeftButton);
        EXPECT_EQ(Order(), c.Order) << (c.Up ? "up " : "down ") << c.Selected.size();
        // Rows follow their items: placed, tagged and numbered by their new places.
        EXPECT_EQ(Numbers(), QStringList({"1", "2", "3", "4", "5"}));
        for (int k = 0; k < 5; ++k) {
            // Rows are 86 apart with a margin of 6 above the first, so row 2 sits at 178. The Tag
            // counts from 1, like the number shown.
            EXPECT_EQ(window->Items[k].ItemPanel->y(), k * 86 + 6);
            EXPECT_EQ(window->Items[k].ItemPanel->Tag(), k + 1);
        }
    }
    // A block that is already at the edge stays there without any message.
    EXPECT_TRUE(shown.empty());
}

// C is clicked once and carried through all three actions, so a moved row has to stay selected at
// its new place for the next action to find it.
TEST_F(JoinTest, TheMenuMovesAndRemovesToo) {
    AddLettered("ABC");
    Click(2);
    window->PM_Moveup->trigger();
    EXPECT_EQ(Order(), "ACB");
    window->PM_Movedown->trigger();
    EXPECT_EQ(Order(), "ABC");
    window->PM_Remove->trigger();
    EXPECT_EQ(Order(), "AB");
}

TEST_F(JoinTest, MoveOrRemoveWithoutASelectionAsksForOne) {
    AddLettered("ABC");
    for (QWidget* button :
         std::initializer_list<QWidget*>{window->BtnMoveUp, window->BtnMovedown, window->BtnDelItem}) {
        // Emptied for each button, so that the single message counted below belongs to this click.
        shown.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(shown.size(), 1u) << button->objectName().toStdString();
        EXPECT_EQ(shown[0].Text, "Please add and select videos in the list.");
        EXPECT_EQ(shown[0].Caption, "Information");
        EXPECT_EQ(shown[0].Icon, TMsgIcon::Information);
    }
    EXPECT_EQ(Order(), "ABC");
}

TEST_F(JoinTest, RemovingAsksFirstAndTheRestKeepTheirFacts) {
    // B starts as a copy of the common media and then differs in size and length, so facts that
    // slipped to a neighbouring row would show. This is done before AddLettered, so that B is
    // added with them.
    engine.Files[FileOf('B').toStdString()] = engine.Media;
    engine.Files[FileOf('B').toStdString()].Width = 640;
    engine.Files[FileOf('B').toStdString()].Height = 480;
    engine.Files[FileOf('B').toStdString()].Duration = 3'000'000;
    AddLettered("ABCD");
    Click(0);
    Click(2, Qt::ControlModifier);

    // With No the question must leave the list as it was; the selection also survives, because the
    // second click below removes A and C without selecting them again.
    answer = TMsgResult::No;
    QTest::mouseClick(window->BtnDelItem, Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "Remove the selected items, are you sure?");
    EXPECT_EQ(shown[0].Icon, TMsgIcon::Question);
    EXPECT_EQ(shown[0].Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(Order(), "ABCD");

    answer = TMsgResult::Yes;
    QTest::mouseClick(window->BtnDelItem, Qt::LeftButton);
    EXPECT_EQ(Order(), "BD");
    EXPECT_EQ(Numbers(), QStringList({"1", "2"}));
    EXPECT_EQ(window->Items[0].ItemPanel->y(), 6);
    EXPECT_EQ(window->Items[1].ItemPanel->y(), 92);
    EXPECT_EQ(window->Items[0].Width, 640);
    EXPECT_EQ(window->Items[0].LabelInfo->text(),
              "Length: " + MediaTimeToText(3'000'000) + "\nSize: 640x480");
    EXPECT_EQ(window->Items[1].Width, 1280);
    EXPECT_EQ(window->PanelList->height(), 2 * 86);
    // The total is worked out again from the rows left: 3'000'000 for B and 10'000'000 for D.
    EXPECT_EQ(window->LabelItems->text(),
              "The list has 2 Items. Total duration " + MediaTimeToText(13'000'000));
}

} // namespace
