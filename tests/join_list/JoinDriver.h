// A join window on the fake engine, shown offscreen: a private program folder, the default
// texts, message boxes and the open dialog answered by the test, and the window's player
// reachable to fire what a real player would report.
#pragma once

#include "FakeEngine.h"
#include "QtPrinters.h"
#include "join/UnitBrisa.h"
#include "widgets/Seams.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

class JoinTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds the files through the Open button, the dialog answering them.
    void AddFiles(const QStringList& files);
    // A small file named after the letter in the test's folder (made on first use).
    QString FileOf(QChar letter);
    // Adds files named A.mp4, B.mp4, ... (the letters of `names`).
    void AddLettered(const QString& names);
    // The letters of the listed files in list order, as AddLettered named them.
    QString Order() const;
    QStringList Numbers() const; // what each row's number label shows
    void Click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton);
    QList<int> Selected() const;
    fake::TFakePlayer& Player();

    QTemporaryDir home;
    fake::TFakeEngine engine;
    std::unique_ptr<TFrmBrisa> window;
    std::vector<TShownMessage> shown;
    std::vector<TOpenFileRequest> dialogs;
    QStringList dialogAnswer;
    TMsgResult answer = TMsgResult::Yes;
};
