// A cut window on the fake engine: a private program folder, the default texts, every message
// box read and answered, the cut options dialog answered as the test says, and a source
// "opened" through the player's own open event.
#pragma once

#include "FakeEngine.h"
#include "cut/UnitSelva.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/Seams.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// How the test answers the cut options dialog.
struct TQueryAnswer {
    bool Ok = true;
    bool Recode = false;
    bool ExactStart = false;                          // "Start exactly at the start tag"
    QString Folder;                                   // typed into the folder field
    std::function<void(TEncodeProfile&)> EditProfile; // changes made in the encoding settings
};

// What the dialog showed when it came up.
struct TQueryShown {
    bool RecodeChecked = false;
    bool ExactStartChecked = false;
    QString FormatName;
    int Width = 0;
    int Height = 0;
    int FrameRate = 0;
};

class CutJobTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh window with an empty output folder and no messages; the engine's settings stay.
    void ResetWindow();
    // Opens `path` in the window's player and reports it open with the fake media's facts.
    void OpenSource(const QString& path);
    // Sets clip `index` from start to end as the two tags do.
    void MarkClip(int index, int64_t start, int64_t end);
    // Adds a clip (the Add button) and marks it.
    void AddClip(int64_t start, int64_t end);
    // A file in the output folder with the given content.
    void PutFile(const QString& name, const QByteArray& content = "keep");
    QByteArray ReadFile(const QString& name) const;
    // The window's transcoder (made on first use).
    fake::TFakeEncoder& Encoder();

    QTemporaryDir home;    // program folder and settings
    QTemporaryDir outputs; // the output folder chosen in the dialog
    QString outFolder;     // outputs, with its trailing "/"
    fake::TFakeEngine engine;
    std::unique_ptr<TFrmSelva> window;
    std::vector<TShownMessage> shown;
    std::function<TMsgResult(const TShownMessage&)> answerQuestion; // Yes when unset
    TQueryAnswer query;
    std::vector<TQueryShown> queries;
};
