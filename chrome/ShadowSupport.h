// Whether this desktop can show a soft shadow window: one that is translucent and that the
// program may place below another of its windows. Where it cannot, the borderless windows get no
// shadow at all (an untranslucent shadow would be an opaque block around them).
#pragma once

#include <QString>

#include <optional>

struct TDesktopFacts {
    QString Platform;        // the Qt platform plugin's name: "xcb", "wayland", "offscreen", ...
    bool Compositing = true; // on X11: a compositing manager owns the screen's selection
};

// The rule: no shadow on Wayland (a window cannot place another top-level window there) nor on
// an X11 screen without a compositing manager (translucency is not composed).
bool DesktopShowsShadows(const TDesktopFacts& facts);

// What the running platform reports now.
TDesktopFacts ReadDesktopFacts();

// The rule applied to the running platform as it stands now: on X11 a compositing manager may
// start or stop while the program runs (TCompositorWatch tells when).
bool ShadowsSupported();
// Whether shadows may ever show while the program runs: not on Wayland.
bool ShadowsMayShow();
// Tests replace the decision (nullopt returns to the platform's).
void SetShadowsSupported(std::optional<bool> supported);
