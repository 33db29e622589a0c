// The "Cut" options dialog shown before every cut job: output folder, fast cut (stream copy)
// or re-encoding with an encoding profile. The cut window creates it on first use and keeps
// it, hidden, until the window closes, so a second cut of the same source starts from the
// previous choices; destroying it also releases the encoding settings dialog. GUI thread only.
#pragma once

#include "media/UnitSelvaFunction.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TButtonEdit;

// What the user confirmed, in the form the cut job builder takes it.
struct TCutChoices {
    QString Folder; // trimmed, ending with "/"
    bool StreamCopy = true;
    QString Extension; // with its dot
    QString VideoEncoder;
    QString VideoBitRate; // kbit/s
    QString FrameRate;
    QString FrameSize; // "WxH", empty when it is the source's own size
    QString AudioEncoder;
    QString AudioBitRate; // kbit/s
    QString SampleRate;   // Hz
    QString Channels;
};

class TFrmSelvaQuery : public QDialog {
    Q_OBJECT

public:
    explicit TFrmSelvaQuery(QWidget* parent = nullptr);
    ~TFrmSelvaQuery() override;

    // Sets the dialog up for the source, shows it and, on OK, fills choices and replaces folder
    // with the confirmed one. On cancel nothing is returned and folder is unchanged.
    bool RunCutQuery(const QString& formatName, int width, int height, int frameRate, QString& folder,
                     TCutChoices& choices);

    TEncodeProfile Profile;
    bool WasSetUp = false;  // set up for a source at least once; a sound-only source has width 0
    QString LastFormatName; // container format name of the source last set up for
    int LastWidth = 0;      // pixels
    int LastHeight = 0;
    int LastFrameRate = 0; // whole frames per second

    void InitProfile(const QString& formatName, const QString& folder, int width, int height, int frameRate);
    void RBtnSelvaClick();
    void BtnSettingClick();
    void EditPathButtonClick();
    void BtnOpenClick();
    void BtnOkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void CreateControls();
    QLabel* AddLabel(const char* name, const QString& text, const QRect& place,
                     Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
    QLineEdit* AddInfoLine(const char* name, int top);
    void AddSeparator(const char* name, int top);
    void ShowProfile();
    TCutChoices Choices(int width, int height) const;

    TButtonEdit* EditPath;
    QPushButton* BtnOpen;
    QRadioButton* RBtnSelva;
    QLabel* LabelFast;
    QRadioButton* RBtnRecode;
    QLineEdit* EditFormat;
    QLineEdit* EditVideo;
    QLineEdit* EditAudio;
    QPushButton* BtnSetting;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;
};
