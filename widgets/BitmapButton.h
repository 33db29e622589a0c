// A button drawn from pictures: normal, hot (mouse over) and disabled. It may carry a caption,
// drawn on the picture (indented past an icon) or below it at a fixed offset from the picture's
// top. It takes no keyboard focus and draws no focus rectangle. Two buttons on one spot, one of
// them hidden, make a toggle; that is the window's business.
#pragma once

#include <QAbstractButton>
#include <QPixmap>

class TBitmapButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    explicit TBitmapButton(QWidget* parent = nullptr);

    void SetPictures(const QPixmap& normal, const QPixmap& hot);
    void SetNormalPicture(const QPixmap& picture);
    void SetHotPicture(const QPixmap& picture);
    // Shown while disabled; without one a disabled button shows its normal picture faded.
    void SetDisabledPicture(const QPixmap& picture);
    const QPixmap& NormalPicture() const { return normal_; }
    const QPixmap& HotPicture() const { return hot_; }
    const QPixmap& DisabledPicture() const { return disabled_; }

    // Caption below the picture: its top this many pixels below the picture's top; -1 draws the
    // caption on the picture instead.
    void SetCaptionOffset(int pixels);
    int CaptionOffset() const { return captionOffset_; }
    // Caption on the picture: centred in the part of the picture right of this many pixels.
    void SetCaptionIndent(int pixels);

    bool IsHot() const { return hotState_; }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    QSize sizeHint() const override;

signals:
    void MouseEntered();
    void MouseLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const QPixmap& CurrentPicture() const;
    QRect PictureRect() const;
    QRect CaptionRect(const QRect& pictureRect) const;

    QPixmap normal_;
    QPixmap hot_;
    QPixmap disabled_;
    int captionOffset_ = -1;
    int captionIndent_ = 0;
    bool hotState_ = false;
    int tag_ = 0;
};
