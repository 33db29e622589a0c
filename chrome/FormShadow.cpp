/*
 * Keeps a separate shadow window in step with the window it belongs to. AttachShadow creates the
 * pair and ties their lifetimes; from then on the event filter on the form feeds shows, hides,
 * moves, resizes and state changes into PokeForm, the one place that decides between hiding and
 * updating picture, position and stacking. The compositing signal leads there too. The picture is
 * cached in shadowBitmap_, and needsRedraw_ tells UpdateShadow when it is stale.
 */
#include "chrome/FormShadow.h"

#include "chrome/CompositorWatch.h"
#include "chrome/ShadowPicture.h"
#include "chrome/ShadowSupport.h"

#include <QEvent>
#include <QPainter>

#include <memory>

namespace {

// Owns a window's shadow as a child of the window, so the shadow (a top-level window of its own,
// which must not be the window's child) is freed with it.
class TShadowOwner : public QObject {
public:
    TShadowOwner(QWidget* form, TFormShadow* shadow) : QObject(form), shadow_(shadow) {
        setObjectName(QStringLiteral("ShadowOwner"));
    }
    TFormShadow* Shadow() const { return shadow_.get(); }

private:
    std::unique_ptr<TFormShadow> shadow_;
};

} // namespace

TFormShadow::TFormShadow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("FormShadow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    // A compositing manager that stops would leave an opaque frame; one that starts gives shadows.
    connect(&TCompositorWatch::Instance(), &TCompositorWatch::CompositingChanged, this,
            [this] { PokeForm(); });
}

TFormShadow::~TFormShadow() {
    SetForm(nullptr);
}

void TFormShadow::SetForm(QWidget* form) {
    if (form == form_)
        return;
    if (form_)
        form_->removeEventFilter(this);
    form_ = form;
    if (form_)
        form_->installEventFilter(this);
    // Another form may have the same size but a different mask, which the size test in
    // UpdateShadow would not notice.
    needsRedraw_ = true;
    PokeForm();
}

void TFormShadow::SetShadowVisible(bool visible) {
    if (visible == shadowVisible_)
        return;
    shadowVisible_ = visible;
    PokeForm();
}

void TFormShadow::SetColor(const QColor& colour) {
    if (colour == shadowColor_)
        return;
    shadowColor_ = colour;
    // With no picture yet, the stored colour is enough: UpdateShadow uses it when it builds one.
    if (shadowBitmap_.isNull())
        return;
    ApplyShadow(shadowBitmap_, shadowColor_, false);
    update();
}

bool TFormShadow::FormInNormalState() const {
    return !(form_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void TFormShadow::PokeForm() {
    // form_ is tested first because FormInNormalState dereferences it.
    if (!form_ || !shadowVisible_ || !FormInNormalState() || !ShadowsSupported()) {
        hide();
        return;
    }
    UpdateShadow();
    const QRect place = form_->geometry();
    // Were kShadowMargin 10, a 400 x 300 window at (100, 50) would get a 420 x 320 shadow at (90,
    // 40).
    setGeometry(QRect(place.topLeft() - QPoint(kShadowMargin, kShadowMargin), shadowBitmap_.size()));
    // Stacking is redone only when the shadow reappears, so a drag does not raise both windows at
    // every move.
    if (isHidden()) {
        // Minimising the whole application may have minimised the shadow too.
        setWindowState(Qt::WindowNoState);
        show();
        StackBelowForm();
    }
}

void TFormShadow::UpdateShadow() {
    // ShadowPicture has to return exactly this size; otherwise each move would rebuild the
    // picture.
    const QSize wanted = form_->size() + QSize(2 * kShadowMargin, 2 * kShadowMargin);
    if (shadowBitmap_.size() != wanted)
        needsRedraw_ = true;
    if (!needsRedraw_)
        return;
    needsRedraw_ = false;
    shadowBitmap_ = ShadowPicture(form_->size(), form_->mask(), shadowColor_);
    update();
}

// The order matters: the form is raised last and ends above the shadow, with the shadow next below
// it.
void TFormShadow::StackBelowForm() {
    raise();
    form_->raise();
}

bool TFormShadow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_) {
        switch (event->type()) {
        case QEvent::Show:
            SetShadowVisible(true);
            break;
        case QEvent::Hide:
            SetShadowVisible(false);
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            PokeForm();
            break;
        case QEvent::WindowActivate:
            // Another window may have come between; the shadow goes back under its window.
            if (isVisible())
                StackBelowForm();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormShadow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode writes the picture's alpha as it is, instead of blending it over what the
    // surface held.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, shadowBitmap_);
}

TFormShadow* AttachShadow(QWidget* form) {
    if (!ShadowsMayShow())
        return nullptr;
    auto* shadow = new TFormShadow;
    // Not leaked: the form, as parent, deletes the owner, which deletes the shadow.
    new TShadowOwner(form, shadow);
    shadow->SetForm(form);
    shadow->SetColor(kShadowColor);
    // A form already on screen sent its Show event before the filter was installed, so its state
    // is read here. Coming last, this call builds the picture once, in the right colour.
    shadow->SetShadowVisible(form->isVisible());
    return shadow;
}

// Looks at direct children only, where AttachShadow puts the owner.
TFormShadow* FindShadow(const QWidget* form) {
    for (QObject* child : form->children())
        if (auto* owner = dynamic_cast<TShadowOwner*>(child))
            return owner->Shadow();
    return nullptr;
}
