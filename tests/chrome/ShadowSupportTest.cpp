// Which desktops get shadows: none on Wayland nor on X11 without a compositing manager.
#include "chrome/ShadowSupport.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

TEST(ShadowSupport, OnlyWhereTranslucentWindowsAreComposedAndPlaced) {
    // Compositing decides the answer for xcb alone. The two Wayland names are refused even with
    // compositing on.
    const struct {
        const char* platform;
        bool compositing;
        bool shows;
    } cases[] = {{"xcb", true, true},          {"xcb", false, false},     {"wayland", true, false},
                 {"wayland-egl", true, false}, {"offscreen", true, true}, {"windows", true, true}};
    for (const auto& c : cases)
        EXPECT_EQ(DesktopShowsShadows({QString::fromLatin1(c.platform), c.compositing}), c.shows)
            << c.platform << (c.compositing ? " with" : " without") << " compositing";
}

TEST(ShadowSupport, IsDecidedFromThePlatformAndCanBeReplacedByTests) {
    // The expected answers are worked out from the platform the test happens to run on, so it
    // passes on any of them.
    EXPECT_EQ(ReadDesktopFacts().Platform, QGuiApplication::platformName());
    const bool platform = ShadowsSupported();
    EXPECT_EQ(platform, DesktopShowsShadows(ReadDesktopFacts()));
    // Forcing the opposite of the platform's answer makes the override visible wherever this runs.
    SetShadowsSupported(!platform);
    EXPECT_EQ(ShadowsSupported(), !platform);
    SetShadowsSupported(std::nullopt);
    EXPECT_EQ(ShadowsSupported(), platform);
}

} // namespace
