// Selecting rows with the mouse (click, Ctrl, Shift, the right button's menu), moving the
// selected items up or down as one block, and removing them.
#include "join/UnitBrisa.h"

#include "lang/MessageTable.h"
#include "widgets/Seams.h"

#include <QMenu>

#include <algorithm>

// Adds to the selection and never clears it, so a caller that wants this row alone calls
// UnselectAll first. An index outside the list is ignored.
void TFrmBrisa::SelectItem(int index, bool scroll) {
    if (index < 0 || index >= Items.size())
        return;
    Items[index].Selected = true;
    PaintRow(Items[index].ItemPanel, true);
    if (scroll)
        ScrollRowIntoView(index);
}

void TFrmBrisa::UnselectAll() {
    for (TMyJoinItem& item : Items) {
        item.Selected = false;
        PaintRow(item.ItemPanel, false);
    }
}

void TFrmBrisa::SelectAll() {
    for (int k = 0; k < Items.size(); ++k)
        SelectItem(k, false);
}

int TFrmBrisa::SelectedCount() const {
    return int(
        std::count_if(Items.begin(), Items.end(), [](const TMyJoinItem& item) { return item.Selected; }));
}

void TFrmBrisa::ItemMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                              QPoint globalPos) {
    // SetWorking disables buttons but not the rows, so a press on a row is refused here while a
    // job runs.
    if (Working)
        return;
    const int index = ItemIndexOf(sender);
    if (index < 0 || index >= Items.size())
        return;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (button == Qt::LeftButton) {
        if (ctrl) {
            SelectItem(index, true);
        } else if (shift) {
            // The range runs from the nearest selected item above, else below, else the row itself.
            int anchor = index;
            // Each loop stops at its first hit, and the second does nothing once the first has
            // moved the anchor. With rows 2 to 5 selected and a Shift click on row 7, the anchor
            // is 5, so rows 5 to 7 end up selected and 2 to 4 do not.
            for (int k = index - 1; k >= 0 && anchor == index; --k)
                if (Items[k].Selected)
                    anchor = k;
            for (int k = index + 1; k < Items.size() && anchor == index; ++k)
                if (Items[k].Selected)
                    anchor = k;
            // Only now, as the search above reads the old selection.
            UnselectAll();
            for (int k = std::min(anchor, index); k <= std::max(anchor, index); ++k)
                SelectItem(k, false);
        } else {
            UnselectAll();
            SelectItem(index, true);
        }
    } else if (button == Qt::RightButton) {
        // A row that is already selected keeps the whole selection, so the menu's move and remove
        // entries act on all of it; Play goes by the Tag alone.
        if (!Items[index].Selected) {
            UnselectAll();
            SelectItem(index, true);
        }
        PM_Play->setProperty("Tag", index);
        PopupMenuItems->popup(globalPos);
    }
}

void TFrmBrisa::ItemDblClick(QObject* sender) {
    if (Working)
        return;
    PlayItem(ItemIndexOf(sender));
}

// Gathers the selected items into one block that starts one place above the first of them, or at
// the top of the list. With B and D selected in A B C D, start is 0 and the result is B D A C.
void TFrmBrisa::MoveItemsUp() {
    const auto first =
        std::find_if(Items.begin(), Items.end(), [](const TMyJoinItem& i) { return i.Selected; });
    if (first == Items.end())
        return;
    const int start = std::max(int(first - Items.begin()) - 1, 0);
    // From `start` on: the selected items first, then the others, each in list order.
    const TMyJoinItems before = Items;
    int place = start;
    for (bool selected : {true, false})
        for (int k = start; k < before.size(); ++k)
            if (before[k].Selected == selected)
                Items[place++] = before[k];
    for (int k = 0; k < Items.size(); ++k)
        PlaceRow(k);
}

void TFrmBrisa::MoveItemsDown() {
    const auto last =
        std::find_if(Items.rbegin(), Items.rend(), [](const TMyJoinItem& i) { return i.Selected; });
    if (last == Items.rend())
        return;
    // The distance to rend is the last selected index plus one, so it is already the place below
    // that item; the cap keeps it inside the list. With A and C selected in A B C D, end is 3 and
    // the result is B D A C.
    const int end = std::min(int(Items.rend() - last), int(Items.size()) - 1);
    // Up to `end`, from the bottom: the selected items last, the others above them.
    const TMyJoinItems before = Items;
    int place = end;
    for (bool selected : {true, false})
        for (int k = end; k >= 0; --k)
            if (before[k].Selected == selected)
                Items[place--] = before[k];
    for (int k = 0; k < Items.size(); ++k)
        PlaceRow(k);
}

bool TFrmBrisa::HasSelection() {
    if (SelectedCount() > 0)
        return true;
    ShowMessage(Msg(MS_NeedSel), Msg(MS_Info), TMsgIcon::Information);
    return false;
}

void TFrmBrisa::BtnMoveUpClick() {
    if (HasSelection())
        MoveItemsUp();
}

void TFrmBrisa::BtnMovedownClick() {
    if (HasSelection())
        MoveItemsDown();
}

void TFrmBrisa::BtnDelItemClick() {
    if (!HasSelection())
        return;
    if (ShowMessage(Msg(MS_DelQuery), Msg(MS_Info), TMsgIcon::Question, TMsgButtons::YesNo) !=
        TMsgResult::Yes)
        return;
    // From the bottom up, because DeleteItem moves every later item to a lower index.
    for (int k = Items.size() - 1; k >= 0; --k)
        if (Items[k].Selected)
            DeleteItem(k);
}
