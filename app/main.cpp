// The program: the launcher is the main window; the program ends when it closes. Files named
// on the command line open in a work window at once.
#include "app/CommandLine.h"
#include "app/Fonts.h"
#include "app/QtEventDispatcher.h"
#include "app/UnitVanta.h"
#include "engine/FFComponents.h"
#include "media/UnitSelvaFunction.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv); // takes Qt's own options out of the arguments
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/AppIcon.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.orvia.CutterJoiner"));
    RegisterProgramFonts();
    TQtEventDispatcher dispatcher;
    ff::SetEventDispatcher(&dispatcher);
    SetProgramFolder(ComputeProgramFolder());
    // Every message stays empty until the launcher applies a language.
    TFrmVanta launcher;
    EndProgramWithLauncher(launcher);
    launcher.show();
    const QStringList files = FilesFromCommandLine(CommandLineArguments(argc, argv));
    if (!files.isEmpty())
        QTimer::singleShot(0, &launcher, [&launcher, files] { launcher.OpenFiles(files); });
    return app.exec();
}
