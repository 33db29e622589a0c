// Opening a guide page or a folder with the desktop's default program, as the Help and Open
// folder buttons do. GUI thread only.
#pragma once

#include <QString>

// Opens pathOrUrl; when the system has no program for it, says so under the error caption
// instead of doing nothing visible.
void OpenWithDesktopOrSay(const QString& pathOrUrl);
