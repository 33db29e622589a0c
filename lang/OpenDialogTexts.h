// The texts of an open-file dialog as a control that language files reach by its name, like any
// other control's texts: "OpenDialogVideo.Filter=Videos|*.avi;*.mp4|All Files|*.*" and
// "OpenDialogVideo.Title=Open a video" (or ".Caption"). The window owns one per open dialog
// and asks it for the texts each time the dialog runs. GUI thread only.
#pragma once

#include <QObject>
#include <QString>

class TOpenDialogTexts : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString filter READ Filter WRITE SetFilter)
    Q_PROPERTY(QString title READ Title WRITE SetTitle)

public:
    // filter in the language files' form: description "|" patterns pairs, patterns split by ";".
    TOpenDialogTexts(const QString& name, const QString& filter, QObject* owner);

    QString Filter() const { return filter_; }
    void SetFilter(const QString& filter) { filter_ = filter; }
    QString Title() const { return title_; }
    void SetTitle(const QString& title) { title_ = title; }

    // The filter as the file dialog takes it.
    QString DialogFilter() const { return DialogFilterOf(filter_); }
    static QString DialogFilterOf(const QString& filter);

private:
    QString filter_;
    QString title_; // empty: the dialog's own title
};
