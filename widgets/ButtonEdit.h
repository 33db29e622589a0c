// An edit field with a folder button inside its right end. The button only signals; what it
// opens is the window's business.
#pragma once

#include <QLineEdit>

class QToolButton;

class TButtonEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TButtonEdit(QWidget* parent = nullptr);
    QToolButton* Button() const { return button_; }

signals:
    void ButtonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* button_;
};
