// Adds the files named on the command line to a join window, as its Open button does when the
// dialog returns them (probe, first picture, thumbnail, row; pending events run after each),
// and prints the wall time of the whole add:
//   orvia-join-add FILE...   ->   files=20 listed=20 add_ms=812
// The engine is loaded before the clock starts. Runs offscreen unless QT_QPA_PLATFORM says else.
#include "app/QtEventDispatcher.h"
#include "engine/FFComponents.h"
#include "join/UnitBrisa.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/FileNameBytes.h"
#include "widgets/Seams.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList files; // as bytes: a name need not be UTF-8
    for (int i = 1; i < argc; ++i)
        files << FileNameFromBytes(QByteArray(argv[i]));
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: orvia-join-add FILE...\n");
        return 2;
    }
    TQtEventDispatcher dispatcher;
    ff::SetEventDispatcher(&dispatcher);
    SetProgramFolder(QCoreApplication::applicationDirPath() + "/");
    LoadDefaultMessages();
    SetMessageHandler([](const TShownMessage& message) {
        std::fprintf(stderr, "message: %s\n", message.Text.toLocal8Bit().constData());
        return TMsgResult::Ok;
    });
    if (!ff::LoadAVLib((ProgramFolder() + "LibAV/").toStdString())) {
        std::fprintf(stderr, "cannot load the engine: %s\n", ff::LoadAVLibError().c_str());
        return 1;
    }
    SetOpenFilesHandler([&](const TOpenFileRequest&) { return files; });
    TFrmBrisa window;
    window.show();

    QElapsedTimer clock;
    clock.start();
    window.BtnOpenClick();
    const qint64 elapsed = clock.elapsed();
    std::printf("files=%lld listed=%lld add_ms=%lld\n", static_cast<long long>(files.size()),
                static_cast<long long>(window.Items.size()), static_cast<long long>(elapsed));
    return window.Items.size() == files.size() ? 0 : 1;
}
