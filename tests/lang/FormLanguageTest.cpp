// ApplyLanguageToForm on a small window: targets, property names, kinds and the skipping rules.
#include "LangTestFiles.h"
#include "lang/Language.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Stands for a non-widget object a window may own, such as a file dialog's settings.
class TDialogSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString filter MEMBER m_filter)
    Q_PROPERTY(bool multiple MEMBER m_multiple)

public:
    using QObject::QObject;
    // MEMBER ties the property straight to this field, so the tests read what was set without a
    // getter.
    QString m_filter = "All (*)";
    // A property that is neither text nor a whole number, used to show that such a kind is left
    // alone.
    bool m_multiple = false;
};

// The window owns one object of each kind that a language line can address. The text "Designed"
// marks whatever no line has touched, and tests compare against it to prove that a line was
// skipped.
class ApplyLanguageToFormTest : public ::testing::Test {
protected:
    ApplyLanguageToFormTest() {
        window.setObjectName("FrmTest");
        window.setWindowTitle("Designed");
        // The button sits inside this panel, so finding it takes a search below the window's
        // direct children.
        panel = new QWidget(&window);
        panel->setObjectName("PanelTop");
        button = new QPushButton("Designed", panel);
        button->setObjectName("BtnX");
        // Four different numbers, so that a change to one side cannot be mistaken for another.
        button->setGeometry(1, 2, 3, 4);
        label = new QLabel("Designed", &window);
        label->setObjectName("LabelTitle");
        combo = new QComboBox(&window);
        combo->setObjectName("ComboBoxAudioChannel");
        combo->addItems({"one", "two"});
        // Not the first entry, because a combo box that lost its selection while being refilled
        // could end up at index 0 by itself.
        combo->setCurrentIndex(1);
        list = new QListWidget(&window);
        list->setObjectName("ListFiles");
        edit = new QLineEdit(&window);
        edit->setObjectName("EditOut");
        group = new QGroupBox("Designed", &window);
        group->setObjectName("GroupVideo");
        menu = new QMenu(&window);
        menu->setObjectName("PopupMenuLanguage");
        action = menu->addAction("Designed");
        action->setObjectName("PM_English");
        settings = new TDialogSettings(&window);
        settings->setObjectName("OpenDialog");
        // The dialog can be addressed by its own name, but the button inside it belongs to the
        // dialog's texts and not to this window's.
        dialog = new QDialog(&window);
        dialog->setObjectName("FrmOther");
        dialogButton = new QPushButton("Designed", dialog);
        dialogButton->setObjectName("BtnInDialog");
    }

    // The given lines must end with a line break, or the [Messages] header would become part of
    // the last value. The sections before and after them show that only the one named like the
    // window is used.
    void Apply(const QByteArray& sectionLines) {
        const QString path = temp.filePath("Test.isl");
        WriteTestFile(path, "[Other]\nCaption=wrong section\n[FrmTest]\n" + sectionLines +
                                "[Messages]\nMS_Ok=Ok\n");
        ApplyLanguageToForm(&window, path);
    }

    QTemporaryDir temp;
    QWidget window;
    // These objects have the window as parent or ancestor, which deletes them, so the fixture must
    // not delete them itself.
    QWidget* panel;
    QPushButton* button;
    QLabel* label;
    QComboBox* combo;
    QListWidget* list;
    QLineEdit* edit;
    QGroupBox* group;
    QMenu* menu;
    QAction* action;
    TDialogSettings* settings;
    QDialog* dialog;
    QPushButton* dialogButton;
};

// The second call has a dot with nothing before it and blanks around the names; both forms address
// the window itself.
TEST_F(ApplyLanguageToFormTest, CaptionWithoutControlIsTheWindowTitle) {
    Apply("Caption=Cutter\n");
    EXPECT_EQ(window.windowTitle(), "Cutter");
    Apply(" .Caption = Joiner \n");
    EXPECT_EQ(window.windowTitle(), "Joiner");
}

// One property name reaches different Qt properties by the kind of object: Caption becomes the
// text of a button, the title of a group box or menu and the window title of a dialog, while Hint
// becomes the tool tip. Names match without regard to letter case or blanks around the dot.
TEST_F(ApplyLanguageToFormTest, TextPropertiesOfControls) {
    Apply("BtnX.Caption=Go\n"
          " labeltitle . CAPTION = Title text \n"
          "BtnX.Hint=Press to go\n"
          "EditOut.Text=/home/me/\n"
          "GroupVideo.Caption=Video\n"
          "PM_English.Caption=English\n"
          "PopupMenuLanguage.Caption=Languages\n"
          "FrmOther.Caption=Other window\n"
          "OpenDialog.Filter=Video files (*.mp4)\n"
          "EditOut.PlaceholderText=folder\n");
    EXPECT_EQ(button->text(), "Go");
    EXPECT_EQ(label->text(), "Title text");
    EXPECT_EQ(button->toolTip(), "Press to go");
    EXPECT_EQ(edit->text(), "/home/me/");
    EXPECT_EQ(group->title(), "Video");
    EXPECT_EQ(action->text(), "English");
    EXPECT_EQ(menu->title(), "Languages");
    EXPECT_EQ(dialog->windowTitle(), "Other window");
    EXPECT_EQ(settings->m_filter, "Video files (*.mp4)");
    EXPECT_EQ(edit->placeholderText(), "folder");
    // None of the captions meant for controls may land on the window.
    EXPECT_EQ(window.windowTitle(), "Designed");
}

TEST_F(ApplyLanguageToFormTest, ListsSplitAtDoubleBars) {
    // An empty part between bars or before the first one is an item, but the end of the value adds
    // none: "a||" gives one item and "||a" gives two. An empty value clears the list.
    const struct {
        const char* Value;
        QStringList Items;
    } rows[] = {
        {"Auto||Mono||Stereo", {"Auto", "Mono", "Stereo"}},
        {"a||||b", {"a", "", "b"}},
        {"a||", {"a"}},
        {"||a", {"", "a"}},
        {"", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Value);
        // The same two widgets serve all rows, so the new items must replace the old ones and not
        // add to them.
        Apply(QByteArray("ComboBoxAudioChannel.Items=") + row.Value + "\nListFiles.Items=" + row.Value +
              "\n");
        QStringList comboItems, listItems;
        for (int i = 0; i < combo->count(); ++i)
            comboItems << combo->itemText(i);
        for (int i = 0; i < list->count(); ++i)
            listItems << list->item(i)->text();
        EXPECT_EQ(comboItems, row.Items);
        EXPECT_EQ(listItems, row.Items);
    }
}

// The constructor chose index 1 of two entries. The new list has three, so index 1 still exists
// and now shows "Mono".
TEST_F(ApplyLanguageToFormTest, ComboKeepsItsSelectionWhileValid) {
    Apply("ComboBoxAudioChannel.Items=Auto||Mono||Stereo\n");
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(combo->currentText(), "Mono");
}

TEST_F(ApplyLanguageToFormTest, IntegerProperties) {
    Apply("BtnX.Left=10\nBtnX.Top=20\nBtnX.Width=30\nBtnX.Height=40\n"
          "Width=300\nEditOut.MaxLength=5\nLabelTitle.Color=16711680\n");
    EXPECT_EQ(button->geometry(), QRect(10, 20, 30, 40));
    EXPECT_EQ(window.width(), 300);
    EXPECT_EQ(edit->maxLength(), 5);
    EXPECT_TRUE(label->autoFillBackground());
    // 16711680 is 255 * 65536, so the full byte falls on blue and the other two are zero. The
    // label must also fill its background, since a QLabel does not paint the Window colour by
    // default.
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(0, 0, 255)); // 0x00BBGGRR
}

// A skipped line must not end the run, which the last line proves by still changing the button.
// "PM_English.Left=ten" belongs here because an action has no position: the property is skipped
// and its value never counts as a bad number.
TEST_F(ApplyLanguageToFormTest, UnknownControlsAndPropertiesAreSkipped) {
    Apply("Nobody.Caption=x\n"
          "BtnInDialog.Caption=not this window's\n"
          "BtnX.Wibble=1\n"
          "BtnX.Font.Name=Arial\n"
          "BtnX.Font=Arial\n"
          "BtnX.Enabled=0\n"
          "OpenDialog.Multiple=1\n"
          "BtnX.ObjectName=Renamed\n"
          "PM_English.Left=ten\n"
          "LabelTitle.Items=a||b\n"
          "BtnX.Caption=after\n");
    EXPECT_EQ(button->text(), "after");
    EXPECT_EQ(dialogButton->text(), "Designed");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->objectName(), "BtnX");
    EXPECT_FALSE(settings->m_multiple);
    EXPECT_EQ(label->text(), "Designed");
}

// Here the button does have a Left, so "ten" is a failed number and ends the run. The caption set
// before it stays, and neither the label nor the later valid Top is changed.
TEST_F(ApplyLanguageToFormTest, NonIntegerForAnIntegerStopsTheRestSilently) {
    Apply("BtnX.Caption=before\n"
          "BtnX.Left=ten\n"
          "LabelTitle.Caption=after\n"
          "BtnX.Top=50\n");
    EXPECT_EQ(button->text(), "before");
    EXPECT_EQ(button->geometry(), QRect(1, 2, 3, 4));
    EXPECT_EQ(label->text(), "Designed");
}

// An empty value ends the run just as a word does; it is not read as 0, so the width stays 3.
TEST_F(ApplyLanguageToFormTest, EmptyValueIsNotAnInteger) {
    Apply("BtnX.Width=\nBtnX.Caption=after\n");
    EXPECT_EQ(button->text(), "Designed");
    EXPECT_EQ(button->width(), 3);
}

TEST_F(ApplyLanguageToFormTest, MissingFileOrSectionChangesNothing) {
    ApplyLanguageToForm(&window, temp.filePath("None.isl"));
    // The file written next has only [FrmTest], so under the new name the window finds no section
    // of its own.
    window.setObjectName("FrmElse");
    Apply("Caption=Cutter\n");
    EXPECT_EQ(window.windowTitle(), "Designed");
}

// The action is made after the fixture is built, so the objects have to be looked up at the time
// of the call.
TEST_F(ApplyLanguageToFormTest, ControlsAddedLaterAreFound) {
    QAction* added = menu->addAction("Designed");
    added->setObjectName("PM_Chinese");
    Apply("PM_Chinese.Caption=中文\n");
    EXPECT_EQ(added->text(), "中文");
}

} // namespace

#include "FormLanguageTest.moc"
