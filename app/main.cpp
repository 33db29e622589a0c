// The program: the launcher is the main window; the program ends when it closes.
#include "app/Fonts.h"
#include "app/QtEventDispatcher.h"
#include "app/UnitVanta.h"
#include "engine/FFComponents.h"
#include "media/UnitSelvaFunction.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv); // the program itself reads no command-line arguments
    RegisterProgramFonts();
    TQtEventDispatcher dispatcher;
    ff::SetEventDispatcher(&dispatcher);
    SetProgramFolder(ComputeProgramFolder());
    // Every message stays empty until the launcher applies a language.
    TFrmVanta launcher;
    EndProgramWithLauncher(launcher);
    launcher.show();
    return app.exec();
}
