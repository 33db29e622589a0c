// The clip list of the cut window: rows, selection, removal and the totals line.
#include "cut/UnitSelva.h"

#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"
#include "widgets/TrackBar.h"
#include "workwindow/WindowParts.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using parts::kFrame;
using parts::kText;

constexpr int kRowHeight = 100;
constexpr int kRowMargin = 8;

QString ZeroTime() {
    return MediaTimeToText(0);
}

} // namespace

// Appends a clip that spans the whole video, from 0 to MediaLength, and returns its index. The new
// row is not selected here; BtnAddItemClick does that with the returned index.
int TFrmSelva::AddItem() {
    const int i = Items.size();
    TMyCutItem item;
    item.EndPos = MediaLength;

    const int rowWidth = PanelList->width() - kRowMargin;
    // The thumbnail is a square of 100 - 2 * 8 = 84 pixels, which puts the range panel and both
    // labels at x = 8 + 84 + 8 = 100.
    const int thumb = kRowHeight - 2 * kRowMargin;
    item.ItemPanel = NewRow(i, {kRowMargin, i * kRowPitch + kRowMargin, rowWidth, kRowHeight});
    item.ItemImage = NewThumbnail(item.ItemPanel, {kRowMargin, kRowMargin, thumb, thumb});

    const int rangeLeft = kRowMargin + thumb + kRowMargin;
    const int rangeTop = kRowHeight - 32;
    item.RangePanel = new TFlatPanel(item.ItemPanel);
    item.RangePanel->setGeometry(rangeLeft, rangeTop, rowWidth - rangeLeft - kRowMargin, 7);
    item.RangePanel->SetColor(Qt::white);
    item.RangePanel->SetFrameColor(kFrame);
    item.RangePanel->SetFrameVisible(true);

    // A child of the range panel, not of the row, so its position counts from the panel's left
    // edge. It starts at full width because the new clip covers everything.
    item.RangeBar = new TFlatPanel(item.RangePanel);
    item.RangeBar->setGeometry(0, 2, item.RangePanel->width(), 3);
    item.RangeBar->SetColor(kFrame);

    QPalette textColour = item.ItemPanel->palette();
    textColour.setColor(QPalette::WindowText, kText);
    item.LabelRange = new TLabel(item.ItemPanel);
    item.LabelRange->move(rangeLeft, rangeTop - 21);
    item.LabelLength = new TLabel(item.ItemPanel);
    item.LabelLength->move(rangeLeft, rangeTop - 37);
    for (TLabel* label : {item.LabelRange, item.LabelLength}) {
        label->setPalette(textColour);
        label->SetText(ZeroTime());
    }

    WatchRow(item.ItemPanel);
    // Qt does not show a child added to a parent that is already visible, so the row needs its own
    // call; the controls inside appear with it.
    item.ItemPanel->show();

    Items.append(item);
    PanelList->resize(PanelList->width(), (i + 1) * kRowPitch);
    UpdateItemsInfo();
    return i;
}

// Keeps at most one clip selected and ItemIndex in step with it. With moveTags the start and end
// tags jump to the clip's positions. An index out of range changes nothing.
void TFrmSelva::SelectItem(int index, bool moveTags) {
    if (index < 0 || index >= Items.size())
        return;
    ItemIndex = index;
    // A clip already selected keeps its tags and key mark as they are; the work below is for a
    // real change of selection.
    if (Items[index].Selected)
        return;
    for (TMyCutItem& item : Items)
        if (item.Selected) {
            item.Selected = false;
            PaintRow(item.ItemPanel, false);
        }
    Items[index].Selected = true;
    PaintRow(Items[index].ItemPanel, true);

    if (moveTags) {
        // Open the limits first: the new start may lie beyond the old end tag.
        StartTag.MaxX = StartTag.TrackRight;
        EndTag.MinX = EndTag.TrackLeft;
        TrackBarPos->SetSelStart(0);
        TrackBarPos->SetSelEnd(TrackBarPos->Max());
        SetTagTime(0, false, Items[index].StartPos);
        SetTagTime(1, false, Items[index].EndPos);
    }

    ScrollRowIntoView(index);
    // Comes after ItemIndex is set, since the key mark is looked up for the clip at that index.
    UpdateKeyMark();
}

int TFrmSelva::FindSelected() const {
    for (int i = 0; i < Items.size(); ++i)
        if (Items[i].Selected)
            return i;
    return -1;
}

// Removes one row, closes the gap and keeps a selection. Deleting an unselected row leaves the
// selected clip selected, though its index may drop by one; deleting the selected one passes the
// selection to a neighbour.
void TFrmSelva::DeleteItem(int index) {
    if (Items.isEmpty() || index < 0 || index >= Items.size())
        return;
    // Cleared while the list changes, so that the old index cannot point at the wrong clip.
    ItemIndex = -1;
    const bool wasSelected = Items[index].Selected;
    delete Items[index].ItemPanel; // and the five controls it holds
    Items.removeAt(index);

    if (Items.isEmpty()) {
        ItemIndex = -1;
        PanelList->resize(PanelList->width(), kRowPitch);
    } else {
        // The rows behind the gap each move up one pitch: after removing index 1 of 4, the former
        // rows 2 and 3 are now 1 and 2.
        for (int i = index; i < Items.size(); ++i) {
            TFlatPanel* row = Items[i].ItemPanel;
            row->move(row->x(), row->y() - kRowPitch);
            row->SetTag(i + 1);
        }
        ItemIndex = FindSelected();
        if (ItemIndex < 0 && wasSelected) {
            // The clip that moved into the gap is selected, or the new last one: removing index 2
            // of 3 leaves two clips and selects index 1.
            SelectItem(index < Items.size() ? index : Items.size() - 1, true);
            GoToStartTag();
        }
        PanelList->resize(PanelList->width(), Items.size() * kRowPitch);
    }
    UpdateItemsInfo();
}

// Frees the rows before the list is emptied, as the list holds the pointers to them. The panel
// keeps the height of one row.
void TFrmSelva::ClearItems() {
    for (TMyCutItem& item : Items)
        delete item.ItemPanel;
    Items.clear();
    ItemIndex = -1;
    PanelList->resize(PanelList->width(), kRowPitch);
    UpdateItemsInfo();
}

// Overlapping clips count in full each time, and an empty list gives 0.
int64_t TFrmSelva::ItemsDuration() const {
    int64_t total = 0;
    for (const TMyCutItem& item : Items)
        total += item.EndPos - item.StartPos;
    return total;
}

void TFrmSelva::UpdateItemsInfo() {
    // A source without a duration is marked in bytes: its total is a byte count.
    ShowItemsInfo(Items.size(), PositionText(ItemsDuration()));
}

// The clip rows are not among these controls, which is why ItemMouseDown tests Working itself.
void TFrmSelva::SetWorking(bool enabled) {
    EnablePlayerButtons(enabled);
    for (QWidget* control : std::initializer_list<QWidget*>{BtnOpen, BtnCut, BtnAddItem, BtnDelItem,
                                                            TrackBarPos, ImageStart, ImageEnd, BtnHelp})
        control->setEnabled(enabled);
}

void TFrmSelva::BtnAddItemClick() {
    if (Items.size() >= kMaxItems) {
        ShowMessage(ReplacePlaceholder(Msg(MS_InfoMaxItem), QStringLiteral("1%"), QString::number(kMaxItems)),
                    Msg(MS_Info), TMsgIcon::Information);
        return;
    }
    if (MediaLength <= 0) {
        ShowMessage(Msg(MS_NeedVideo), Msg(MS_Info), TMsgIcon::Information);
        return;
    }
    // The row must exist before it can be selected; selecting it then moves the tags to the full
    // range of the new clip.
    const int i = AddItem();
    SelectItem(i, true);
    GoToStartTag();
    ShowTagTexts(true);
    StartThumbnailTimer(-1);
}

void TFrmSelva::BtnDelItemClick() {
    if (ItemIndex < 0) {
        ShowMessage(Msg(MS_NeedVideo), Msg(MS_Info), TMsgIcon::Information);
        return;
    }
    // Any answer other than Yes keeps the clip.
    if (ShowMessage(Msg(MS_DelQuery), Msg(MS_Info), TMsgIcon::Question, TMsgButtons::YesNo) !=
        TMsgResult::Yes)
        return;
    if (Items.size() > 1) {
        DeleteItem(ItemIndex);
    } else {
        // Removing the last clip closes the video and empties the window.
        FFPlayer.Close(false);
        ResetPreview();
    }
}

void TFrmSelva::ItemMouseDown(QObject* sender, Qt::MouseButton button) {
    if (Working || button != Qt::LeftButton)
        return;
    const int index = ItemIndexOf(sender);
    if (index < 0)
        return;
    // For the row already selected SelectItem returns early, but the call after it still goes to
    // the start tag, so a second click works as a way back there.
    SelectItem(index, true);
    GoToStartTag();
}
