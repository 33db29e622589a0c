// Making controls the way every window lays them out: by name, at a fixed pixel geometry, with
// fonts sized in pixels (the windows do not scale with the system's text size).
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QWidget>

// A child control whose objectName is its control name, so language files can address it.
template <class T> T* Control(QWidget* parent, const char* name, QRect geometry) {
    auto* control = new T(parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(geometry);
    return control;
}

inline QFont PixelFont(int pixels, bool bold = false, const QString& family = QStringLiteral("Tahoma")) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The look the borderless windows share: a fixed client size, their colours and the pixel font.
inline void SetWindowLook(QWidget* window, QSize clientSize, QColor background, QColor text) {
    window->setFixedSize(clientSize);
    QPalette colours = window->palette();
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::WindowText, text);
    colours.setColor(QPalette::ButtonText, text);
    window->setPalette(colours);
    window->setAutoFillBackground(true);
    window->setFont(PixelFont(11));
}
