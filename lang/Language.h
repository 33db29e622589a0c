// The current language and how a language file reaches the message table and the windows.
// GUI thread only.
//
// A language file has one section per window and a section "Messages". A window section is named
// by the window's objectName ("FrmSelva"; when a window has no objectName, its class name without
// the leading "T"). Each key is control name "." property name ("BtnCut.Caption"); no control
// name (".Caption" or just "Caption") means the window itself. Controls are found by objectName,
// without letter case, among the objects the window owns: child widgets, QActions and popup
// menus (also ones added at run time), and plain QObjects such as a settings object of a file
// dialog. Other windows parented to it (dialogs, the shadow) keep their controls to themselves.
//
// How the property names of the files map onto Qt (names compare without letter case):
//   Caption  the window title of the window or of a dialog; otherwise the Qt property "text"
//            (labels, buttons, actions), else "title" (group boxes, menus)
//   Hint     "toolTip"
//   Text     "text", else "currentText" (combo boxes), else "plainText"
//   Items    the items of a QComboBox (its current index kept while still valid) or QListWidget,
//            else a QStringList property "items"; the value's items are split at "||"
//   Left, Top, Width, Height   the widget's geometry, in pixels
//   Color    a Windows colour 0x00BBGGRR: an int or QColor property "color" when the widget has
//            one, else its background (system colours, negative values, are left alone)
//   other    a writable Qt property of the same name whose type is QString (text), QStringList
//            (list of texts) or int (integer), e.g. "filter" on a file-dialog settings object
// Anything else (fonts, switches, enumerations) is skipped, as is an unknown control or property.
// A value that is not a decimal integer for an integer property ends the section silently; the
// lines before it stay applied. So custom widgets expose what language files set as Qt
// properties with these names ("text", "toolTip", "items", "color", ...).
#pragma once

#include <QString>
#include <QStringList>

class QObject;
class QWidget;

// The language applied last; empty until the first one is applied.
const QString& CurrentLanguage();
void SetCurrentLanguage(const QString& name);

QString LanguageFolder();                      // ProgramFolder() + "Languages/"
QString LanguageFilePath(const QString& name); // LanguageFolder() + name + ".isl"

// Every message from section "Messages", its English default where the key (or the file) is missing.
void LoadMessageTable(const QString& path);

// Applies the window's section of the language file to the window and the controls it owns.
void ApplyLanguageToForm(QWidget* window, const QString& path);

// The control of that name (letter case ignored) that the window owns, or nullptr.
QObject* FindOwnedControl(QWidget* window, const QString& name);

// The language step of a newly created window: CurrentLanguage's texts, then the window font
// ("微软雅黑" 9 pt for "Chinese", else "Tahoma" 8 pt; controls without a font of their own follow
// it), then the listed labels take the window font's family and keep their size, colour and style.
void ApplyWindowLanguage(QWidget* window, const QStringList& labelsTakingFontName);
