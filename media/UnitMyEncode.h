// The "Encoding settings" dialog: edits an encoding profile for re-encoding. Every list but the
// format offers an automatic entry, which confirming turns into a concrete value from the
// catalogue's rules and the source's frame rate.
//
// One instance lives in the process at a time: EditEncodeProfile() creates it on first use,
// without an owner, and keeps it hidden between uses so the custom size and the last choices
// survive; the options dialogs call ReleaseEncodeDialog() when they are destroyed, so each
// work window starts with a fresh dialog. GUI thread only.
#pragma once

#include "media/UnitSelvaFunction.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TNumberEdit;

class TFrmMyEncode : public QDialog {
    Q_OBJECT

public:
    explicit TFrmMyEncode(QWidget* parent = nullptr);

    // Lists that depend on no format, then the format lists for formatName.
    void FillLists(const QString& formatName);
    // Shows the dialog over profile; on OK replaces it with the confirmed values.
    bool EditProfile(int sourceWidth, int sourceHeight, int sourceFrameRate, TEncodeProfile& profile);

    int CustomWidth() const { return customWidth_; }
    int CustomHeight() const { return customHeight_; }

    void ComboBoxFormatChange();
    void ComboBoxFrameSizeChange();
    void EditWChange();
    void EditHChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void CreateControls();
    // A label that sizes itself to its text, at left, top.
    QLabel* AddLabel(const char* name, const QString& text, int left, int top);
    QLabel* AddListLabel(const char* name, const QString& text, int listTop);
    QLabel* AddHeading(const char* name, const QString& text, int left, int top, int separatorTop);
    QComboBox* AddList(const char* name, int top, int visibleRows = 20);
    TEncodeProfile ConfirmedProfile(int sourceFrameRate) const;

    QLabel* LabelVideo;
    QLabel* LabelAudio;
    QComboBox* ComboBoxFormat;
    QComboBox* ComboBoxEncoder;
    QComboBox* ComboBoxVideoBitRate;
    QComboBox* ComboBoxFrameRate;
    QComboBox* ComboBoxFrameSize;
    TNumberEdit* EditW;
    TNumberEdit* EditH;
    QComboBox* ComboBoxAudioEncoder;
    QComboBox* ComboBoxAudioBitRate;
    QComboBox* ComboBoxAudioSR;
    QComboBox* ComboBoxAudioChannel;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

    QList<QLabel*> autoSizeLabels_; // sized to their text once the language is applied
    int customWidth_ = 0;           // pixels; the size used when the frame size is "Custom"
    int customHeight_ = 0;
    int customSourceWidth_ = 0; // pixels; the source the custom size was taken for
    int customSourceHeight_ = 0;
};

// The three lines the options dialogs show for a profile.
struct TProfileSummary {
    QString FormatLine; // "MP4 - MP4 Video"
    QString VideoLine;  // "H.264 - 640x480 - 25fps - 947Kbps"
    QString AudioLine;  // "MP3 - 64Kbps - 44100Hz - Stereo"
};

// Shows the process-wide dialog (created and filled on first use) over profile. True when the
// user confirmed, with profile replaced; on Cancel or close the profile is unchanged. Of the
// source values only the frame rate enters the result; a source of another size makes the custom
// size be taken anew from the profile.
bool EditEncodeProfile(int sourceWidth, int sourceHeight, int sourceFrameRate, TEncodeProfile& profile);
// Destroys the process-wide dialog if it exists; the next EditEncodeProfile makes a new one.
void ReleaseEncodeDialog();
// The dialog if it exists (for tests that look at it between openings).
TFrmMyEncode* EncodeDialog();
TProfileSummary ProfileSummary(const TEncodeProfile& profile);
