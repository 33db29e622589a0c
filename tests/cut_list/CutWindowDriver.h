// A cut window under test: a private program folder, the default texts, every message box read
// and answered, and a video "opened" through the player's own open event.
#pragma once

#include "cut/UnitSelva.h"
#include "widgets/Seams.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

class CutWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // What the player reports when a file of this length (µs) has opened.
    void OpenVideo(int64_t duration);
    // Marks the selected clip from start to end, as setting the two tags does.
    void MarkSelected(int64_t start, int64_t end);
    void ClickRow(QWidget* control, Qt::MouseButton button = Qt::LeftButton);
    QString Totals() const;

    QTemporaryDir folder;
    std::unique_ptr<TFrmSelva> window;
    std::vector<TShownMessage> shown;
    TMsgResult answer = TMsgResult::Yes; // to questions
};
