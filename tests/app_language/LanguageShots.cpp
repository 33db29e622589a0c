// Pictures of the windows in one language, to check a language pack by eye (cut-off or
// overlapping texts, missing glyphs). Run on a display, e.g. under xvfb-run:
//
//   language_shots <language> <output folder> [video files for the join window...]
//
// It uses the packs beside it in Languages/ from a private copy of the program folder, so the
// build's own Options.ini stays untouched, and writes launcher.png, launcher-menu.png, cut.png,
// cut-progress.png, cut-options.png, encoding.png, join.png, join-progress.png, join-done.png and
// join-options.png; given video files, the join window lists them (join.png) and plays the second
// (join-playing.png), with the engine in LibAV/.
#include "app/Fonts.h"
#include "app/OptionsFile.h"
#include "app/QtEventDispatcher.h"
#include "app/UnitVanta.h"
#include "cut/UnitSelva.h"
#include "cut/UnitSelvaQuery.h"
#include "engine/FFComponents.h"
#include "join/UnitBrisa.h"
#include "join/UnitBrisaQuery.h"
#include "lang/Language.h"
#include "media/UnitMyEncode.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

QString outputFolder;

void Settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(40);
    }
}

void Save(const QPixmap& picture, const char* name) {
    const QString path = outputFolder + "/" + name;
    if (!picture.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

void Shoot(QWidget& window, const char* name) {
    window.show();
    Settle();
    Save(window.grab(), name);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: language_shots <language> <output folder> [video files...]\n");
        return 2;
    }
    outputFolder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(outputFolder);
    RegisterProgramFonts();

    QTemporaryDir programFolder;
    SetProgramFolder(programFolder.path() + "/");
    const QDir shipped(QCoreApplication::applicationDirPath() + "/Languages");
    QDir().mkpath(LanguageFolder());
    for (const QString& file : shipped.entryList(QDir::Files))
        QFile::copy(shipped.filePath(file), LanguageFolder() + file);
    WriteLanguageOption(QString::fromLocal8Bit(argv[1]));

    TFrmVanta launcher;
    Shoot(launcher, "launcher.png");
    launcher.LanguageClick();
    Settle();
    const QRect around =
        launcher.frameGeometry().united(launcher.PopupMenuLanguage->geometry()).adjusted(-8, -8, 8, 8);
    Save(launcher.screen()->grabWindow(0, around.x(), around.y(), around.width(), around.height()),
         "launcher-menu.png");
    launcher.PopupMenuLanguage->hide();

    SetModalHandler([](QDialog& dialog) {
        auto& window = static_cast<TFrmSelva&>(dialog);
        Shoot(window, "cut.png");
        window.PanelProcess->show();
        window.PanelProcess->raise();
        Shoot(window, "cut-progress.png");
        window.PanelProcess->hide();
        return int(QDialog::Rejected);
    });
    launcher.BtnCutClick();
    SetModalHandler(nullptr);

    const QStringList videos = app.arguments().mid(3);
    TQtEventDispatcher dispatcher;
    ff::SetEventDispatcher(&dispatcher);
    if (!videos.isEmpty())
        ff::LoadAVLib((QCoreApplication::applicationDirPath() + "/LibAV/").toStdString());
    SetOpenFilesHandler([&](const TOpenFileRequest&) { return videos; });
    SetModalHandler([&](QDialog& dialog) {
        auto& window = static_cast<TFrmBrisa&>(dialog);
        window.show();
        if (!videos.isEmpty()) {
            window.BtnOpenClick();
            window.SelectItem(1, false);
            window.SelectItem(3, false);
        }
        Shoot(window, "join.png");
        if (window.Items.size() > 1) {
            window.PlayItem(1);
            if (!QTest::qWaitFor([&] { return window.LabelFileName->text() != "N/A"; }, 10000))
                std::fprintf(stderr, "the second file did not open\n");
            QTest::qWait(1500);
            Shoot(window, "join-playing.png");
        }
        window.BeginWork();
        window.ShowProgress(37, QString(), QStringLiteral("87FPS"), QStringLiteral("trip_join.mp4"));
        Shoot(window, "join-progress.png");
        window.ShowCompleted(1);
        Shoot(window, "join-done.png");
        window.EndWork();
        window.close();
        return int(QDialog::Rejected);
    });
    launcher.BtnJoinClick();
    SetModalHandler(nullptr);
    SetOpenFilesHandler(nullptr);

    TFrmSelvaQuery options;
    // A large source: the longest video info line.
    options.InitProfile(QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2"), HomeFolder(), 1920, 1080, 25);
    Shoot(options, "cut-options.png");
    TFrmBrisaQuery joinOptions;
    joinOptions.InitProfile(HomeFolder(), QStringLiteral("trip_join"), 1920, 1080, 25);
    Shoot(joinOptions, "join-options.png");
    TFrmMyEncode encoding;
    encoding.FillLists(QStringLiteral("MP4 - MP4 Video"));
    Shoot(encoding, "encoding.png");
    launcher.close();
    return 0;
}
