/*
 * Tracks who owns one X11 selection and turns changes into a signal. The constructor finds the
 * selection's atom, subscribes to XFixes notices and takes a first reading. After that the native
 * event filter spots each notice and queues Check, which asks the server for the owner and emits
 * only when the answer differs from compositing_. Without XCB support, or when Qt runs on another
 * platform, none of this happens and compositing_ keeps its initial true.
 */
#include "chrome/CompositorWatch.h"

#include <QGuiApplication>

#if defined(ORVIA_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <string>
#endif

namespace {

#if defined(ORVIA_HAVE_XCB)
// Null when Qt does not run on X11; callers then leave the state as it is.
xcb_connection_t* Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t ManagerSelection(xcb_connection_t* connection) {
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    // A null name stands for the DISPLAY variable: ":0.1" gives screen 1 and so _NET_WM_CM_S1. The
    // host string is allocated by a successful parse and is freed here.
    if (xcb_parse_display(nullptr, &host, &display, &screen))
        std::free(host);
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    // The 0 lets the server create a missing atom, so the selection can be watched before a
    // manager has ever claimed it.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()),
        nullptr);
    const xcb_atom_t selection = atom ? atom->atom : XCB_NONE;
    std::free(atom);
    return selection;
}

xcb_window_t RootWindow(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}
#endif

} // namespace

TCompositorWatch& TCompositorWatch::Instance() {
    static TCompositorWatch* watch = new TCompositorWatch; // lives as long as the program
    return *watch;
}

TCompositorWatch::TCompositorWatch() {
#if defined(ORVIA_HAVE_XCB)
    xcb_connection_t* connection = Connection();
    if (!connection)
        return;
    // From here the state must be proven: it stays false unless Check finds an owner, also when
    // the atom could not be had.
    compositing_ = false;
    selection_ = ManagerSelection(connection);
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (selection_ != XCB_NONE && xfixes && xfixes->present) {
        // The server speaks XFixes to a client only after it said which version it knows.
        std::free(xcb_xfixes_query_version_reply(
            connection,
            xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
            nullptr));
        notifyEvent_ = uint8_t(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
        xcb_xfixes_select_selection_input(connection, RootWindow(connection), selection_,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(connection);
        QCoreApplication::instance()->installNativeEventFilter(this);
        watching_ = true;
    }
    // Read after subscribing, so a manager that starts between the two steps still causes a
    // notice; the reverse order could miss it.
    Check();
#endif
}

TCompositorWatch::~TCompositorWatch() {
    if (watching_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void TCompositorWatch::Check() {
#if defined(ORVIA_HAVE_XCB)
    xcb_connection_t* connection = Connection();
    if (!connection || selection_ == XCB_NONE)
        return;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection_), nullptr);
    const bool compositing = owner && owner->owner != XCB_NONE;
    std::free(owner);
    // Several notices for one change emit once, because the first check has already stored the
    // answer.
    if (compositing == compositing_)
        return;
    compositing_ = compositing;
    emit CompositingChanged(compositing_);
#endif
}

bool TCompositorWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#if defined(ORVIA_HAVE_XCB)
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client; masked off, 0xD7 matches a code of 0x57.
    if ((event->response_type & 0x7F) != notifyEvent_)
        return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    // Asked again once this event is through: the owner as it then stands, whatever the order of
    // the notices, and the shadows change outside the event's delivery.
    if (notify->selection == selection_)
        QMetaObject::invokeMethod(this, &TCompositorWatch::Check, Qt::QueuedConnection);
#else
    (void)eventType;
    (void)message;
#endif
    return false; // Qt may watch the same selection
}
