// The main windows wear their shadow: the launcher's while it is up, a work window's while it
// runs, and never the launcher's while a work window is up. Where the desktop shows no shadows,
// the windows have none and keep their outline.
#include "app/UnitVanta.h"
#include "chrome/FormShadow.h"
#include "chrome/ShadowSupport.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/Seams.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

class WindowShadowsTest : public ::testing::Test {
protected:
    // The windows get a temporary program folder and the default messages, so settings from
    // elsewhere do not play a part. The message handler answers Ok at once, so no message waits
    // for a person.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        SetProgramFolder(folder.path() + "/");
        SetCurrentLanguage(QString());
        LoadDefaultMessages();
        SetMessageHandler([](const TShownMessage&) { return TMsgResult::Ok; });
    }
    // The modal handlers set by the tests capture local variables by reference, so they must not
    // outlive the test body.
    void TearDown() override {
        SetModalHandler(nullptr);
        SetMessageHandler(nullptr);
        SetShadowsSupported(std::nullopt);
    }

    QTemporaryDir folder;
};

// What the user sees of one window's shadow at one moment.
struct TSeen {
    // The defaults describe a window without a shadow, which is what Look returns when it finds
    // none.
    bool shown = false;
    QRect geometry;
    QColor colour; // of the fringe's most opaque pixel, unpremultiplied
};

TSeen Look(const QWidget* window) {
    TSeen seen;
    const TFormShadow* shadow = FindShadow(window);
    if (!shadow)
        return seen;
    seen.shown = shadow->isVisible();
    seen.geometry = shadow->geometry();
    // Converting to plain ARGB32 divides the colour by the alpha again, which brings back the
    // shadow colour from the premultiplied picture.
    const QImage picture = shadow->ShadowBitmap().convertToFormat(QImage::Format_ARGB32);
    // The most opaque pixel loses least to truncation. At alpha 10 a red of 74 is stored as 2 and
    // comes back as 51, while at alpha 128 it is stored as 37 and comes back close to 74. Starting
    // at -1 lets even a fully clear picture yield a pixel.
    int strongest = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) > strongest) {
                strongest = qAlpha(picture.pixel(x, y));
                seen.colour = picture.pixelColor(x, y);
            }
    seen.colour.setAlpha(255);
    return seen;
}

// Two steps per channel absorb the rounding of premultiplying and dividing again. Alpha is not
// compared.
bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

TEST_F(WindowShadowsTest, TheLauncherHidesItsShadowWhileAWorkWindowRuns) {
    SetShadowsSupported(true);
    TFrmVanta launcher;
    launcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
    const TSeen before = Look(&launcher);
    EXPECT_TRUE(before.shown);
    EXPECT_EQ(before.geometry, launcher.geometry().adjusted(-16, -16, 16, 16));
    EXPECT_TRUE(Near(before.colour, QColor(74, 121, 161)));

    for (TBitmapButton* mode : {launcher.BtnCut, launcher.BtnJoin}) {
        SCOPED_TRACE(mode->objectName().toStdString());
        // Filled inside the handler, while the work window is up, and checked after the click has
        // returned.
        TSeen launcherDuring, workDuring;
        QRect workWindow;
        // The handler stands in for the modal run of the dialog: it shows the window, looks at
        // both shadows, closes it and returns the result. Both windows must be looked at before
        // the close, since the launcher gets its shadow back afterwards.
        SetModalHandler([&](QDialog& dialog) {
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            launcherDuring = Look(&launcher);
            workDuring = Look(&dialog);
            workWindow = dialog.geometry();
            dialog.close();
            EXPECT_FALSE(Look(&dialog).shown) << "the work window's shadow goes with it";
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(mode, Qt::LeftButton);

        EXPECT_FALSE(launcherDuring.shown);
        // This also proves that the handler ran. The launcher check above would pass with an
        // untouched TSeen, but this one would not.
        EXPECT_TRUE(workDuring.shown);
        EXPECT_EQ(workWindow.size(), QSize(889, 521));
        EXPECT_EQ(workDuring.geometry, workWindow.adjusted(-16, -16, 16, 16));
        EXPECT_TRUE(Near(workDuring.colour, QColor(74, 121, 161)));
        const TSeen after = Look(&launcher);
        EXPECT_TRUE(after.shown) << "back with the launcher";
        EXPECT_EQ(after.geometry, before.geometry);
    }
}

TEST_F(WindowShadowsTest, WithoutShadowsTheWindowsKeepTheirOutlineAndShowNoOtherWindow) {
    SetShadowsSupported(false);
    TFrmVanta launcher;
    launcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
    // Both start with the value that fails the test, so a handler that never runs cannot pass
    // unnoticed.
    bool cutHasShadow = true;
    bool cutHasOutline = false;
    SetModalHandler([&](QDialog& dialog) {
        // There is no wait for exposure here, because the shadow's existence and the mask are read
        // without looking at the screen.
        dialog.show();
        cutHasShadow = FindShadow(&dialog) != nullptr;
        cutHasOutline = !dialog.mask().isEmpty();
        dialog.close();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(launcher.BtnCut, Qt::LeftButton);
    EXPECT_EQ(FindShadow(&launcher), nullptr);
    EXPECT_FALSE(launcher.mask().isEmpty());
    EXPECT_FALSE(cutHasShadow);
    EXPECT_TRUE(cutHasOutline);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible() && qobject_cast<TFormShadow*>(window)) << "a shadow window is up";
}

} // namespace
