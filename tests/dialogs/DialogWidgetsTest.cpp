// The whole-number edit, the folder-button edit and the separator, driven as a user would.
#include "widgets/ButtonEdit.h"
#include "widgets/FlatComboBox.h"
#include "widgets/NumberEdit.h"
#include "widgets/Separator.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Tests four small widgets apart from the dialogs that use them: number formatting, the number
// edit's typing and limits, the folder button's place and signal, and the painting of the
// separator and the flat list. The number edits are driven by key presses and focus changes,
// because limits and display format are applied when a field is left or Enter is pressed. The
// painted widgets are grabbed into an image and judged by single pixels at known places.
struct FormatCase {
    qint64 value;
    const char* format;
    const char* shown;
};

class FormatNumberTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberTest, ShowsTheValueInTheDisplayFormat) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(TNumberEdit::FormatNumber(c.value, c.format, QLocale::c()).toStdString(), c.shown);
}

// A format holds up to three parts split by semicolons, for positive, negative and zero values.
// With ",0;(,0)" -1080 becomes "(1,080)", and zero, having no part of its own, uses the first.
// "000" pads 5 to "005", while "#" shows nothing for zero.
INSTANTIATE_TEST_SUITE_P(
    Formats, FormatNumberTest,
    ::testing::Values(FormatCase{1920, "0", "1920"}, FormatCase{-7, "0", "-7"}, FormatCase{0, "0", "0"},
                      FormatCase{1080, ",0;(,0)", "1,080"}, FormatCase{720, ",0;(,0)", "720"},
                      FormatCase{1234567, ",0;(,0)", "1,234,567"}, FormatCase{-1080, ",0;(,0)", "(1,080)"},
                      FormatCase{0, ",0;(,0)", "0"}, FormatCase{5, "000", "005"}, FormatCase{0, "#", ""},
                      FormatCase{3, "0;(0);zero", "3"}, FormatCase{0, "0;(0);zero", "zero"}));

TEST(FormatNumber, GroupsWithTheLocalesSeparator) {
    EXPECT_EQ(TNumberEdit::FormatNumber(1080, ",0;(,0)", QLocale(QLocale::German)), "1.080");
}

// Two number edits in a shown, active window, so focus moves between them as with a user.
class NumberEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.setLocale(QLocale::c());
        // The layout hands both edits to the window, which deletes them with itself; the raw
        // pointers in the fixture own nothing.
        auto* layout = new QVBoxLayout(&window);
        width = new TNumberEdit;
        height = new TNumberEdit;
        layout->addWidget(width);
        layout->addWidget(height);
        width->SetMinimum(320);
        width->SetMaximum(1028);
        height->SetMinimum(240);
        height->SetMaximum(720);
        height->SetDisplayFormat(",0;(,0)");
        window.show();
        // Focus changes reach the edits only in an active window, and the limits depend on them.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Selecting everything first makes the first key replace the old value instead of adding to
    // it.
    void TypeIntoWidth(const QString& keys) {
        width->setFocus();
        width->selectAll();
        QTest::keyClicks(width, keys);
    }

    QWidget window;
    TNumberEdit* width = nullptr;
    TNumberEdit* height = nullptr;
};

TEST_F(NumberEditTest, LeavingTheFieldKeepsTheValueWithinItsLimits) {
    struct {
        const char* typed;
        int kept;
    } cases[] = {{"100", 320}, {"2000", 1028}, {"640", 640}, {"-5", 320}, {"99999999999", 1028}};
    // The move to height is what applies the limits of 320 to 1028. "-5" rises to 320, and
    // "99999999999", too large for a 32-bit int, must end at 1028 rather than wrap round.
    for (const auto& c : cases) {
        TypeIntoWidth(c.typed);
        height->setFocus();
        EXPECT_EQ(width->text(), QString::number(c.kept)) << c.typed;
        EXPECT_EQ(width->Value(), c.kept) << c.typed;
    }
}

TEST_F(NumberEditTest, AnEmptiedFieldBecomesItsMinimum) {
    width->SetValue(800);
    width->setFocus();
    width->selectAll();
    QTest::keyClick(width, Qt::Key_Delete);
    // The field may stay empty while it has the focus; the minimum comes in when it is left.
    EXPECT_EQ(width->text(), "");
    height->setFocus();
    EXPECT_EQ(width->text(), "320");
}

TEST_F(NumberEditTest, EnterAppliesTheLimitsToo) {
    TypeIntoWidth("100");
    QTest::keyClick(width, Qt::Key_Return);
    EXPECT_EQ(width->Value(), 320);
}

TEST_F(NumberEditTest, RefusesKeysOtherThanDigitsAndALeadingSign) {
    // Refused keys are dropped one by one and the rest kept: the minus after "45" is refused
    // because it is not in front, which leaves "456".
    TypeIntoWidth("4a5-x6.");
    EXPECT_EQ(width->text(), "456");
    TypeIntoWidth("-12");
    EXPECT_EQ(width->text(), "-12");
    TypeIntoWidth("+3");
    EXPECT_EQ(width->text(), "+3");
}

TEST_F(NumberEditTest, ReportsEveryTypedValue) {
    QSignalSpy changed(width, &TNumberEdit::ValueChanged);
    TypeIntoWidth("100");
    height->setFocus();
    QList<int> values;
    for (const auto& args : changed)
        values << args.at(0).toInt();
    // One signal per accepted key gives 1, 10 and 100, and the limit applied on leaving adds 320.
    EXPECT_EQ(values, (QList<int>{1, 10, 100, 320}));
}

TEST_F(NumberEditTest, ProgramValuesAreShownWithoutLimitsInTheDisplayFormat) {
    QSignalSpy changed(height, &TNumberEdit::ValueChanged);
    height->SetValue(1080);
    width->SetValue(1920);
    EXPECT_EQ(height->text(), "1,080");
    EXPECT_EQ(width->text(), "1920");
    // The spy watches height alone, so setting width adds nothing to the count.
    EXPECT_EQ(changed.count(), 1);
    // While edited the plain number is shown; leaving applies the limit and the format.
    height->setFocus();
    EXPECT_EQ(height->text(), "1080");
    width->setFocus();
    // 1080 set by the program stood above the maximum of 720 until the field was entered and left,
    // even though nothing was typed.
    EXPECT_EQ(height->text(), "720");
}

TEST(ButtonEdit, TheFolderButtonSitsInsideTheRightEndAndSignals) {
    TButtonEdit edit;
    edit.setGeometry(90, 13, 205, 21);
    edit.show();
    QSignalSpy clicked(&edit, &TButtonEdit::ButtonClicked);
    const QRect button = edit.Button()->geometry();
    EXPECT_TRUE(edit.rect().contains(button));
    // The edit is 205 wide, so the button has to begin at 183 or further right.
    EXPECT_GE(button.left(), 205 - 22);
    QTest::mouseClick(edit.Button(), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    edit.setText("/tmp/a/long/folder/name/that/runs/under/the/button");
    // The right text margin must be the button's width or one pixel more, so that long text stops
    // before the button without wasting space.
    EXPECT_LE(edit.textMargins().right(), button.width() + 1);
    EXPECT_GE(edit.textMargins().right(), button.width());
}

TEST(Separator, PaintsALineThatCanFadeOut) {
    QWidget back;
    back.setStyleSheet("background: white");
    back.resize(200, 10);
    auto* line = new TSeparator(&back);
    line->setGeometry(0, 4, 200, 2);
    line->SetColor(QColor(0x32, 0x98, 0xCC));
    QImage plain = back.grab().toImage();
    EXPECT_EQ(plain.pixelColor(2, 4), QColor(0x32, 0x98, 0xCC));
    EXPECT_EQ(plain.pixelColor(197, 4), QColor(0x32, 0x98, 0xCC));
    // The line covers rows 4 and 5; row 8 must still show the white background.
    EXPECT_EQ(plain.pixelColor(100, 8), QColor(Qt::white));

    line->SetGradient(true);
    QImage faded = back.grab().toImage();
    // The gradient starts in the line's colour, red 0x32 = 50 with a tolerance below 54, and ends
    // almost white. The middle must still be visibly coloured.
    EXPECT_LT(faded.pixelColor(0, 4).red(), 0x32 + 4);
    EXPECT_GT(faded.pixelColor(199, 4).blue(), 250);
    EXPECT_GT(faded.pixelColor(199, 4).red(), 250);
    EXPECT_LT(faded.pixelColor(100, 4).red(), 200);
}

TEST(FlatComboBox, IsAListWithAOnePixelFrameAndAChevronInItsColour) {
    TFlatComboBox list;
    list.addItems({"Auto", "MP3"});
    list.setGeometry(0, 0, 157, 21);
    EXPECT_FALSE(list.isEditable());
    const QColor frame(0x32, 0x98, 0xCC);
    // Looks for an exact colour match, so blended edge pixels do not count as ink.
    auto hasInk = [](const QImage& image, const QRect& area, const QColor& ink) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) == ink)
                    return true;
        return false;
    };
    QImage shown = list.grab().toImage();
    EXPECT_EQ(shown.pixelColor(0, 10), frame);
    EXPECT_EQ(shown.pixelColor(156, 10), frame);
    EXPECT_EQ(shown.pixelColor(80, 0), frame);
    EXPECT_EQ(shown.pixelColor(120, 10), QColor(Qt::white));
    // Columns 139 to 154 and rows 3 to 17 lie inside the frame, whose right edge is at 156, so
    // frame colour found here comes from the chevron.
    const QRect arrowArea(157 - 18, 3, 16, 15);
    EXPECT_TRUE(hasInk(shown, arrowArea, frame));

    const QColor red(0xC0, 0x20, 0x20);
    list.SetFrameColor(red);
    shown = list.grab().toImage();
    EXPECT_EQ(shown.pixelColor(0, 10), red);
    EXPECT_TRUE(hasInk(shown, arrowArea, red));
}

} // namespace
