// The "Join" options dialog shown before every join: the output file's name and folder and the
// encoding profile it is written with (joining always re-encodes). The join window creates it
// on first use and keeps it, hidden, until the window closes, so the next join starts from the
// last choices; only what depends on the first listed video is set up anew when that video's
// size or rate differ. GUI thread only.
#pragma once

#include "media/EncodeQuery.h"

class QLineEdit;

class TFrmBrisaQuery : public TEncodeQuery {
    Q_OBJECT

public:
    explicit TFrmBrisaQuery(QWidget* parent = nullptr);

    // Sets the dialog up for the first video (width, height, frameRate), the suggested name
    // (without extension) and folder, and shows it. On OK: name gets the format's extension,
    // folder the confirmed folder, choices the profile (a size only when it differs from the
    // first video's). On Cancel or close false, with nothing changed.
    bool RunJoinQuery(int width, int height, int frameRate, QString& name, QString& folder,
                      TEncodeChoices& choices);

    bool WasSetUp = false; // set up for a first video at least once; one without video has width -1

    void InitProfile(const QString& folder, const QString& name, int width, int height, int frameRate);
    void BtnOkClick();

private:
    void CreateControls();
    void FormCreate();

    QLineEdit* EditName = nullptr;
};
