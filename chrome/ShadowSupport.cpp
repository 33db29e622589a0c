/*
 * Decides whether shadows are shown from the platform name and, on xcb, the compositor's state. An
 * override, once set, answers both public questions before the platform is asked; otherwise the
 * facts are read afresh on each call.
 */
#include "chrome/ShadowSupport.h"

#include "chrome/CompositorWatch.h"

#include <QGuiApplication>

namespace {

std::optional<bool> overridden;

} // namespace

bool DesktopShowsShadows(const TDesktopFacts& facts) {
    if (facts.Platform.startsWith(QLatin1String("wayland")))
        return false;
    if (facts.Platform == QLatin1String("xcb"))
        return facts.Compositing;
    // Platforms other than these two, such as offscreen, count as able to show shadows.
    return true;
}

TDesktopFacts ReadDesktopFacts() {
    TDesktopFacts facts;
    facts.Platform = QGuiApplication::platformName();
    if (facts.Platform == QLatin1String("xcb")) {
#if defined(ORVIA_HAVE_XCB)
        facts.Compositing = TCompositorWatch::Instance().Compositing();
#else
        facts.Compositing = false; // cannot ask, so no shadow rather than a block
#endif
    }
    return facts;
}

bool ShadowsSupported() {
    if (overridden)
        return *overridden;
    return DesktopShowsShadows(ReadDesktopFacts());
}

bool ShadowsMayShow() {
    if (overridden)
        return *overridden;
    // Compositing is taken as true, so xcb without a compositor still passes here.
    return DesktopShowsShadows({QGuiApplication::platformName(), true});
}

void SetShadowsSupported(std::optional<bool> supported) {
    overridden = supported;
}
