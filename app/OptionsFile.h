// Options.ini beside the program: the interface language and, per work window, the output
// folder, the file-name addition and the open dialog's starting folder. Each call opens the file,
// reads or writes its keys and lets go of it; nothing is cached. A missing file, section or key
// reads as its default; a key stored empty reads as empty. GUI thread only.
//
// A write that fails (read-only file or folder) tells the user once per call in a message box
// and returns false; callers go on closing regardless.
#pragma once

#include <QString>

enum class TWorkWindow { Cut, Join };

struct TWorkWindowOptions {
    QString OutputFolder;     // where outputs are written, ending in "/"; default the home folder
    QString FileNameAddition; // "_clip" for the cut window, "_join" for the join window
    QString OpenPath;         // the open dialog's starting folder; default the home folder
};

QString OptionsFilePath(); // ProgramFolder() + "Options.ini"

QString ReadLanguageOption(); // "LANGUAGE" "Default", "English" when missing
bool WriteLanguageOption(const QString& name);

TWorkWindowOptions ReadWorkWindowOptions(TWorkWindow window);
// Writes the window's three keys; OpenPath goes through NormaliseOpenPath first.
bool WriteWorkWindowOptions(TWorkWindow window, const TWorkWindowOptions& options);

// The starting folder as the windows keep it: without a trailing "/", except the root "/".
QString NormaliseOpenPath(const QString& path);
