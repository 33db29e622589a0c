// Small files written by the tests themselves.
#pragma once

#include <QByteArray>
#include <QString>

// Writes the bytes to the path, creating its folder; fails the test when it cannot.
void WriteTestFile(const QString& path, const QByteArray& bytes);
QByteArray ReadTestFile(const QString& path);
