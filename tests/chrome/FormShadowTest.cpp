// The shadow window following a borderless window offscreen: where it sits, when it shows, what
// it shows, and that it never takes focus or input.
#include "chrome/FormShadow.h"
#include "chrome/ShadowPicture.h"
#include "chrome/ShadowSupport.h"
#include "chrome/Skin.h"
#include "chrome/TitleStrip.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class FormShadowTest : public ::testing::Test {
protected:
    // Support is forced on before AttachShadow, which returns null while shadows are unsupported.
    // A failed assertion here keeps the test body from running, so the tests can use the shadow
    // without checking it.
    void SetUp() override {
        SetShadowsSupported(true);
        form = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        form->setGeometry(200, 150, 100, 60);
        form->setMask(RoundedWindowRegion(form->size()));
        shadow = AttachShadow(form.get());
        ASSERT_NE(shadow, nullptr);
    }
    // An empty value drops the forced answer, so later tests get the platform's own again.
    void TearDown() override { SetShadowsSupported(std::nullopt); }

    void ShowForm() {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Offscreen, moves and state changes come back from the platform as events.
    static bool Eventually(const std::function<bool()>& done) { return QTest::qWaitFor(done, 2000); }

    // The form is the only thing owned here. The shadow is freed with it, and the QPointer then
    // turns null instead of dangling.
    std::unique_ptr<QWidget> form;
    QPointer<TFormShadow> shadow;
};

TEST_F(FormShadowTest, ShowsWithItsWindowSixteenPixelsBeyondEachEdge) {
    EXPECT_FALSE(shadow->isVisible()) << "hidden until its window shows";
    ShowForm();
    EXPECT_TRUE(shadow->isVisible());
    // The form is at (200, 150) and measures 100 x 60: 200 - 16 = 184, 150 - 16 = 134, 100 + 32 =
    // 132 and 60 + 32 = 92.
    EXPECT_EQ(shadow->geometry(), QRect(184, 134, 132, 92));
    EXPECT_EQ(shadow->ShadowBitmap(), ShadowPicture({100, 60}, form->mask(), kShadowColor));
    EXPECT_EQ(FindShadow(form.get()), shadow);
}

TEST_F(FormShadowTest, PaintsItsPictureOnATranslucentWindow) {
    ShowForm();
    // Converted to the format of the shadow bitmap, so that raw pixel values can be compared. (66,
    // 46) is the middle of the 132 x 92 picture. Column 16 is the window's own column 0, which the
    // rounded outline leaves free, so the fringe is already visible there.
    const QImage shown = shadow->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(shown.size(), QSize(132, 92));
    EXPECT_EQ(shown.pixel(66, 46), 0u) << "clear under the window";
    EXPECT_EQ(shown.pixel(16, 46), shadow->ShadowBitmap().pixel(16, 46));
    EXPECT_GT(qAlpha(shown.pixel(16, 46)), 0);
}

TEST_F(FormShadowTest, FollowsMovesAndIsRebuiltOnlyOnResize) {
    ShowForm();
    // QImage gives changed or newly built pixels another cache key, so an equal key proves that
    // the picture was not touched.
    const qint64 built = shadow->ShadowBitmap().cacheKey();
    form->move(300, 220);
    EXPECT_TRUE(Eventually([&] { return shadow->geometry() == QRect(284, 204, 132, 92); }))
        << shadow->geometry().x() << "," << shadow->geometry().y();
    EXPECT_EQ(shadow->ShadowBitmap().cacheKey(), built) << "a move keeps the picture";

    // The mask for the new size goes on first, so the resize, which rebuilds the picture, finds it
    // in place. The top left corner stays put while the shadow grows to 150 + 32 = 182 by 80 + 32
    // = 112.
    form->setMask(RoundedWindowRegion({150, 80}));
    form->resize(150, 80);
    EXPECT_TRUE(Eventually([&] { return shadow->geometry() == QRect(284, 204, 182, 112); }));
    EXPECT_NE(shadow->ShadowBitmap().cacheKey(), built);
    EXPECT_EQ(shadow->ShadowBitmap(), ShadowPicture({150, 80}, form->mask(), kShadowColor));
}

TEST_F(FormShadowTest, HidesWithItsWindowAndWhenMinimisedOrMaximised) {
    ShowForm();
    // The steps build on one another: each starts from the state the one before it left, so their
    // order matters.
    const struct {
        const char* step;
        void (QWidget::*change)();
        bool shadowShown;
    } steps[] = {{"hide", &QWidget::hide, false},
                 {"show", &QWidget::show, true},
                 {"minimise", &QWidget::showMinimized, false},
                 {"restore", &QWidget::showNormal, true},
                 {"maximise", &QWidget::showMaximized, false},
                 {"restore", &QWidget::showNormal, true}};
    for (const auto& s : steps) {
        (form.get()->*s.change)();
        EXPECT_TRUE(Eventually([&] { return shadow->isVisible() == s.shadowShown; })) << s.step;
    }
    // After the last restore the shadow is back at the place it had before the window was
    // maximised.
    EXPECT_EQ(shadow->geometry(), QRect(184, 134, 132, 92));
}

TEST_F(FormShadowTest, ComesBackAfterTheWholeApplicationWasMinimised) {
    ShowForm();
    MinimizeApplication(); // the title strip's minimise button: the shadow is minimised too
    EXPECT_TRUE(Eventually([&] { return !shadow->isVisible(); }));
    // Only the form is restored. The shadow has to shed its own minimised state, which the last
    // check looks at separately from visibility.
    form->showNormal();
    EXPECT_TRUE(Eventually([&] { return shadow->isVisible(); }));
    EXPECT_FALSE(shadow->isMinimized());
}

TEST_F(FormShadowTest, NeverTakesTheFocus) {
    ShowForm();
    // The form must really be active first, or the checks below could not tell a refused
    // activation from one that never had a rival.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    shadow->activateWindow();
    // There is no event to wait for when nothing should happen, so a wrong activation gets 50 ms
    // to arrive.
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), form.get());
    EXPECT_FALSE(shadow->isActiveWindow());
    EXPECT_TRUE(shadow->windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
}

TEST_F(FormShadowTest, LetsClicksThroughAndHasNoTaskbarEntry) {
    ShowForm();
    // The platform gives such a window no input region, so clicks reach what lies below.
    EXPECT_TRUE(shadow->windowHandle()->flags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Tool windows stay off the taskbar.
    EXPECT_EQ(shadow->windowType(), Qt::Tool);
    EXPECT_FALSE(shadow->testAttribute(Qt::WA_QuitOnClose)) << "it must not keep the program alive";
}

TEST_F(FormShadowTest, ANewColourRecoloursWithoutBlurringAgain) {
    ShowForm();
    // This copy shares its pixels with the shadow's bitmap until one side changes, so it keeps the
    // old picture after SetColor.
    const QImage before = shadow->ShadowBitmap();
    shadow->SetColor(QColor(255, 0, 0));
    const QImage after = shadow->ShadowBitmap();
    ASSERT_EQ(after.size(), before.size());
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const int a = qAlpha(before.pixel(x, y));
            // Premultiplied pure red has a red channel equal to its alpha: alpha 77 must give (77,
            // 0, 0, 77). Taking the alpha from the old picture also proves that the blurred shape
            // is unchanged.
            ASSERT_EQ(after.pixel(x, y), qRgba(a, 0, 0, a)) << x << "," << y;
        }
}

TEST_F(FormShadowTest, IsFreedWithItsWindow) {
    ShowForm();
    form.reset();
    EXPECT_TRUE(shadow.isNull());
}

// This one does without the fixture, whose SetUp insists on getting a shadow.
TEST(FormShadowSupport, NoShadowWhereTheDesktopCannotShowOne) {
    SetShadowsSupported(false);
    QWidget form(nullptr, Qt::Window | Qt::FramelessWindowHint);
    form.setMask(RoundedWindowRegion({100, 60}));
    EXPECT_EQ(AttachShadow(&form), nullptr);
    form.show();
    EXPECT_EQ(FindShadow(&form), nullptr);
    // The list includes hidden top-level windows, so a shadow that was created but not shown would
    // be found too.
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TFormShadow*>(window), nullptr);
    EXPECT_FALSE(form.mask().isEmpty()) << "the window keeps its outline";
    // Without a TearDown the forced answer has to be dropped by hand.
    SetShadowsSupported(std::nullopt);
}

} // namespace
