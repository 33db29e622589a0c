// What the cut and join options dialogs share: the output folder with its picker and Open
// button, the three lines of the encoding profile with the Encoding settings button, OK and
// Cancel, the set-up of the profile for a source and the folder check on OK. Each dialog places
// these rows and adds its own controls. Destroying a dialog also releases the encoding settings
// dialog. GUI thread only.
#pragma once

#include "media/EncodeChoices.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TButtonEdit;

class TEncodeQuery : public QDialog {
    Q_OBJECT

public:
    ~TEncodeQuery() override;

    TEncodeProfile Profile;
    int LastWidth = 0; // pixels; the source the dialog was last set up for
    int LastHeight = 0;
    int LastFrameRate = 0; // whole frames per second

    void BtnSettingClick();
    void EditPathButtonClick();
    void BtnOpenClick();

protected:
    TEncodeQuery(QWidget* parent, const char* objectName, const QString& caption, QSize client);

    QLabel* AddLabel(const char* name, const QString& text, const QRect& place,
                     Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
    // A label that ends at x `labelRight`, level with the row at `top`.
    QLabel* AddRowLabel(const char* name, const QString& text, int labelRight, int top);
    void AddSeparator(const char* name, int top);
    void CreateFolderRow(QRect edit, QPoint openButton);
    // The format, video and audio lines from `top`, `pitch` apart, and the settings button.
    void CreateProfileRows(int top, int pitch, const char* videoLabel, const char* audioLabel,
                           int settingTop);
    void CreateOkCancel(int okLeft, int top);
    // Last: polishing by a style sheet fixes each control's font, so the language's font must be
    // on the window by then (a later window font would not reach the controls).
    void FinishCreation();

    // A new source: on the first set-up the defaults (MP4 and its codecs, the automatic sound
    // values, stereo), then whatever depends on the source's size and rate.
    void SetUpProfile(bool first, int width, int height, int frameRate);
    void ShowProfile();
    // OK's folder check: the trimmed folder, which must exist (else the user is told), gets its
    // trailing "/". False when refused.
    bool ConfirmFolder();

    void showEvent(QShowEvent* event) override;

    TButtonEdit* EditPath = nullptr;
    QPushButton* BtnOpen = nullptr;
    QLineEdit* EditFormat = nullptr;
    QLineEdit* EditVideo = nullptr;
    QLineEdit* EditAudio = nullptr;
    QPushButton* BtnSetting = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;

private:
    QLineEdit* AddInfoLine(const char* name, int top);
};

// An existing folder (an empty text is none).
bool IsExistingFolder(const QString& path);
