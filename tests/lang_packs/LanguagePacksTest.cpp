// The language packs that ship with the program: complete, translated, with their flags, and every
// key of a window section naming a control and property that the window has, with the text still
// showing once the window is up.
#include "app/OptionsFile.h"
#include "app/UnitVanta.h"
#include "cut/UnitSelva.h"
#include "cut/UnitSelvaQuery.h"
#include "join/UnitBrisa.h"
#include "lang/IniFile.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "lang/OpenDialogTexts.h"
#include "media/UnitMyEncode.h"
#include "media/UnitSelvaFunction.h"
#include "resources/Pictures.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Lets a failed check print the text itself. GoogleTest finds these by the argument's namespace,
// and QString lives in the global one, so they must stay outside the unnamed namespace below.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '"' << texts.join("\", \"").toStdString() << '"';
}

namespace {

// The order counts: it is compared with the lines of the index file, and the names double as the
// test parameters and the file names.
const QStringList kPacks = {"English", "Chinese"};
// In the order the packs have them. "Messages" must stay last, because the check of the window
// texts drops the last entry.
const QStringList kSections = {"FrmVanta", "FrmSelva",      "FrmSelvaQuery", "FrmMyEncode",
                               "FrmBrisa", "FrmBrisaQuery", "Messages"};

// Taken from where the test program lies and not from ProgramFolder(), which the window tests
// point at a temporary folder.
QString ShippedFolder() {
    return QCoreApplication::applicationDirPath() + "/Languages/";
}

// A file that cannot be opened gives empty bytes, so callers have to check the content they get.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Section names in file order, from the raw text.
QStringList SectionsOf(const QString& path) {
    QStringList sections;
    // Spaces before the bracket are allowed and whatever follows the closing one is ignored, so a
    // carriage return at the end of the line does no harm. Reading the raw text keeps the order
    // and shows a section that appears twice.
    static const QRegularExpression header(QStringLiteral("^\\s*\\[([^\\]]*)\\]"));
    for (const QString& line : QString::fromUtf8(ReadBytes(path)).split('\n'))
        if (const auto match = header.match(line); match.hasMatch())
            sections << match.captured(1).trimmed();
    return sections;
}

QStringList KeysOf(const QList<TIniLine>& lines) {
    QStringList keys;
    for (const TIniLine& line : lines)
        keys << line.Key;
    return keys;
}

// One character from U+4E00 to U+9FFF is enough. Chinese punctuation lies outside that range and
// does not count as a translation.
bool HasChinese(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

// Notes which placeholders occur, in a fixed order and not in the order of the text. A translation
// may therefore turn "1% of 2%" round, but it may not lose either of them.
QStringList PlaceholdersOf(const QString& text) {
    QStringList found;
    for (const char* placeholder : {"1%", "2%"})
        if (text.contains(QLatin1String(placeholder)))
            found << QLatin1String(placeholder);
    return found;
}

TEST(LanguagePacks, IndexListsEnglishAndChineseWithTheirFilesAndFlags) {
    // Empty lines are skipped, so a line break at the end is fine. The split is at the line feed
    // alone, so a carriage return would stay on the name and fail the comparison.
    const QStringList lines =
        QString::fromUtf8(ReadBytes(ShippedFolder() + "Lug.idx")).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, kPacks);
    for (const QString& name : kPacks) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(QFile::exists(ShippedFolder() + name + ".isl"));
        const QByteArray bitmap = ReadBytes(ShippedFolder() + name + ".bmp");
        // A bitmap has a 14-byte file header and a 40-byte information header, together 54. The
        // assertion also keeps the reads of the first two bytes and of byte 28, the colour depth,
        // inside the data.
        ASSERT_GE(bitmap.size(), 54);
        EXPECT_EQ(bitmap.left(2), "BM");
        EXPECT_EQ(bitmap[28], 24) << "24 bits per pixel";
        const QImage flag = QImage::fromData(bitmap, "BMP");
        EXPECT_EQ(flag.size(), QSize(18, 13));
        EXPECT_EQ(flag.pixelColor(0, 0), QColor(255, 0, 255)) << "the corners are see-through";
    }
}

TEST(LanguagePacks, BothPacksCoverTheSameKeysAndEveryMessage) {
    for (const QString& name : kPacks)
        EXPECT_EQ(SectionsOf(ShippedFolder() + name + ".isl"), kSections) << name.toStdString();

    const TIniFile english(ShippedFolder() + "English.isl");
    const TIniFile chinese(ShippedFolder() + "Chinese.isl");
    for (const QString& section : kSections) {
        EXPECT_FALSE(english.ReadSectionLines(section).isEmpty()) << section.toStdString();
        // Compares the lists of keys with their order, so a new key has to go into both packs at
        // the same place.
        EXPECT_EQ(KeysOf(chinese.ReadSectionLines(section)), KeysOf(english.ReadSectionLines(section)))
            << section.toStdString();
    }

    QStringList messageKeys;
    // Goes through the message numbers from 0 up to MS_Count, so a message added to the program
    // fails here until both packs have it, in the same order.
    for (int i = 0; i < MS_Count; ++i)
        messageKeys << MessageKey(TMessageId(i));
    EXPECT_EQ(KeysOf(english.ReadSectionLines("Messages")), messageKeys);
    for (int i = 0; i < MS_Count; ++i) {
        const TMessageId id = TMessageId(i);
        SCOPED_TRACE(MessageKey(id).toStdString());
        // The English pack repeats the texts built into the program, so changing one of them means
        // changing the other too.
        EXPECT_EQ(english.ReadString("Messages", MessageKey(id), {}), MessageDefault(id));
        const QString translated = chinese.ReadString("Messages", MessageKey(id), {});
        EXPECT_TRUE(HasChinese(translated)) << translated.toStdString();
        EXPECT_EQ(PlaceholdersOf(translated), PlaceholdersOf(MessageDefault(id)));
    }
}

TEST(LanguagePacks, ChineseTranslatesEveryWindowText) {
    // Units and the language names stay as they are.
    const QStringList untranslated = {"Kbps", "Hz", "X", "English"};
    const TIniFile chinese(ShippedFolder() + "Chinese.isl");
    // Leaves out the last section, "Messages", whose texts are checked one by one in the test
    // above.
    for (const QString& section : kSections.mid(0, kSections.size() - 1))
        for (const TIniLine& line : chinese.ReadSectionLines(section))
            EXPECT_TRUE(HasChinese(line.Value) || untranslated.contains(line.Value))
                << section.toStdString() << ": " << line.Key.toStdString() << "=" << line.Value.toStdString();
}

// The text a key's property shows now, read the way the language step writes it.
QString ShownText(QObject* target, QWidget* window, const QString& property) {
    // Null for targets that are not widgets, such as a menu's actions. Those can still be read
    // below through their properties.
    auto* widget = qobject_cast<QWidget*>(target);
    if (property.compare("Caption", Qt::CaseInsensitive) == 0) {
        // A window keeps its caption in its title. For the rest the "text" property is tried
        // first, then "title", which menus and group boxes have instead.
        if (widget && widget->isWindow())
            return widget->windowTitle();
        return target->property("text").isValid() ? target->property("text").toString()
                                                  : target->property("title").toString();
    }
    if (property.compare("Hint", Qt::CaseInsensitive) == 0) {
        // A button's key follows the hint text: "Play (Space)".
        QString hint = target->property("toolTip").toString();
        // For "Play (Space)" the position found is 4, which leaves "Play". A hint without a
        // closing bracket, such as "Stop", is returned whole.
        const qsizetype key = hint.lastIndexOf(" (");
        if (key > 0 && hint.endsWith(')'))
            hint.truncate(key);
        return hint;
    }
    if (property.compare("Filter", Qt::CaseInsensitive) == 0)
        return target->property("filter").toString(); // an open dialog's file types
    // Records the failure and goes on, so a kind of property that is new to the packs is noticed
    // instead of being skipped.
    ADD_FAILURE() << "a pack sets " << property.toStdString() << " of " << window->objectName().toStdString()
                  << "; teach this test to read it";
    return {};
}

// Runs the windows against a copy of the shipped packs in a temporary folder, once for each pack.
// The options the tests write land there too, and the shipped files are left as they are.
class PackOnWindows : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Comes before LanguageFolder() is used, so that the copies go to the temporary folder.
        // That folder has to be created first, because QFile::copy does not make one.
        SetProgramFolder(folder.path() + "/");
        QDir().mkpath(LanguageFolder());
        for (const QString& file : QDir(ShippedFolder()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(ShippedFolder() + file, LanguageFolder() + file));
        // Language and messages are shared by the whole process, so both are reset in case an
        // earlier test left a pack loaded.
        SetCurrentLanguage(QString());
        ClearMessages();
    }
    void TearDown() override {
        // The encoding dialog is released here so that none built in one language is carried into
        // the test of the next.
        ReleaseEncodeDialog();
        SetCurrentLanguage(QString());
    }

    // Every key of the window's section names a control of it whose property shows the value.
    void CheckSection(QWidget* window, const QString& section) {
        const QList<TIniLine> lines = TIniFile(LanguageFilePath(GetParam())).ReadSectionLines(section);
        // Without this an empty or misnamed section would pass, since the loop would have nothing
        // to check.
        ASSERT_FALSE(lines.isEmpty());
        for (const TIniLine& line : lines) {
            SCOPED_TRACE((section + ": " + line.Key).toStdString());
            // "BtnPlay.Hint" splits into the control BtnPlay and the property Hint. A key without
            // a dot gives -1, so mid(0) takes it whole as the property and the window itself is
            // the target.
            const qsizetype dot = line.Key.indexOf('.');
            const QString controlName = dot < 0 ? QString() : line.Key.left(dot).trimmed();
            const QString property = line.Key.mid(dot + 1).trimmed();
            QObject* target = controlName.isEmpty() ? window : FindOwnedControl(window, controlName);
            // Leaves this section at the first unknown control, as the next line needs a real
            // target.
            ASSERT_NE(target, nullptr) << "no control of that name";
            EXPECT_EQ(ShownText(target, window, property), line.Value);
        }
    }

    QTemporaryDir folder;
};

TEST_P(PackOnWindows, EveryKeyReachesItsControl) {
    // Has to be written before the launcher is built, because the launcher reads it while
    // starting.
    WriteLanguageOption(GetParam());
    TFrmVanta launcher; // applies the saved language at start-up
    ASSERT_EQ(CurrentLanguage(), GetParam());
    CheckSection(&launcher, "FrmVanta");
    // Each language shows its own flag, not the default one.
    ASSERT_EQ(launcher.ImageListLanguage.size(), kPacks.size());
    for (const QPixmap& flag : launcher.ImageListLanguage)
        EXPECT_NE(flag.toImage(), Picture("Flag", {18, 13}).toImage());

    // Functions instead of finished windows: each window is built when its turn comes, after the
    // launcher has loaded the language, and is gone before the next one is made.
    const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> windows[] = {
        {"FrmSelva", [] { return std::make_unique<TFrmSelva>(); }},
        {"FrmBrisa", [] { return std::make_unique<TFrmBrisa>(); }},
        {"FrmSelvaQuery", [] { return std::make_unique<TFrmSelvaQuery>(); }},
        {"FrmMyEncode", [] { return std::make_unique<TFrmMyEncode>(); }},
    };
    for (const auto& [section, create] : windows) {
        const std::unique_ptr<QWidget> window = create();
        // The section is named after the window's object name, so renaming a window would cut it
        // off from its texts.
        EXPECT_EQ(window->objectName(), section);
        CheckSection(window.get(), section);
    }
}

// What the program composes in lists and dialogs speaks the pack's language too: the channel
// entries and the audio summary, the open dialog's file types; every drop-down row of the encoding
// settings is at least a line of its font high, so rows do not touch.
TEST_P(PackOnWindows, ChannelNamesOpenDialogTypesAndDropDownRowsFollowThePack) {
    const bool chinese = GetParam() == "Chinese";
    WriteLanguageOption(GetParam());
    TFrmVanta launcher;
    ASSERT_EQ(CurrentLanguage(), GetParam());

    // In the order of the drop-down list, which is compared as a whole further down. Entries 1 and
    // 2 are also the names for the channel values "1" and "2" of a profile.
    const QStringList channels =
        chinese ? QStringList{"自动", "单声道", "立体声"} : QStringList{"Auto", "Mono", "Stereo"};
    TEncodeProfile profile{"MP4 - MP4 Video", ".mp4", "H.264|libx264", "947", "25", "640x480",
                           "MP3|libmp3lame",  "64",   "44100",         "1"};
    // The channel comes last in the audio line, so the end of the text is enough to tell which
    // name was used.
    EXPECT_TRUE(ProfileSummary(profile).AudioLine.endsWith(channels[1]))
        << ProfileSummary(profile).AudioLine.toStdString();
    profile.Channels = "2";
    EXPECT_TRUE(ProfileSummary(profile).AudioLine.endsWith(channels[2]))
        << ProfileSummary(profile).AudioLine.toStdString();

    TFrmMyEncode dialog;
    // The lists are filled before the dialog is shown, as the loops below read their entries and
    // measure their rows.
    dialog.FillLists(profile.Format);
    dialog.show();
    const auto* channelList = dialog.findChild<QComboBox*>("ComboBoxAudioChannel");
    ASSERT_NE(channelList, nullptr);
    QStringList shownChannels;
    for (int i = 0; i < channelList->count(); ++i)
        shownChannels << channelList->itemText(i);
    EXPECT_EQ(shownChannels, channels);
    for (QComboBox* list : dialog.findChildren<QComboBox*>()) {
        SCOPED_TRACE(list->objectName().toStdString());
        // Row 0 is measured below, so the list must have at least one entry.
        ASSERT_GT(list->count(), 0);
        // The rows are measured with the list open, since the view is laid out for showing at that
        // point. It is closed again before the next one opens.
        list->showPopup();
        const int row = list->view()->visualRect(list->model()->index(0, 0)).height();
        EXPECT_GE(row, QFontMetrics(list->view()->font()).lineSpacing());
        list->hidePopup();
    }

    TFrmBrisa join;
    // The opening bracket starts the file patterns, and ";;" is what Qt puts between two file
    // types, so these checks cover the names and not the patterns themselves.
    EXPECT_TRUE(
        join.OpenDialogVideo.Texts->DialogFilter().startsWith(chinese ? "视频文件 (" : "Video files ("))
        << join.OpenDialogVideo.Texts->DialogFilter().toStdString();
    EXPECT_TRUE(
        join.OpenDialogVideo.Texts->DialogFilter().contains(chinese ? ";;所有文件 (" : ";;All Files ("));
}

// Names each run after its pack. GoogleTest allows letters, digits and underscores there, so a
// pack with a space in its name would need another form.
INSTANTIATE_TEST_SUITE_P(Shipped, PackOnWindows, ::testing::ValuesIn(kPacks),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
