// The shadows as the desktop composes them: shows the launcher, then the cut window, over a light
// desktop on a real display and saves the whole screen each time. Run under xvfb-run, once with a
// compositing manager (e.g. xcompmgr) and once without:
//
//   shadow_shots <output folder> [shadow|none|follow]
//
// "follow" starts without a compositing manager, then starts xcompmgr itself and stops it again
// while the launcher is up: the shadow must come with the manager and go with it, leaving no
// opaque frame (launcher.png, launcher-composed.png, launcher-after.png).
//
// It writes launcher.png and cut.png and prints, for each window, whether it has a shadow, the
// colour of the desktop just outside its left edge and far away, and which window the X server
// puts under the mouse on the fringe. It ends with 1 when the fringe is not what this desktop
// should show (a soft blue fringe where shadows are supported, the untouched desktop where they
// are not), when the mouse on the fringe is not over the desktop below the shadow, or when the
// desktop was not judged as the second argument says.
#include "app/Fonts.h"
#include "app/UnitVanta.h"
#include "chrome/FormShadow.h"
#include "chrome/ShadowSupport.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/Seams.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace {

const QColor kDesktop(236, 238, 240);

QString outputFolder;
bool fringeAsExpected = true;
QWidget* desktop = nullptr;

// The top-level window that gets the mouse at this point of the screen, as the X server routes it.
xcb_window_t WindowUnderMouse(QPoint at) {
    xcb_connection_t* connection =
        qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_warp_pointer(connection, XCB_NONE, root, 0, 0, 0, 0, int16_t(at.x()), int16_t(at.y()));
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
    const xcb_window_t child = reply ? reply->child : XCB_NONE;
    std::free(reply);
    return child;
}

void Settle() {
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QTest::qWait(50);
    }
}

void Shoot(QWidget& window, const char* name) {
    Settle();
    const QImage screen = window.screen()->grabWindow(0).toImage();
    const QString path = outputFolder + "/" + name;
    if (!screen.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));

    const QRect place = window.geometry();
    const int middle = place.center().y();
    const QColor near = screen.pixelColor(place.left() - 2, middle);
    const QColor far = screen.pixelColor(place.left() - 30, middle);
    std::printf("%s: shadow window %s; left of the window at %d,%d: 2 px out %s, 30 px out %s\n", name,
                FindShadow(&window) ? "yes" : "no", place.left(), middle, qPrintable(near.name()),
                qPrintable(far.name()));
    const bool untouched = near == kDesktop;
    const bool blueFringe = near.blue() > near.red() + 8 && near.red() < kDesktop.red() - 8 &&
                            near.value() > 100; // tinted, not an opaque block of the shadow colour
    const bool asExpected = ShadowsSupported() ? blueFringe : untouched;
    if (!asExpected || far != kDesktop) {
        std::printf("%s: not the expected desktop around the window\n", name);
        fringeAsExpected = false;
    }
    // The shadow lets the mouse through to what lies below it; the window itself takes it.
    const bool fringeReachesDesktop = WindowUnderMouse({place.left() - 4, middle}) == desktop->winId();
    const bool windowTakesMouse = WindowUnderMouse(place.center()) == window.winId();
    std::printf("%s: the mouse on the fringe is over the %s, on the window over the %s\n", name,
                fringeReachesDesktop ? "desktop" : "shadow or another window",
                windowTakesMouse ? "window" : "shadow or another window");
    if (!fringeReachesDesktop || !windowTakesMouse)
        fringeAsExpected = false;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0); // lines in order with Qt's own messages
    const QString expected = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (argc < 2 || argc > 3 || !QStringList{"", "shadow", "none", "follow"}.contains(expected)) {
        std::fprintf(stderr, "usage: shadow_shots <output folder> [shadow|none|follow]\n");
        return 2;
    }
    outputFolder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outputFolder);
    RegisterProgramFonts();
    // A compositing manager started just before may not own its selection yet.
    if (expected == QLatin1String("shadow"))
        (void)QTest::qWaitFor([] { return ReadDesktopFacts().Compositing; }, 10000);
    std::printf("platform %s, shadows %s\n", qPrintable(QGuiApplication::platformName()),
                ShadowsSupported() ? "supported" : "not supported");
    const bool follow = expected == QLatin1String("follow");
    if (!expected.isEmpty() && ShadowsSupported() != (expected == QLatin1String("shadow"))) {
        std::printf("expected shadows: %s\n", qPrintable(expected));
        return 1;
    }

    QTemporaryDir programFolder;
    SetProgramFolder(programFolder.path() + "/");

    QWidget lightDesktop(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    desktop = &lightDesktop;
    lightDesktop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    QPalette light = lightDesktop.palette();
    light.setColor(QPalette::Window, kDesktop);
    lightDesktop.setPalette(light);
    lightDesktop.setAutoFillBackground(true);
    lightDesktop.show();
    Settle();

    TFrmVanta launcher;
    launcher.show();
    Shoot(launcher, "launcher.png");
    if (follow) {
        QProcess manager;
        manager.start("xcompmgr", {});
        const bool came = QTest::qWaitFor([] { return ShadowsSupported(); }, 10000);
        std::printf("a compositing manager started: shadows %s\n",
                    came ? "supported" : "still not supported");
        Shoot(launcher, "launcher-composed.png");
        manager.terminate();
        manager.waitForFinished();
        const bool went = QTest::qWaitFor([] { return !ShadowsSupported(); }, 10000);
        std::printf("the compositing manager stopped: shadows %s\n",
                    went ? "not supported" : "still supported");
        Shoot(launcher, "launcher-after.png");
        launcher.close();
        return came && went && fringeAsExpected ? 0 : 1;
    }
    SetModalHandler([](QDialog& dialog) {
        dialog.show();
        Shoot(dialog, "cut.png");
        dialog.close();
        return int(QDialog::Rejected);
    });
    launcher.BtnCutClick();
    SetModalHandler(nullptr);
    launcher.close();
    return fringeAsExpected ? 0 : 1;
}
