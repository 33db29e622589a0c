// Texts that must show whole in a control whose size the window's design fixes. Rather than cut
// a text off or elide it, the control draws in a smaller size of its window's font.
#pragma once

#include <QStringList>

class QComboBox;
class QLineEdit;
class QWidget;

constexpr int kSmallestFitPixels = 9; // still readable

// Gives control its parent's font at the largest pixel size, not above that font's own and not
// below kSmallestFitPixels, at which each of texts is at most room pixels wide. Call it again
// when the parent's font changes.
void FitFontToRoom(QWidget* control, const QStringList& texts, int room);

// The pixels a line's text, or a closed list's shown entry, has between frame, padding and arrow.
int TextRoom(const QLineEdit& line);
int TextRoom(const QComboBox& list);
