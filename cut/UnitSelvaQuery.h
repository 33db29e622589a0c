// The "Cut" options dialog shown before every cut job: output folder, fast cut (stream copy)
// or re-encoding with an encoding profile. The cut window creates it on first use and keeps
// it, hidden, until the window closes, so a second cut of the same source starts from the
// previous choices; destroying it also releases the encoding settings dialog. GUI thread only.
#pragma once

#include "media/EncodeQuery.h"

class QCheckBox;
class QLabel;
class QRadioButton;

// What the user confirmed, in the form the cut job builder takes it.
struct TCutChoices : TEncodeChoices {
    QString Folder; // trimmed, ending with "/"
    bool StreamCopy = true;
    bool ExactStart = false; // the stream copy starts exactly at the start tag
    QString Extension; // with its dot
};

class TFrmSelvaQuery : public TEncodeQuery {
    Q_OBJECT

public:
    explicit TFrmSelvaQuery(QWidget* parent = nullptr);

    // Sets the dialog up for the source, shows it and, on OK, fills choices and replaces folder
    // with the confirmed one. On cancel nothing is returned and folder is unchanged.
    bool RunCutQuery(const QString& formatName, int width, int height, int frameRate, QString& folder,
                     TCutChoices& choices);

    bool WasSetUp = false;  // set up for a source at least once; a sound-only source has width 0
    QString LastFormatName; // container format name of the source last set up for

    // Whether a source of that container format may be cut by stream copy at all.
    static bool FastCutAllowed(const QString& formatName);
    bool FastCutChecked() const;
    // "Start exactly at the start tag": the cut window keeps it in Options.ini.
    bool ExactStartChecked() const;
    void SetExactStart(bool on);

    void InitProfile(const QString& formatName, const QString& folder, int width, int height, int frameRate);
    void RBtnSelvaClick();
    void BtnOkClick();

private:
    void FormCreate();
    void CreateControls();
    TCutChoices Choices(int width, int height) const;

    QRadioButton* RBtnSelva;
    QLabel* LabelFast;
    QCheckBox* CheckExactStart;
    QRadioButton* RBtnRecode;
};
