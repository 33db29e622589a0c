// ApplyLanguageToForm: the property names of the language files mapped onto Qt objects.
#include "lang/IniFile.h"
#include "lang/Language.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QWidget>

#include <functional>
#include <optional>

namespace {

// Decides how ApplyLanguageToForm converts the text of a line before it calls the setter: parsed
// as a decimal number, passed unchanged, or split into items.
enum class TPropertyKind { Integer, Text, TextList };

// A property resolved on one object. Set holds a raw pointer to that object, so it must be called
// while the object lives; ApplyLanguageToForm calls it at once. The variant passed in must hold
// the type that Kind names.
struct TPropertySetter {
    TPropertyKind Kind;
    std::function<void(const QVariant&)> Set;
};

bool Is(const QString& name, const char* wanted) {
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

// Letter case is ignored, so "Filter" in a file reaches a property called "filter". A read-only
// property does not end the search, which goes on towards the base classes.
std::optional<QMetaProperty> FindProperty(const QObject* target, const QString& name) {
    const QMetaObject* meta = target->metaObject();
    // The most derived class first: a control that redeclares a property (a label that sizes
    // itself to its text) must get its own setter, not the base class's.
    for (int i = meta->propertyCount() - 1; i >= 0; --i) {
        const QMetaProperty property = meta->property(i);
        // Renaming a control would lose it for the lines that follow.
        if (property.isWritable() && Is(name, property.name()) && !Is(name, "objectName"))
            return property;
    }
    return std::nullopt;
}

// Only these exact types count. A bool, enum, double or QFont property gives nullopt, and the line
// that names it is skipped.
std::optional<TPropertyKind> KindOf(const QMetaProperty& property) {
    switch (property.metaType().id()) {
    case QMetaType::QString:
        return TPropertyKind::Text;
    case QMetaType::QStringList:
        return TPropertyKind::TextList;
    case QMetaType::Int:
        return TPropertyKind::Integer;
    default:
        return std::nullopt;
    }
}

// A writable Qt property of that name with one of the three kinds.
std::optional<TPropertySetter> QtProperty(QObject* target, const QString& name) {
    const std::optional<QMetaProperty> property = FindProperty(target, name);
    if (!property)
        return std::nullopt;
    const std::optional<TPropertyKind> kind = KindOf(*property);
    if (!kind)
        return std::nullopt;
    // The QMetaProperty is copied into the lambda because the local optional is gone by the time
    // the setter runs.
    return TPropertySetter{*kind, [target, p = *property](const QVariant& value) { p.write(target, value); }};
}

// The order of the names is their priority. A name that is absent, read-only or of an unsupported
// type falls through to the next, so a group box, which has no "text", is reached through "title".
std::optional<TPropertySetter> FirstQtProperty(QObject* target, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (auto setter = QtProperty(target, QLatin1String(name)))
            return setter;
    return std::nullopt;
}

// Qt counts a popup menu as a window, but here it belongs to the form that owns it, so its caption
// is its title and FindAmong searches inside it.
bool IsOwnWindow(const QWidget* widget) {
    return widget->isWindow() && !qobject_cast<const QMenu*>(widget);
}

std::optional<TPropertySetter> CaptionOf(QObject* target, const QWidget* window) {
    auto* widget = qobject_cast<QWidget*>(target);
    // The comparison with window matters when the form is embedded in another widget: isWindow()
    // is then false, yet its caption must still go to the window title.
    if (widget && (widget == window || IsOwnWindow(widget)))
        return TPropertySetter{TPropertyKind::Text,
                               [widget](const QVariant& value) { widget->setWindowTitle(value.toString()); }};
    return FirstQtProperty(target, {"text", "title"});
}

std::optional<TPropertySetter> ItemsOf(QObject* target) {
    if (auto* combo = qobject_cast<QComboBox*>(target)) {
        return TPropertySetter{TPropertyKind::TextList, [combo](const QVariant& value) {
                                   // Read before clear(), which resets the index. With index 2, a
                                   // new list of three items keeps the selection, while a list of
                                   // two gives -1, meaning nothing is selected.
                                   const int index = combo->currentIndex();
                                   combo->clear();
                                   combo->addItems(value.toStringList());
                                   combo->setCurrentIndex(index < combo->count() ? index : -1);
                               }};
    }
    if (auto* list = qobject_cast<QListWidget*>(target)) {
        return TPropertySetter{TPropertyKind::TextList, [list](const QVariant& value) {
                                   list->clear();
                                   list->addItems(value.toStringList());
                               }};
    }
    return FirstQtProperty(target, {"items"});
}

std::optional<TPropertySetter> GeometryOf(QObject* target, const QString& name) {
    auto* widget = qobject_cast<QWidget*>(target);
    if (!widget)
        return std::nullopt;
    // MappedProperty lets only four names through to here, so the final else can only be Height.
    std::function<void(QRect&, int)> change;
    // moveLeft and moveTop shift the rectangle and keep its size, where setLeft would drag one
    // edge: at x 10 and width 100, Left=30 gives x 30 and still width 100.
    if (Is(name, "Left"))
        change = [](QRect& r, int v) { r.moveLeft(v); };
    else if (Is(name, "Top"))
        change = [](QRect& r, int v) { r.moveTop(v); };
    else if (Is(name, "Width"))
        change = [](QRect& r, int v) { r.setWidth(v); };
    else
        change = [](QRect& r, int v) { r.setHeight(v); };
    return TPropertySetter{TPropertyKind::Integer, [widget, change](const QVariant& value) {
                               // The geometry is read when the setter runs, not when it is made,
                               // so separate Left, Top, Width and Height lines build on each
                               // other.
                               QRect geometry = widget->geometry();
                               change(geometry, value.toInt());
                               widget->setGeometry(geometry);
                           }};
}

// Windows colours are 0x00BBGGRR; negative values name system colours, which we leave alone.
std::optional<QColor> FromWindowsColor(int value) {
    if (value < 0)
        return std::nullopt;
    // Red is the lowest byte: 16744448, which is 0x00FF8000, becomes red 0, green 128, blue 255.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

std::optional<TPropertySetter> ColorOf(QObject* target) {
    // The control's own "color" property wins over the palette. An int property receives the
    // number as it stands in the file, a QColor property the converted colour; a property of
    // another type falls through to the background below.
    if (const std::optional<QMetaProperty> property = FindProperty(target, QStringLiteral("color"))) {
        if (property->metaType().id() == QMetaType::Int)
            return QtProperty(target, QStringLiteral("color"));
        if (property->metaType().id() == QMetaType::QColor)
            return TPropertySetter{TPropertyKind::Integer, [target, p = *property](const QVariant& value) {
                                       if (const auto color = FromWindowsColor(value.toInt()))
                                           p.write(target, *color);
                                   }};
    }
    auto* widget = qobject_cast<QWidget*>(target);
    if (!widget)
        return std::nullopt;
    return TPropertySetter{TPropertyKind::Integer, [widget](const QVariant& value) {
                               const auto color = FromWindowsColor(value.toInt());
                               if (!color)
                                   return;
                               // Input fields paint their base; everything else its window background.
                               const bool input = qobject_cast<QLineEdit*>(widget) ||
                                                  qobject_cast<QAbstractSpinBox*>(widget) ||
                                                  qobject_cast<QComboBox*>(widget) ||
                                                  qobject_cast<QAbstractItemView*>(widget);
                               // Changing a copy of the current palette keeps the other colour
                               // roles, such as the text colour.
                               QPalette palette = widget->palette();
                               palette.setColor(input ? QPalette::Base : QPalette::Window, *color);
                               widget->setPalette(palette);
                               // A plain child widget such as a label lets its parent show through
                               // unless this is on, so the new window colour would not be seen.
                               widget->setAutoFillBackground(true);
                           }};
}

// An empty result means either that the name has no special mapping or that the target lacks what
// the mapping needs; SetterFor treats both alike.
std::optional<TPropertySetter> MappedProperty(QObject* target, const QWidget* window, const QString& name) {
    if (Is(name, "Caption"))
        return CaptionOf(target, window);
    if (Is(name, "Hint"))
        return FirstQtProperty(target, {"toolTip"});
    if (Is(name, "Text"))
        return FirstQtProperty(target, {"text", "currentText", "plainText"});
    if (Is(name, "Items"))
        return ItemsOf(target);
    if (Is(name, "Left") || Is(name, "Top") || Is(name, "Width") || Is(name, "Height"))
        return GeometryOf(target, name);
    if (Is(name, "Color"))
        return ColorOf(target);
    return std::nullopt;
}

// The mapped meaning goes first and the plain Qt property of the same name is the fallback. "Left"
// on an object that is no widget can thus still reach an int property "left".
std::optional<TPropertySetter> SetterFor(QObject* target, const QWidget* window, const QString& name) {
    if (auto setter = MappedProperty(target, window, name))
        return setter;
    return QtProperty(target, name);
}

// "a||||b" is "a", "", "b"; "a||" is "a"; "" is no item at all.
QStringList SplitItems(const QString& value) {
    QStringList items = value.split(QStringLiteral("||"));
    // Splitting an empty string yields one empty item, so last() is valid here. Only one trailing
    // empty item goes: "a||||" gives "a" and "".
    if (items.last().isEmpty())
        items.removeLast();
    return items;
}

QString SectionOf(const QWidget* window) {
    if (!window->objectName().isEmpty())
        return window->objectName();
    // For a window without an object name, class TFrmBrisaQuery reads section "FrmBrisaQuery".
    QString name = QString::fromLatin1(window->metaObject()->className());
    return name.startsWith('T') ? name.mid(1) : name;
}

// Checks all direct children before going deeper, so at each level a direct child wins over a
// nested one of the same name. A separate window can be found by its own name in the first loop,
// but the second does not descend into it.
QObject* FindAmong(QObject* parent, const QString& name) {
    for (QObject* child : parent->children())
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && IsOwnWindow(widget))
            continue;
        if (QObject* found = FindAmong(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

QObject* FindOwnedControl(QWidget* window, const QString& name) {
    // An empty name would otherwise match the first child that has no object name.
    if (name.isEmpty())
        return nullptr;
    return FindAmong(window, name);
}

void ApplyLanguageToForm(QWidget* window, const QString& path) {
    // Lines are applied in file order, so where two set the same property the later one stands.
    const TIniFile file(path);
    for (const TIniLine& line : file.ReadSectionLines(SectionOf(window))) {
        // Only the first dot separates: "BtnCut.Caption" is control "BtnCut" and property
        // "Caption", while ".Caption" leaves the control name empty and addresses the window.
        const qsizetype dot = line.Key.indexOf('.');
        const QString controlName = dot < 0 ? QString() : line.Key.left(dot).trimmed();
        const QString propertyName = (dot < 0 ? line.Key : line.Key.mid(dot + 1)).trimmed();

        QObject* target = controlName.isEmpty() ? window : FindOwnedControl(window, controlName);
        if (!target)
            continue;
        const std::optional<TPropertySetter> setter = SetterFor(target, window, propertyName);
        if (!setter)
            continue;
        switch (setter->Kind) {
        case TPropertyKind::Integer: {
            bool ok = false;
            // An empty value or "0x10" fails just as a word does, since only base 10 is accepted.
            const int number = line.Value.toInt(&ok, 10);
            if (!ok)
                return; // the rest of the section is not applied
            setter->Set(number);
            break;
        }
        case TPropertyKind::Text:
            setter->Set(line.Value);
            break;
        case TPropertyKind::TextList:
            setter->Set(SplitItems(line.Value));
            break;
        }
    }
}
