// The preview's picture area: the player's video sink. The player's render thread asks for the
// size and hands over finished pictures (already scaled to that size, black bars included); the
// widget keeps a copy of the last one and paints it on the GUI thread, black before any.
//
// Threads: Size() and Present() run on the render thread. The size is kept in atomics written
// on resize; the picture is guarded by a mutex and only swapped there, so the render thread never
// waits for painting. One repaint request at a time is queued to the GUI thread.
#pragma once

#include "engine/FFEngine.h"

#include <QImage>
#include <QWidget>

#include <atomic>
#include <mutex>

class TPlayerScreen final : public QWidget, public ff::IVideoSink {
    Q_OBJECT

public:
    // Fills the parent and follows its size.
    explicit TPlayerScreen(QWidget* parent);

    void Size(int& width, int& height) override;
    void Present(const ff::TRGBImage& image) override;

    // Forgets the last picture: the screen is black again (nothing open).
    void Clear();
    // A copy of the picture on screen; null before any.
    QImage Picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitParent();
    void Repaint();

    std::atomic<int> width_{0};  // pixels, written on the GUI thread
    std::atomic<int> height_{0}; // pixels
    mutable std::mutex mutex_;
    QImage picture_; // guarded by mutex_
    std::atomic<bool> repaintQueued_{false};
};
