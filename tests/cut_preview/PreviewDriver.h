// A cut window on the fake engine, shown offscreen so the tests can drive it with the mouse: a
// private program folder, the default texts, message boxes and the open dialog answered by the
// test, and the window's player reachable to fire what a real player would report.
#pragma once

#include "FakeEngine.h"
#include "workwindow/PlayerScreen.h"
#include "cut/UnitSelva.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"
#include "widgets/TrackBar.h"

#include <QLabel>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

class PreviewTest : public ::testing::Test {
protected:
    static constexpr int64_t kTenSeconds = 10'000'000; // µs

    void SetUp() override;
    void TearDown() override;

    // Opens `path` through the Open button (the dialog answers it) and lets the player report it
    // open with the fake media's facts.
    void OpenVideo(const QString& path = QStringLiteral("/videos/first.mp4"));
    // The window's player; made by the first open.
    fake::TFakePlayer& Player();
    // The player now shows the picture at `pts` and reports it.
    void ShowPicture(int64_t pts, int64_t bytes = 0);
    // The x of a tag's mark on the bar, read from where its image is.
    int StartMark() const;
    int EndMark() const;
    // Presses a tag image at its mark, moves the mouse by dx pixels in steps and, unless told
    // otherwise, releases it there. Coordinates go through the real widgets.
    void DragTag(QWidget* image, int dx, bool release = true);
    // Lets go of a tag dx pixels from where the drag began.
    void ReleaseTag(QWidget* image, int dx);
    QString Text(const char* labelName) const;

    QTemporaryDir home;
    fake::TFakeEngine engine;
    std::unique_ptr<TFrmSelva> window;
    std::vector<TShownMessage> shown;
    std::vector<TOpenFileRequest> dialogs; // every open dialog asked for
    QStringList dialogAnswer;              // the files it answers; empty is Cancel
    QPoint dragFrom;                       // in PanelTrackBar
};
