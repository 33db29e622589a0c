// The soft coloured shadow around a borderless window: a frameless, translucent tool window of
// its own that follows the window. It takes no focus, has no taskbar entry, lets every mouse
// click through to what lies below it and stays directly below its window, kShadowMargin pixels
// beyond each edge. It shows while its window is shown in the normal state and hides while the
// window is hidden, minimised or maximised. Its picture is rebuilt only when the window's size
// changes; a move only moves it.
//
// A window gets its shadow with one call at creation, AttachShadow(this); the shadow is freed
// with the window. On desktops that can never show it (see ShadowSupport.h) there is none; on X11
// it shows only while a compositing manager runs, following the manager as it starts and stops.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

class TFormShadow : public QWidget {
    Q_OBJECT

public:
    TFormShadow();
    ~TFormShadow() override;

    // Follows this window (nullptr: none), leaving the previous one.
    void SetForm(QWidget* form);
    QWidget* Form() const { return form_; }
    // Whether the shadow is wanted; it follows the window's shown state.
    void SetShadowVisible(bool visible);
    bool ShadowVisible() const { return shadowVisible_; }
    // Recolours the picture without blurring it again.
    void SetColor(const QColor& colour);
    QColor Color() const { return shadowColor_; }
    const QImage& ShadowBitmap() const { return shadowBitmap_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Brings the shadow in line with its window: picture, place, shown or hidden, stacking.
    void PokeForm();
    void UpdateShadow();
    void StackBelowForm();
    bool FormInNormalState() const;

    QPointer<QWidget> form_;
    bool shadowVisible_ = false;
    bool needsRedraw_ = true;
    QColor shadowColor_ = Qt::black;
    QImage shadowBitmap_;
};

// The colour of every main window's shadow.
inline const QColor kShadowColor(74, 121, 161);

// Gives a window its shadow in kShadowColor, freed with the window. Returns nullptr where the
// desktop can never show shadows.
TFormShadow* AttachShadow(QWidget* form);
// The shadow attached to a window, or nullptr.
TFormShadow* FindShadow(const QWidget* form);
