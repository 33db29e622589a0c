/*
 * Decides whether shadows are offered: ReadDesktopFacts gathers platform name and compositing,
 * DesktopShowsShadows judges them without asking the system, and ShadowsSupported keeps the answer
 * unless an override is set.
 */
#include "chrome/ShadowSupport.h"

#include <QGuiApplication>

#if defined(ORVIA_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>
#endif

namespace {

std::optional<bool> overridden;

#if defined(ORVIA_HAVE_XCB)
// A compositing manager announces itself by owning the selection _NET_WM_CM_S<screen>.
bool X11Compositing() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    // With a null name the DISPLAY variable is parsed; ":0.1" gives screen 1 and so _NET_WM_CM_S1.
    // If parsing fails, screen stays 0. The host string is allocated by the call and freed here.
    if (xcb_parse_display(nullptr, &host, &display, &screen))
        std::free(host);
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()),
        nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    // Both replies are heap blocks owned by the caller; owner may be null here, which free
    // accepts.
    std::free(owner);
    std::free(atom);
    return owned;
}
#endif

} // namespace

bool DesktopShowsShadows(const TDesktopFacts& facts) {
    if (facts.Platform.startsWith(QLatin1String("wayland")))
        return false;
    if (facts.Platform == QLatin1String("xcb"))
        return facts.Compositing;
    return true;
}

TDesktopFacts ReadDesktopFacts() {
    TDesktopFacts facts;
    facts.Platform = QGuiApplication::platformName();
    if (facts.Platform == QLatin1String("xcb")) {
#if defined(ORVIA_HAVE_XCB)
        facts.Compositing = X11Compositing();
#else
        facts.Compositing = false; // cannot ask, so no shadow rather than a block
#endif
    }
    return facts;
}

bool ShadowsSupported() {
    // Tested before the static below, so an override leaves a decision already kept untouched, and
    // clearing it brings that decision back.
    if (overridden)
        return *overridden;
    static const bool decided = DesktopShowsShadows(ReadDesktopFacts());
    return decided;
}

void SetShadowsSupported(std::optional<bool> supported) {
    overridden = supported;
}
