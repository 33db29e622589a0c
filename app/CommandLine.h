// Files named on the command line: by a file manager's "Open with" (the desktop entry passes
// paths, some pass file:// addresses) or typed in a terminal.
#pragma once

#include <QStringList>

// The files among the arguments that follow the program's name, as absolute paths in the
// order given. Every argument names a file: the program has no options of its own.
QStringList FilesFromCommandLine(const QStringList& arguments);
// The arguments as the program got them, file names that are not UTF-8 included (Qt's own
// list turns their bytes into U+FFFD). Read after QApplication took its own options out.
QStringList CommandLineArguments(int argc, char* const* argv);
