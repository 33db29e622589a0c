// The title strip of the borderless windows and the two caption-bar actions.
#pragma once

class QWidget;

// Makes a press of any mouse button on the strip drag the strip's window. The desktop's own move
// is used where it offers one; elsewhere the window follows the mouse until the button is released.
void AttachTitleStrip(QWidget* strip);

// Minimises every window of the application together, as its taskbar button would.
void MinimizeApplication();
