// The pieces the work windows are built from: their colours and the makers of their panels,
// labels and picture buttons, each placed by name at a fixed pixel geometry.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QImage;
class QLabel;
class QWidget;
class TBitmapButton;
class TFlatPanel;
class TLabel;

namespace parts {

inline const QColor kBackground(0xDB, 0xE4, 0xED); // 15590619: windows and rows
inline const QColor kPanel(0xAF, 0xC4, 0xD8);      // 14206127: panels and selected rows
inline const QColor kFrame(0x32, 0x98, 0xCC);      // 13408306: frames, selections, bars
inline const QColor kText(0x28, 0x77, 0xA2);       // 10647336

TFlatPanel* Panel(QWidget* parent, const char* name, QRect geometry, QColor colour, bool framed = false);
TLabel* Label(QWidget* parent, const char* name, QPoint place, const QString& text);
// A label whose right edge stays at `right` whatever its text.
TLabel* RightLabel(QWidget* parent, const char* name, int right, int top, const QString& text);
// A picture button with its normal and hot pictures (`picture` and `picture` + "_hot").
TBitmapButton* Button(QWidget* parent, const char* name, QRect geometry, const QString& picture,
                      const QString& hint = {});
TBitmapButton* CaptionButton(QWidget* parent, const char* name, QRect geometry, const QString& picture,
                             const QString& caption, int indent);

// The size a picture of `size` takes in a box: itself when it fits, else scaled down to fit,
// keeping its aspect (rounded to the nearest pixel, halves to even). Never enlarged.
QSize FitSize(QSize size, QSize box);

// Draws a picture, taken as `size` pixels, into a thumbnail's own picture: fitted and centred,
// never enlarged, in the window's units and at the thumbnail picture's pixel ratio; outside it
// the thumbnail keeps what it had (black at first).
void DrawIntoThumbnail(QLabel* thumbnail, const QImage& picture, QSize size);

// Masks the processor's floating-point exceptions, as codec libraries expect.
void MaskFloatingPointExceptions();

} // namespace parts
