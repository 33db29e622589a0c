// Options.ini: the interface language and, per work window, the output folder, the file-name
// addition and the open dialog's starting folder. Each call opens the file, reads or writes its
// keys and lets go of it; nothing is cached. A missing file, section or key reads as its default;
// a key stored empty reads as empty. GUI thread only.
//
// The file lives beside the program when the user may write that folder (a copy unpacked in a
// folder of its own); an installed program's folder belongs to the system, and there it lives in
// the user's configuration folder. Until the user has a file there, the one beside the program
// is read, and the first write starts from its contents.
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
    bool ExactStart = false;  // cut window only: a fast cut starts exactly at the start tag
};

// $XDG_CONFIG_HOME (when absolute), else ~/.config, then "orvia-cutter-joiner/".
QString UserOptionsFolder();
// The file written: ProgramFolder() + "Options.ini" when the folder takes new files, else
// UserOptionsFolder() + "Options.ini".
QString OptionsFilePath();

QString ReadLanguageOption(); // "LANGUAGE" "Default", "English" when missing
bool WriteLanguageOption(const QString& name);

TWorkWindowOptions ReadWorkWindowOptions(TWorkWindow window);
// Writes the window's keys (the cut window's ExactStart too, as 1 or 0); OpenPath goes through
// NormaliseOpenPath first.
bool WriteWorkWindowOptions(TWorkWindow window, const TWorkWindowOptions& options);

// The starting folder as the windows keep it: without a trailing "/", except the root "/".
QString NormaliseOpenPath(const QString& path);
