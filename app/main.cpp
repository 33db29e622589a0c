// The program: the launcher is the main window; the program ends when it closes.
#include "app/QtEventDispatcher.h"
#include "app/UnitVanta.h"
#include "engine/FFComponents.h"
#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv); // the program itself reads no command-line arguments
    TQtEventDispatcher dispatcher;
    ff::SetEventDispatcher(&dispatcher);
    SetProgramFolder(ComputeProgramFolder());
    // The built-in English texts until the language packs are applied at start-up.
    LoadDefaultMessages();
    TFrmVanta launcher;
    launcher.show();
    return app.exec();
}
