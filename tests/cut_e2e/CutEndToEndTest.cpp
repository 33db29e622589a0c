// The cut window end to end with the real engine, offscreen: a generated 1280x720 video whose
// pictures tell their own number (a flat grey level per picture), two clips marked, cut fast and
// re-encoded to MP4 and to AVI; the files are checked with ffprobe and ffmpeg.
#include "MediaFixtures.h"
#include "app/QtEventDispatcher.h"
#include "cut/UnitSelva.h"
#include "cut/UnitSelvaQuery.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

constexpr int kFps = 25;
constexpr int kLevels = 70; // picture n is grey level 16 + 3 * (n mod 70)
constexpr int64_t kMs = 1000;

std::string Quoted(const QString& path) {
    return "'" + path.toStdString() + "'";
}

int VideoFrames(const QString& file) {
    const std::string text = CommandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                           "stream=nb_read_frames -of csv=p=0 " +
                                           Quoted(file));
    return text.empty() ? -1 : std::atoi(text.c_str());
}

double Duration(const QString& file) {
    const std::string text =
        CommandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 " + Quoted(file));
    return text.empty() ? -1 : std::atof(text.c_str());
}

std::string Codec(const QString& file, const char* stream) {
    std::string text = CommandOutput(std::string("ffprobe -v error -select_streams ") + stream +
                                     ":0 -show_entries stream=codec_name -of csv=p=0 " + Quoted(file));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The picture number (mod 70) the first picture of `file` shows.
int FirstPictureLevel(const QString& file) {
    const std::string pixels = CommandOutput("ffmpeg -nostdin -v error -i " + Quoted(file) +
                                             " -frames:v 1 -f rawvideo -pix_fmt yuv420p - 2>/dev/null");
    const size_t lumaBytes = pixels.size() * 2 / 3; // the luma plane, read as is
    if (lumaBytes == 0)
        return -1;
    double sum = 0;
    for (size_t i = 0; i < lumaBytes; ++i)
        sum += static_cast<unsigned char>(pixels[i]);
    return static_cast<int>(std::lround((sum / lumaBytes - 16) / 3));
}

int LevelOf(int64_t time) {
    return static_cast<int>(time * kFps / 1000000 % kLevels);
}

struct TClip {
    int64_t Start;
    int64_t End;
    int64_t KeyBefore; // the source's key frame at or before Start (one every second)
};

// Two clips that start between key frames.
const TClip kClips[] = {{1520 * kMs, 3000 * kMs, 1000 * kMs}, {3400 * kMs, 5000 * kMs, 3000 * kMs}};

class CutEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static TQtEventDispatcher dispatcher;
        ff::SetEventDispatcher(&dispatcher);
    }

    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(outputs.isValid());
        // A program folder of the test's own (settings land there) that finds the built engine.
        ASSERT_TRUE(QFile::link(QCoreApplication::applicationDirPath() + "/LibAV", home.path() + "/LibAV"));
        SetProgramFolder(home.path() + "/");
        SetCurrentLanguage(QString());
        LoadDefaultMessages();

        const std::string fixture = MediaFixture(
            "cut_e2e_1280x720.mp4",
            "-f lavfi -i "
            "\"nullsrc=s=160x90:r=25:d=6,geq=lum='16+3*mod(N\\,70)':cb=128:cr=128,scale=1280:720\" "
            "-f lavfi -i \"sine=frequency=440:sample_rate=44100:duration=6\" "
            "-c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac");
        source = home.path() + "/trip.mp4";
        ASSERT_TRUE(QFile::copy(QString::fromStdString(fixture), source));

        SetMessageHandler([this](const TShownMessage& message) {
            shown.push_back(message);
            return message.Buttons == TMsgButtons::YesNo ? TMsgResult::Yes : TMsgResult::Ok;
        });
        SetModalHandler([this](QDialog& dialog) { return AnswerCutQuery(dialog); });
        window = std::make_unique<TFrmSelva>();
    }

    void TearDown() override {
        window.reset();
        SetMessageHandler(nullptr);
        SetModalHandler(nullptr);
        SetOpenFilesHandler(nullptr);
    }

    // The options dialog: the test's folder, and fast cut or re-encoding into `format`.
    int AnswerCutQuery(QDialog& dialog) {
        auto* query = qobject_cast<TFrmSelvaQuery*>(&dialog);
        if (!query)
            return QDialog::Rejected;
        dialog.findChild<QLineEdit*>("EditPath")->setText(outputs.path());
        dialog.findChild<QRadioButton*>(format.isEmpty() ? "RBtnSelva" : "RBtnRecode")->setChecked(true);
        if (!format.isEmpty()) {
            query->Profile.Format = format;
            query->Profile.Extension = FormatExtension(format);
            query->Profile.VideoCodec = ResolveVideoCodec(format, QString());
            query->Profile.AudioCodec = ResolveAudioCodec(format, QString());
        }
        dialog.setResult(QDialog::Rejected);
        query->BtnOkClick();
        return dialog.result();
    }

    // Opens the source as the user does: Open, the file chosen in the dialog, the player's report.
    void OpenSource() {
        OpenFile(source);
        EXPECT_EQ(window->MediaLength, 6000 * kMs);
        EXPECT_FALSE(window->ByteMode);
    }

    void OpenFile(const QString& file) {
        SetOpenFilesHandler([file](const TOpenFileRequest&) { return QStringList{file}; });
        window->BtnOpenClick();
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->MediaLength > 0; }, 20000))
            << "the player did not report the file open";
        ASSERT_EQ(window->Items.size(), 1);
    }

    void MarkClips() {
        for (size_t i = 0; i < std::size(kClips); ++i) {
            if (i > 0)
                window->BtnAddItemClick();
            window->SelectItem(int(i), true);
            window->SetTagTime(1, true, kClips[i].End);
            window->SetTagTime(0, true, kClips[i].Start);
            ASSERT_EQ(window->Items[int(i)].StartPos, kClips[i].Start);
            ASSERT_EQ(window->Items[int(i)].EndPos, kClips[i].End);
        }
    }

    // Cut with the current choices; the panel runs, then shows the completion line, then Ok.
    void CutAndWait() {
        window->BtnCutClick();
        ASSERT_TRUE(shown.empty()) << shown[0].Text.toStdString();
        ASSERT_FALSE(window->PanelProcess->isHidden());
        EXPECT_EQ(window->BtnTaskCancel->text(), "Cancel");
        EXPECT_EQ(window->FFEncoderDo.TasksCount(), int(std::size(kClips)));
        WaitAndCloseTheJob();
    }

    void WaitAndCloseTheJob() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->BtnTaskCancel->Tag() == 1; }, 120000))
            << "the job did not end";
        EXPECT_EQ(window->LabelOutPut->text(), "Task has been completed");
        EXPECT_EQ(window->BtnTaskCancel->text(), "Ok");
        EXPECT_EQ(window->FFEncoderDo.TasksCount(), 0);
        window->BtnTaskCancel->click();
        EXPECT_TRUE(window->PanelProcess->isHidden());
        EXPECT_TRUE(window->BtnCut->isEnabled());
    }

    QString Out(const QString& name) const { return outputs.path() + "/" + name; }

    // Re-encoded clips: the marked length within a frame or two, starting on the marked picture.
    void ExpectExactClips(const QString& firstName, const QString& secondName, const char* videoCodec) {
        const QString names[] = {firstName, secondName};
        for (size_t i = 0; i < std::size(kClips); ++i) {
            const QString file = Out(names[i]);
            SCOPED_TRACE(file.toStdString());
            ASSERT_TRUE(QFile::exists(file));
            const double length = (kClips[i].End - kClips[i].Start) / 1e6;
            EXPECT_NEAR(VideoFrames(file), length * kFps, 1);
            EXPECT_NEAR(Duration(file), length, 0.1);
            EXPECT_EQ(FirstPictureLevel(file), LevelOf(kClips[i].Start));
            EXPECT_EQ(Codec(file, "v"), videoCodec);
        }
    }

    QTemporaryDir home;
    QTemporaryDir outputs;
    QString source;
    QString format; // empty: fast cut
    std::unique_ptr<TFrmSelva> window;
    std::vector<TShownMessage> shown;
};

TEST_F(CutEndToEnd, FastCutThenRecodeToMp4AndAvi) {
    OpenSource();
    MarkClips();

    CutAndWait();
    for (size_t i = 0; i < std::size(kClips); ++i) {
        const QString file = Out(QString("trip_clip00%1.mp4").arg(i + 1));
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QFile::exists(file));
        // A stream copy begins with the key frame at or before the mark.
        const double length = (kClips[i].End - kClips[i].Start) / 1e6;
        const double lead = (kClips[i].Start - kClips[i].KeyBefore) / 1e6;
        EXPECT_GE(VideoFrames(file), std::lround(length * kFps) - 1);
        EXPECT_LE(VideoFrames(file), std::lround((length + lead) * kFps) + 1);
        EXPECT_GE(Duration(file), length - 0.1);
        EXPECT_LE(Duration(file), length + lead + 0.1);
        // Shown from the mark when the container can say so, else from the key frame.
        const int first = FirstPictureLevel(file);
        EXPECT_TRUE(first == LevelOf(kClips[i].Start) || first == LevelOf(kClips[i].KeyBefore)) << first;
        EXPECT_EQ(Codec(file, "v"), "h264");
    }

    format = "MP4 - MP4 Video";
    CutAndWait();
    ExpectExactClips("trip_clip003.mp4", "trip_clip004.mp4", "h264");

    format = "AVI - AVI Movie";
    CutAndWait();
    ExpectExactClips("trip_clip001.avi", "trip_clip002.avi", "mpeg4");
    EXPECT_TRUE(shown.empty());
}

TEST_F(CutEndToEnd, CancelMidJobThenCutAgain) {
    OpenSource();
    MarkClips();
    format = "MP4 - MP4 Video";
    window->BtnCutClick();
    ASSERT_FALSE(window->PanelProcess->isHidden());

    window->BtnTaskCancel->click(); // answered Yes
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "Are you sure you want to cancel?");
    EXPECT_TRUE(window->PanelProcess->isHidden());
    EXPECT_TRUE(window->BtnCut->isEnabled());
    shown.clear();

    // Cut again at once: the new job starts afresh, under names the stopped job left free.
    CutAndWait();
    QStringList names;
    for (int n = 1; n <= 4; ++n) {
        const QString name = QString("trip_clip%1.mp4").arg(n, 3, 10, QChar('0'));
        if (QFile::exists(Out(name)))
            names << name;
    }
    ASSERT_GE(names.size(), 2);
    ExpectExactClips(names[names.size() - 2], names.last(), "h264");
    // What the stopped job leaves plays; a clip it never wrote a picture into is not left empty.
    for (const QString& name : names.mid(0, names.size() - 2)) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_GT(VideoFrames(Out(name)), 0);
    }
}

// A download that stopped at 60 %: its index (first in the file) still promises 6 s.
TEST_F(CutEndToEnd, CutOffSourceFailsAndKeepsWhatItWrote) {
    const std::string whole =
        MediaFixture("cut_e2e_indexfirst.mp4",
                     "-f lavfi -i \"nullsrc=s=160x90:r=25:d=6,geq=lum='16+3*mod(N\\,70)':cb=128:cr=128\" "
                     "-f lavfi -i \"sine=frequency=440:sample_rate=44100:duration=6\" "
                     "-c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -movflags +faststart");
    QFile in(QString::fromStdString(whole));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QString cutOff = home.path() + "/stopped.mp4";
    QFile out(cutOff);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() * 6 / 10));
    out.close();

    OpenFile(cutOff);
    EXPECT_EQ(window->MediaLength, 6000 * kMs);
    window->SetTagTime(1, true, 5800 * kMs);
    window->SetTagTime(0, true, 1000 * kMs);
    window->BtnCutClick();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->BtnTaskCancel->Tag() == 1; }, 120000));
    EXPECT_EQ(window->LabelOutPut->text(), "Task has been completed (1 Error)");
    const QString clip = Out("stopped_clip001.mp4");
    ASSERT_TRUE(QFile::exists(clip));
    EXPECT_GT(VideoFrames(clip), 10);
    EXPECT_LT(Duration(clip), 4.0);
}

// A codec library that aborts in the middle of the first clip takes only that clip: the window
// counts one error, the second clip is written whole, and the program goes on.
TEST_F(CutEndToEnd, AnEncodingProcessThatAbortsCostsOnlyItsClip) {
    struct TFault { // the worker's test switch, for the workers this test starts
        TFault() { setenv("ORVIA_WORKER_TEST_FAULT", "abort:0", 1); }
        ~TFault() { unsetenv("ORVIA_WORKER_TEST_FAULT"); }
    } fault;
    OpenSource();
    MarkClips();
    format = "MP4 - MP4 Video";
    window->BtnCutClick();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->BtnTaskCancel->Tag() == 1; }, 120000));
    EXPECT_EQ(window->LabelOutPut->text(), "Task has been completed (1 Error)");
    const QString second = Out("trip_clip002.mp4");
    ASSERT_TRUE(QFile::exists(second));
    EXPECT_NEAR(VideoFrames(second), (kClips[1].End - kClips[1].Start) / 1e6 * kFps, 1);
    EXPECT_EQ(FirstPictureLevel(second), LevelOf(kClips[1].Start));
    window->BtnTaskCancel->click();
    EXPECT_TRUE(window->PanelProcess->isHidden());
    EXPECT_TRUE(window->BtnCut->isEnabled());
}

// Byte offsets of the video packets of `file` in file order, and which of them are key pictures.
std::vector<std::pair<int64_t, bool>> VideoPackets(const QString& file) {
    std::vector<std::pair<int64_t, bool>> packets;
    std::istringstream lines(CommandOutput(
        "ffprobe -v error -select_streams v:0 -show_entries packet=pos,flags -of csv=p=0 " + Quoted(file)));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t comma = line.find(',');
        if (comma == std::string::npos || line.compare(0, comma, "N/A") == 0)
            continue;
        packets.emplace_back(std::stoll(line.substr(0, comma)), line.find('K', comma) != std::string::npos);
    }
    return packets;
}

TEST_F(CutEndToEnd, RawStreamWithoutDurationIsCutByItsMarkedBytes) {
    const std::string fixture =
        MediaFixture("cut_e2e_raw.h264",
                     "-f lavfi -i \"nullsrc=s=320x240:r=25:d=6,geq=lum='16+3*mod(N\\,70)':cb=128:cr=128\" "
                     "-c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p");
    const QString raw = home.path() + "/raw.h264";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(fixture), raw));
    OpenFile(raw);
    ASSERT_TRUE(window->ByteMode);
    ASSERT_EQ(window->MediaLength, QFileInfo(raw).size());

    const int64_t start = window->MediaLength / 3;
    const int64_t end = window->MediaLength * 2 / 3;
    window->SetTagTime(1, true, end);
    window->SetTagTime(0, true, start);
    ASSERT_EQ(window->Items[0].StartPos, start);
    EXPECT_TRUE(window->LabelItems->text().endsWith(CountToText(end - start)));

    window->BtnCutClick();
    ASSERT_TRUE(shown.empty()) << shown[0].Text.toStdString();
    WaitAndCloseTheJob();

    // Pictures in file order (no B-frames): from the first key picture at or after the start
    // byte up to the last one that begins before the end byte.
    const auto packets = VideoPackets(raw);
    size_t first = 0;
    while (first < packets.size() && !(packets[first].second && packets[first].first >= start))
        ++first;
    size_t last = first;
    while (last < packets.size() && packets[last].first < end)
        ++last;
    ASSERT_LT(first, last);
    const QString file = Out("raw_clip001.h264");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(VideoFrames(file), int(last - first));
    EXPECT_EQ(FirstPictureLevel(file), int(first % kLevels));
}

} // namespace

namespace {

// A film of 6 s: English and French sound, English subtitles, a chapter per 3 s.
QString FilmWithLanguages(const QString& folder) {
    const std::string parts = folder.toStdString();
    std::ofstream(parts + "/meta.txt") << ";FFMETADATA1\ntitle=Holiday\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\n"
                                          "END=3000\ntitle=Beach\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=3000\n"
                                          "END=6000\ntitle=Night\n";
    std::ofstream(parts + "/subs.srt") << "1\n00:00:01,000 --> 00:00:04,000\nHello\n";
    const std::string film =
        MediaFixture("cut_e2e_film.mkv",
                     "-f lavfi -i \"nullsrc=s=160x90:r=25:d=6,geq=lum='16+3*mod(N\\,70)':cb=128:cr=128\" "
                     "-f lavfi -i sine=d=6 -f lavfi -i sine=f=660:d=6 -i '" +
                         parts + "/subs.srt' -i '" + parts +
                         "/meta.txt' -map 0 -map 1 -map 2 -map 3 -map_metadata 4 -map_chapters 4 -c:v "
                         "libx264 -preset ultrafast "
                         "-g 25 -pix_fmt yuv420p -c:a aac -c:s srt -metadata:s:a:0 language=eng "
                         "-metadata:s:a:1 language=fra "
                         "-metadata:s:s:0 language=eng");
    return QString::fromStdString(film);
}

std::string StreamList(const QString& file) {
    return CommandOutput(
        "ffprobe -v error -show_entries stream=codec_type:stream_tags=language -of csv=p=0 " + Quoted(file));
}

TEST_F(CutEndToEnd, EverySoundTrackIsKeptAndWhatAviCannotHoldIsNamedInTheTooltip) {
    source = home.path() + "/film.mkv";
    ASSERT_TRUE(QFile::copy(FilmWithLanguages(home.path()), source));
    OpenFile(source);
    MarkClips();

    CutAndWait(); // fast cut into Matroska: everything stays
    for (const char* name : {"film_clip001.mkv", "film_clip002.mkv"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(StreamList(Out(name)), "video\naudio,eng\naudio,fra\nsubtitle,eng\n");
    }
    EXPECT_EQ(window->LabelOutPut->toolTip(), "");

    format = "AVI - AVI Movie";
    window->BtnCutClick();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->BtnTaskCancel->Tag() == 1; }, 120000));
    EXPECT_EQ(window->LabelOutPut->text(), "Task has been completed"); // no error for what was left out
    const QString leftOut =
        "Left out, as the container avi cannot hold them: subtitles (subrip, eng); chapters";
    EXPECT_EQ(window->LabelOutPut->toolTip(),
              "film_clip001.avi: " + leftOut + "\nfilm_clip002.avi: " + leftOut);
    window->BtnTaskCancel->click();
    EXPECT_EQ(StreamList(Out("film_clip001.avi")), "video\naudio\naudio\n");
    EXPECT_TRUE(shown.empty());
}

} // namespace
