// The two font names the windows ask for, "Tahoma" and "微软雅黑", made to resolve on systems
// that lack them: the Tahoma-compatible face that Wine ships (which fontconfig does not index)
// is registered with the program, and the Chinese name falls back to an installed CJK face.
// Call once after the QApplication exists, before any window is created. GUI thread only.
#pragma once

#include <QString>
#include <QStringList>

void RegisterProgramFonts();

// The faces tried, in order, for "微软雅黑" when it is not installed.
QStringList ChineseFontSubstitutes();
// The Tahoma file registered when no font of that family is installed.
QStringList TahomaFontFiles();
