// Follows whether a compositing manager runs on the X11 screen while the program runs: a manager
// owns the selection _NET_WM_CM_S<screen>, and the X server tells (XFixes) when that owner changes,
// so a manager that starts late or stops is noticed without polling. Elsewhere nothing changes.
// GUI thread only.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

class TCompositorWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    // The program's one watch, made on first use.
    static TCompositorWatch& Instance();

    // On X11: a manager owns the selection now; true on any other platform.
    bool Compositing() const { return compositing_; }

signals:
    void CompositingChanged(bool compositing);

private:
    TCompositorWatch();
    ~TCompositorWatch() override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void Check();

    bool compositing_ = true;
    bool watching_ = false;
    uint32_t selection_ = 0;  // the selection's atom
    uint8_t notifyEvent_ = 0; // the XFixes selection notify event's code on this server
};
