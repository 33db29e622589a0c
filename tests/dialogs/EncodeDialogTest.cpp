// The encoding settings dialog, opened through EditEncodeProfile and worked by a user.
#include "DialogDriver.h"

#include "lang/MessageTable.h"
#include "media/UnitMyEncode.h"
#include "widgets/NumberEdit.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Opens the encoding settings dialog through EditEncodeProfile and checks both what it shows and
// what it writes back into the profile. A test copies a constant profile, hands Open a callback
// that plays the user while the dialog is up, and compares the profile once the call returns. A
// callback that does not press OK ends in Cancel, because the modal handler rejects a dialog that
// is still visible. The dialog object outlives a single opening and remembers a custom size, so
// the fixture releases it after each test. The summary test at the end needs no dialog.
TEncodeProfile SourceProfile(const QString& frameSize, const QString& frameRate, const QString& bitRate) {
    // The values go in by position: format, extension, video codec, bit rate, frame rate, frame
    // size, then the four audio values. The parameters arrive in the reverse order of the three
    // middle ones, so a new field must be fitted in with care. A codec is written as its shown
    // name, a bar and the encoder name.
    return {"MP4 - MP4 Video", ".mp4", "H.264|libx264", bitRate, frameRate, frameSize,
            "MP3|libmp3lame",  "64",   "44100",         "2"};
}
const TEncodeProfile kFullHd = SourceProfile("1920x1080", "30", "3000");
// 947 is the estimate for H.264 at 640x480 and 25 frames, and it is not an entry of the bit rate
// list. The dialog therefore shows Auto for this profile, and OK computes the rate afresh.
const TEncodeProfile kVga = SourceProfile("640x480", "25", "947");

// What the dialog shows, in the order of its rows.
QStringList Shown(QDialog& dialog) {
    // The result has a fixed order that the tests index into: 0 to 4 are the video lists, 5 and 6
    // the width and height, 7 to 10 the audio lists. So mid(5, 2) is the size pair and mid(4, 3)
    // adds the frame size entry before it.
    const auto* width = Control<TNumberEdit>(dialog, "EditW");
    const auto* height = Control<TNumberEdit>(dialog, "EditH");
    QStringList shown;
    for (const char* name : {"ComboBoxFormat", "ComboBoxEncoder", "ComboBoxVideoBitRate", "ComboBoxFrameRate",
                             "ComboBoxFrameSize"})
        shown << List(dialog, name)->currentText();
    // The enabled state is folded into the text, so one comparison covers the number and whether
    // the user could edit it.
    shown << width->text() + (width->isEnabled() ? "" : " (disabled)")
          << height->text() + (height->isEnabled() ? "" : " (disabled)");
    for (const char* name :
         {"ComboBoxAudioEncoder", "ComboBoxAudioBitRate", "ComboBoxAudioSR", "ComboBoxAudioChannel"})
        shown << List(dialog, name)->currentText();
    return shown;
}

// Presses the real button instead of calling accept(), so the dialog's own OK handling runs and a
// number field with the focus loses it first.
void ClickOk(QDialog& dialog) {
    QTest::mouseClick(Control<QPushButton>(dialog, "BtnOk"), Qt::LeftButton);
}

// Each test starts without a dialog and with the default words. The modal handler sits in seams,
// which is destroyed after TearDown has released the dialog.
class EncodeDialogTest : public ::testing::Test {
protected:
    // Loading the messages also undoes the words that the language test replaces. The fixed locale
    // is needed because expected texts such as "1,080" contain its group separator.
    void SetUp() override {
        LoadDefaultMessages();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Without this the next test would get the same dialog, with the custom size that an earlier
    // profile left in it.
    void TearDown() override { ReleaseEncodeDialog(); }

    // Opens the dialog over profile for a source, lets work act, returns what it returned.
    bool Open(TEncodeProfile& profile, int sourceFrameRate, std::function<void(QDialog&)> work) {
        seams.OnModal(std::move(work));
        // The source size is full HD here even when the profile is 640x480. The expected estimates
        // follow the profile's frame size, so this pair does not disturb them; the source's frame
        // rate does count, which is why it is a parameter.
        return EditEncodeProfile(1920, 1080, sourceFrameRate, profile);
    }

    TSeamScope seams;
};

// The callback only reads, so the dialog is rejected by the handler: EditEncodeProfile returns
// false and the profile must come back unchanged. The size 1920x1080 appears as Custom with both
// fields enabled.
TEST_F(EncodeDialogTest, FirstOpeningShowsTheDefaultProfileOfAFullHdSource) {
    TEncodeProfile profile = kFullHd;
    QStringList shown;
    EXPECT_FALSE(Open(profile, 30, [&](QDialog& dialog) { shown = Shown(dialog); }));
    EXPECT_EQ(shown, (QStringList{"MP4 - MP4 Video", "H.264", "3000", "30", "Custom", "1920", "1,080", "MP3",
                                  "64", "44100", "Stereo"}));
    EXPECT_EQ(profile, kFullHd);
}

TEST_F(EncodeDialogTest, OffersTheCataloguesListsWithTheirAutomaticEntries) {
    TEncodeProfile profile = kVga;
    Open(profile, 25, [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Encoding settings");
        EXPECT_EQ(dialog.size(), QSize(334, 372));
        EXPECT_EQ(Items(List(dialog, "ComboBoxFormat")),
                  (QStringList{"AVI - AVI Movie", "FLV - Flash Video", "MKV - MKV Video", "MOV - QuickTime",
                               "MP4 - MP4 Video", "MPG - MPEG Movie", "WMV - Windows Media Video"}));
        EXPECT_EQ(Items(List(dialog, "ComboBoxEncoder")), (QStringList{"Auto", "H.264", "MPEG4", "XviD"}));
        EXPECT_EQ(Items(List(dialog, "ComboBoxAudioEncoder")), (QStringList{"Auto", "MP3"}));
        const QStringList bitRates = Items(List(dialog, "ComboBoxVideoBitRate"));
        // The counts include the automatic first entry: Auto and 29 rates here, Custom and 20
        // preset sizes in the frame size list below.
        EXPECT_EQ(bitRates.size(), 30);
        EXPECT_EQ(bitRates.first(), "Auto");
        EXPECT_EQ(bitRates.last(), "3000");
        EXPECT_EQ(Items(List(dialog, "ComboBoxFrameRate")),
                  (QStringList{"Auto", "10", "12", "15", "20", "25", "30"}));
        const QStringList sizes = Items(List(dialog, "ComboBoxFrameSize"));
        EXPECT_EQ(sizes.size(), 21);
        EXPECT_EQ(sizes.first(), "Custom");
        EXPECT_EQ(sizes.last(), "1280x720");
        EXPECT_EQ(Items(List(dialog, "ComboBoxAudioBitRate")),
                  (QStringList{"Auto", "16", "32", "48", "64", "96", "128", "160", "192", "320"}));
        EXPECT_EQ(Items(List(dialog, "ComboBoxAudioSR")),
                  (QStringList{"Auto", "8000", "11025", "22050", "44100"}));
        EXPECT_EQ(Items(List(dialog, "ComboBoxAudioChannel")), (QStringList{"Auto", "Mono", "Stereo"}));
        // Searching by type also catches a list that is added later. Being not editable matters
        // because the dialog's values are then limited to the entries, apart from the two size
        // fields.
        for (const QComboBox* list : dialog.findChildren<QComboBox*>()) {
            EXPECT_FALSE(list->isEditable()) << list->objectName().toStdString();
            EXPECT_EQ(list->maxVisibleItems(), list->objectName() == "ComboBoxFormat" ? 30 : 20);
        }
    });
}

// geometry() is relative to the parent widget, so moving a control into a container changes these
// numbers even if it looks the same on screen. The two size fields share the width of a list:
// EditH ends at 217 + 65 = 282, as the lists do at 125 + 157.
TEST_F(EncodeDialogTest, ControlsStandWhereTheLayoutPutsThem) {
    TEncodeProfile profile = kVga;
    Open(profile, 25, [](QDialog& dialog) {
        const struct {
            const char* name;
            QRect place;
        } places[] = {{"ComboBoxFormat", {125, 33, 157, 21}},
                      {"ComboBoxEncoder", {125, 59, 157, 21}},
                      {"ComboBoxVideoBitRate", {125, 85, 157, 21}},
                      {"ComboBoxFrameRate", {125, 111, 157, 21}},
                      {"ComboBoxFrameSize", {125, 137, 157, 21}},
                      {"EditW", {125, 164, 65, 21}},
                      {"EditH", {217, 164, 65, 21}},
                      {"ComboBoxAudioEncoder", {125, 211, 157, 21}},
                      {"ComboBoxAudioBitRate", {125, 237, 157, 21}},
                      {"ComboBoxAudioSR", {125, 263, 157, 21}},
                      {"ComboBoxAudioChannel", {125, 289, 157, 21}},
                      {"BtnOk", {141, 337, 83, 25}},
                      {"BtnCancel", {232, 337, 83, 25}}};
        for (const auto& p : places)
            EXPECT_EQ(Control<QWidget>(dialog, p.name)->geometry(), p.place) << p.name;
        const struct {
            const char* name;
            const char* text;
            QPoint at;
        } labels[] = {{"LabelVideo", "Video", {22, 14}}, {"LabelAudio", "Audio", {22, 190}},
                      {"LabelKbps1", "Kbps", {288, 89}}, {"Label1", "Kbps", {288, 241}},
                      {"LabelHz", "Hz", {288, 267}},     {"Labelx", "X", {201, 168}}};
        // Position and text are compared but not the size of these labels, since only their top
        // left corner is fixed by the table.
        for (const auto& l : labels) {
            const auto* label = Control<QLabel>(dialog, l.name);
            EXPECT_EQ(label->text(), l.text);
            EXPECT_EQ(label->pos(), l.at) << l.name;
        }
        EXPECT_TRUE(Control<QLabel>(dialog, "LabelVideo")->font().bold());
        // The right-aligned labels end left of their lists.
        for (const char* name :
             {"LabelFormat", "LabelEncoder", "LabelVBitR", "LabelFramRate", "LabelFrameSize", "LabelAEncoder",
              "LabelABitR", "LabelAudioSR", "LabelAudioChannel"}) {
            const auto* label = Control<QLabel>(dialog, name);
            EXPECT_LT(label->geometry().right(), 125) << name;
            EXPECT_TRUE(label->alignment() & Qt::AlignRight) << name;
        }
    });
}

// The two format changes cover both outcomes for the video codec: MKV also lists H.264 and keeps
// it, WMV does not and drops to Auto. MP3 and the frame rate stay selected throughout.
TEST_F(EncodeDialogTest, AFormatKeepsTheCodecsItAlsoOffersAndFallsBackToAutoOtherwise) {
    TEncodeProfile profile = kVga;
    const bool confirmed = Open(profile, 25, [](QDialog& dialog) {
        Choose(List(dialog, "ComboBoxFormat"), "MKV - MKV Video");
        EXPECT_EQ(Items(List(dialog, "ComboBoxEncoder")), (QStringList{"Auto", "H.264", "XviD"}));
        EXPECT_EQ(List(dialog, "ComboBoxEncoder")->currentText(), "H.264");
        Choose(List(dialog, "ComboBoxFormat"), "WMV - Windows Media Video");
        EXPECT_EQ(Items(List(dialog, "ComboBoxEncoder")),
                  (QStringList{"Auto", "Media Video 7", "Media Video 8"}));
        EXPECT_EQ(List(dialog, "ComboBoxEncoder")->currentText(), "Auto");
        EXPECT_EQ(List(dialog, "ComboBoxAudioEncoder")->currentText(), "MP3");
        EXPECT_EQ(List(dialog, "ComboBoxFrameRate")->currentText(), "25");
        ClickOk(dialog);
    });
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(profile.Format, "WMV - Windows Media Video");
    EXPECT_EQ(profile.Extension, ".wmv");
    // Auto became the format's default codec, which is not simply the first one after Auto: Media
    // Video 7 stands before it in the list.
    EXPECT_EQ(profile.VideoCodec, "Media Video 8|wmv2");
    EXPECT_EQ(profile.AudioCodec, "MP3|libmp3lame");
    EXPECT_EQ(profile.VideoBitRate, "1463"); // "947" is not listed: Auto, estimated for wmv2
}

// Here both codecs change. MP3 is not offered for MPG, so the audio list drops to Auto and OK
// stores AC3; the video codec is resolved to MPEG-1 in the same way.
TEST_F(EncodeDialogTest, MpegAudioFallsBackToAutoAndResolvesToItsDefault) {
    TEncodeProfile profile = kVga;
    ASSERT_TRUE(Open(profile, 25, [](QDialog& dialog) {
        Choose(List(dialog, "ComboBoxFormat"), "MPG - MPEG Movie");
        EXPECT_EQ(Items(List(dialog, "ComboBoxAudioEncoder")), (QStringList{"Auto", "AC3"}));
        EXPECT_EQ(List(dialog, "ComboBoxAudioEncoder")->currentText(), "Auto");
        ClickOk(dialog);
    }));
    EXPECT_EQ(profile.Extension, ".mpeg");
    EXPECT_EQ(profile.VideoCodec, "MPEG-1 video|mpeg1video");
    EXPECT_EQ(profile.AudioCodec, "AC3|ac3");
    EXPECT_EQ(profile.VideoBitRate, "1463"); // 640x480 at 25 with the MPEG divisor
}

// Both openings use the same dialog object, so the lists left over from AVI have to be rebuilt
// from the profile. AC3 is chosen on purpose: MP4 does not offer it, so a leftover would show.
TEST_F(EncodeDialogTest, ACancelledFormatChangeDoesNotLeakIntoTheNextOpening) {
    TEncodeProfile profile = kVga;
    EXPECT_FALSE(Open(profile, 25, [](QDialog& dialog) {
        Choose(List(dialog, "ComboBoxFormat"), "AVI - AVI Movie");
        EXPECT_EQ(Items(List(dialog, "ComboBoxAudioEncoder")), (QStringList{"Auto", "AC3", "MP3"}));
        Choose(List(dialog, "ComboBoxAudioEncoder"), "AC3");
    }));
    EXPECT_EQ(profile, kVga);
    Open(profile, 25, [](QDialog& dialog) {
        EXPECT_EQ(List(dialog, "ComboBoxFormat")->currentText(), "MP4 - MP4 Video");
        EXPECT_EQ(Items(List(dialog, "ComboBoxAudioEncoder")), (QStringList{"Auto", "MP3"}));
        EXPECT_EQ(List(dialog, "ComboBoxAudioEncoder")->currentText(), "MP3");
    });
}

// The size fields serve two purposes: they display a preset, disabled, or hold the custom size.
// Passing through 640x480 must not overwrite the remembered 1920x1080.
TEST_F(EncodeDialogTest, APresetSizeShowsInTheDisabledFieldsAndCustomBringsBackTheCustomSize) {
    TEncodeProfile profile = kFullHd;
    ASSERT_TRUE(Open(profile, 30, [](QDialog& dialog) {
        Choose(List(dialog, "ComboBoxFrameSize"), "640x480");
        EXPECT_EQ(Shown(dialog).mid(5, 2), (QStringList{"640 (disabled)", "480 (disabled)"}));
        Choose(List(dialog, "ComboBoxFrameSize"), "Custom");
        EXPECT_EQ(Shown(dialog).mid(5, 2), (QStringList{"1920", "1,080"}));
        Choose(List(dialog, "ComboBoxFrameSize"), "1280x720");
        ClickOk(dialog);
    }));
    EXPECT_EQ(profile.FrameSize, "1280x720");
    // 3000 is an entry of the bit rate list, so it counts as the user's choice and is kept when
    // the frame size changes.
    EXPECT_EQ(profile.VideoBitRate, "3000");
}

TEST_F(EncodeDialogTest, TheCustomSizeSurvivesOpeningsAndIsTakenFromAProfileOnlyOnce) {
    TEncodeProfile profile = kFullHd;
    // An empty callback is enough: the custom size is remembered from the opening itself, even
    // though the dialog is then cancelled.
    Open(profile, 30, [](QDialog&) {});
    TEncodeProfile vga = kVga;
    // 640x480 is a preset, so this profile selects that entry and does not replace the remembered
    // custom size. Choosing Custom brings back the size from the first opening.
    ASSERT_TRUE(Open(vga, 25, [](QDialog& dialog) {
        EXPECT_EQ(Shown(dialog).mid(4, 3), (QStringList{"640x480", "640 (disabled)", "480 (disabled)"}));
        Choose(List(dialog, "ComboBoxFrameSize"), "Custom");
        EXPECT_EQ(Shown(dialog).mid(5, 2), (QStringList{"1920", "1,080"}));
        ClickOk(dialog);
    }));
    EXPECT_EQ(vga.FrameSize, "1920x1080");
    // "947" is not a listed rate, so Auto was shown and estimates the new size (capped).
    EXPECT_EQ(vga.VideoBitRate, "3000");
}

// The limits act when a field is left, not while typing: 100 stands until Tab and then becomes
// 320, and 9999 becomes 720 when OK takes the focus. A size that came from a profile is not cut
// this way, as the full HD sizes in the tests above show.
TEST_F(EncodeDialogTest, LeavingATypedCustomSizeKeepsItWithinItsLimits) {
    TEncodeProfile profile = kFullHd;
    ASSERT_TRUE(Open(profile, 30, [](QDialog& dialog) {
        auto* width = Control<TNumberEdit>(dialog, "EditW");
        width->setFocus();
        // Selecting the old text makes the typed digits replace it instead of being added to 1920.
        width->selectAll();
        QTest::keyClicks(width, "1x0a0"); // letters are refused
        EXPECT_EQ(width->text(), "100");
        QTest::keyClick(width, Qt::Key_Tab);
        EXPECT_TRUE(Control<QWidget>(dialog, "EditH")->hasFocus());
        EXPECT_EQ(width->text(), "320");
        auto* height = Control<TNumberEdit>(dialog, "EditH");
        height->selectAll();
        QTest::keyClicks(height, "9999");
        ClickOk(dialog); // the button takes the focus, so the height is left too
        // The dialog is closed by now but still exists, so its field can be read.
        EXPECT_EQ(height->text(), "720");
    }));
    EXPECT_EQ(profile.FrameSize, "320x720");
}

// The confirmed profile must not contain the word Auto. The frame rate becomes the source's 25,
// the audio values become 64 and 44100, and automatic channels are stored as "0", which the cut
// dialog later turns into stereo.
TEST_F(EncodeDialogTest, AutomaticEntriesBecomeConcreteValuesOnConfirming) {
    const struct {
        const char* frameRate; // chosen in the dialog
        const char* bitRate;
        const char* channel;
        QStringList stored; // FrameRate, VideoBitRate, AudioBitRate, SampleRate, Channels
    } cases[] = {
        {"Auto", "Auto", "Auto", {"25", "947", "64", "44100", "0"}},
        {"10", "Auto", "Mono", {"10", "947", "64", "44100", "1"}}, // the estimate uses the source's 25
        {"30", "1500", "Stereo", {"30", "1500", "64", "44100", "2"}},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, because OK writes the results into the profile.
        TEncodeProfile profile = kVga;
        ASSERT_TRUE(Open(profile, 25, [&](QDialog& dialog) {
            Choose(List(dialog, "ComboBoxFrameRate"), c.frameRate);
            Choose(List(dialog, "ComboBoxVideoBitRate"), c.bitRate);
            Choose(List(dialog, "ComboBoxAudioChannel"), c.channel);
            Choose(List(dialog, "ComboBoxAudioBitRate"), "Auto");
            Choose(List(dialog, "ComboBoxAudioSR"), "Auto");
            ClickOk(dialog);
        }));
        EXPECT_EQ((QStringList{profile.FrameRate, profile.VideoBitRate, profile.AudioBitRate,
                               profile.SampleRate, profile.Channels}),
                  c.stored)
            << c.frameRate << " " << c.bitRate;
    }
}

// Lower-case codec names still find XviD and MP3. The values 1234, 24 and 48000 have no entry and
// show as Auto, while the size 641x480 goes to Custom, so its numbers stay visible.
TEST_F(EncodeDialogTest, ValuesSelectTheirEntryIgnoringCaseAndAutoWhenNotListed) {
    TEncodeProfile profile{"MP4 - MP4 Video", ".mp4",           "xvid|libxvid", "1234",  "24",
                           "641x480",         "mp3|libmp3lame", "128",          "48000", "1"};
    QStringList shown;
    Open(profile, 24, [&](QDialog& dialog) { shown = Shown(dialog); });
    EXPECT_EQ(shown, (QStringList{"MP4 - MP4 Video", "XviD", "Auto", "Auto", "Custom", "641", "480", "MP3",
                                  "128", "Auto", "Mono"}));
}

TEST_F(EncodeDialogTest, AutomaticEntriesUseTheCurrentLanguagesWords) {
    // The words are replaced before the dialog is first created. Resolving the automatic entries
    // must not depend on the English text, so OK still has to give the default codec and the
    // custom size.
    SetMessage(MS_Auto, "Automatique");
    SetMessage(MS_Custom, "Personnalisé");
    TEncodeProfile profile = kFullHd;
    ASSERT_TRUE(Open(profile, 30, [](QDialog& dialog) {
        EXPECT_EQ(List(dialog, "ComboBoxFrameSize")->currentText(), "Personnalisé");
        Choose(List(dialog, "ComboBoxFormat"), "WMV - Windows Media Video");
        EXPECT_EQ(List(dialog, "ComboBoxEncoder")->currentText(), "Automatique");
        ClickOk(dialog);
    }));
    EXPECT_EQ(profile.VideoCodec, "Media Video 8|wmv2");
    EXPECT_EQ(profile.FrameSize, "1920x1080");
}

TEST_F(EncodeDialogTest, OneDialogLivesUntilReleased) {
    TEncodeProfile profile = kFullHd;
    QDialog* first = nullptr;
    Open(profile, 30, [&](QDialog& dialog) { first = &dialog; });
    EXPECT_EQ(EncodeDialog(), first);
    // With no parent, Qt's object tree does not delete the dialog; ReleaseEncodeDialog does. After
    // that call the pointer in first must not be used.
    EXPECT_EQ(first->parent(), nullptr);
    Open(profile, 30, [&](QDialog& dialog) { EXPECT_EQ(&dialog, first); });
    ReleaseEncodeDialog();
    EXPECT_EQ(EncodeDialog(), nullptr);
    TEncodeProfile vga = kVga;
    // The new dialog has no remembered size and takes this one. The released dialog would have
    // brought back 1920x1080.
    vga.FrameSize = "800x600";
    Open(vga, 25, [](QDialog& dialog) {
        Choose(List(dialog, "ComboBoxFrameSize"), "Custom");
        EXPECT_EQ(Shown(dialog).mid(5, 2), (QStringList{"800", "600"})); // a new custom size
    });
}

struct SummaryCase {
    TEncodeProfile profile;
    const char* video;
    const char* audio;
};

// A codec is shown by the part before the bar, and the channel numbers become words: "2" is Stereo
// and "1" is Mono.
TEST(ProfileSummary, WritesTheThreeLinesOfAProfile) {
    LoadDefaultMessages(); // the channel names are messages
    const SummaryCase cases[] = {
        {{"MPG - MPEG Movie", ".mpeg", "MPEG-2 video|mpeg2video", "1975", "25", "720x576", "AC3|ac3", "192",
          "44100", "2"},
         "MPEG-2 video - 720x576 - 25fps - 1975Kbps",
         "AC3 - 192Kbps - 44100Hz - Stereo"},
        {kVga, "H.264 - 640x480 - 25fps - 947Kbps", "MP3 - 64Kbps - 44100Hz - Stereo"},
        {{"FLV - Flash Video", ".flv", "Sorenson H.263|flv", "400", "15", "320x240", "MP3|libmp3lame", "32",
          "22050", "1"},
         "Sorenson H.263 - 320x240 - 15fps - 400Kbps",
         "MP3 - 32Kbps - 22050Hz - Mono"},
    };
    for (const SummaryCase& c : cases) {
        const TProfileSummary summary = ProfileSummary(c.profile);
        EXPECT_EQ(summary.FormatLine, c.profile.Format);
        EXPECT_EQ(summary.VideoLine.toUtf8().toStdString(), c.video);
        EXPECT_EQ(summary.AudioLine.toUtf8().toStdString(), c.audio);
    }
}

} // namespace
