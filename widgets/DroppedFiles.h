// Files dragged onto a window from a file manager.
#pragma once

#include <QStringList>

class QMimeData;

// The local files of a drag, in the order given; folders, web addresses and other data are
// left out.
QStringList DroppedFiles(const QMimeData* data);
