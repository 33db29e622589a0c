// Building a cut job in the cut window: what the Cut button asks, which tasks it leaves in the
// transcoder (option texts, numbered output names) and how it reports clips that cannot be cut.
#include "CutJobDriver.h"

#include "cut/CutOptions.h"
#include "cut/UnitSelvaQuery.h"
#include "widgets/BitmapButton.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"

#include <QFileInfo>

namespace {

// Positions are in microseconds, so 10500000 is the 10.5 that the option texts show.
constexpr int64_t kSecond = 1000000;

TEST_F(CutJobTest, CutWithoutAVideoOnlyAsksForOne) {
    window->BtnCutClick();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "Please open a video file.");
    EXPECT_EQ(shown[0].Caption, "Information");
    EXPECT_EQ(shown[0].Icon, TMsgIcon::Information);
    EXPECT_TRUE(queries.empty());
    EXPECT_TRUE(window->PanelProcess->isHidden());
}

TEST_F(CutJobTest, FastCutOfTheExampleClip) {
    OpenSource("/videos/trip.mp4");
    // Opening a source already gives the list one clip, so index 0 can be marked without AddClip.
    MarkClip(0, 10500000, 25000000);
    window->BtnCutClick();

    ASSERT_EQ(Encoder().Tasks.size(), 1u);
    const fake::TFakeTask& task = Encoder().Tasks[0];
    EXPECT_EQ(task.InputFile, "/videos/trip.mp4");
    // The start goes before the input as a seek, and the output gets a length, not an end
    // position: 25 - 10.5 = 14.5 seconds.
    EXPECT_EQ(task.Input.Options, " -ss 10.5");
    EXPECT_EQ(task.Output.Options, " -c copy -t 14.5");
    EXPECT_EQ(QString::fromStdString(task.OutputFile), outFolder + "trip_clip001.mp4");
    EXPECT_EQ(window->OutputFolder, outFolder);
    EXPECT_EQ(Encoder().Starts, 1);
    EXPECT_TRUE(shown.empty());
}

TEST_F(CutJobTest, ExactFastCutAsksForAnExactStartAndIsRemembered) {
    OpenSource("/videos/trip.mp4");
    MarkClip(0, 10500000, 25000000);
    query.ExactStart = true;
    window->BtnCutClick();
    ASSERT_EQ(Encoder().Tasks.size(), 1u);
    EXPECT_EQ(Encoder().Tasks[0].Input.Options, " -ss 10.5");
    EXPECT_EQ(Encoder().Tasks[0].Output.Options, " -c copy -t 14.5 -exact_start 1");

    // Closing writes it to Options.ini: the next cut window's dialog starts with the box on.
    Encoder().FireTaskEnd(0, false);
    Encoder().FireEndOfAll();
    window->BtnTaskCancel->click(); // Ok
    window->close();
    // Replaces the window but leaves the program folder alone, so the saved options survive. It
    // also clears queries, which makes entry 0 below the new window's dialog.
    ResetWindow();
    OpenSource("/videos/trip.mp4");
    MarkClip(0, 10500000, 25000000);
    window->BtnCutClick();
    ASSERT_EQ(queries.size(), 1u);
    // The driver records the box before it applies query.ExactStart, so a true here can only come
    // from the remembered setting.
    EXPECT_TRUE(queries[0].ExactStartChecked);
}

// One naming case. Existing files are put in the output folder before the cut, Clips counts the
// one that opening the source brings, and Expected lists the names in task order.
struct TNameCase {
    const char* Name;
    const char* Source;
    QStringList Existing;
    int Clips;
    const char* Addition;
    QStringList Expected;
};

TEST_F(CutJobTest, OutputNamesTakeTheNextFreeNumber) {
    // In the second case 002 is taken on disk, so three clips get 001, 003 and 004: a gap is
    // filled first, then counting goes on past the taken number. In the last case trip_clip001.mkv
    // does not use up 001, because the addition is part of the name being compared.
    const TNameCase cases[] = {
        {"earlier outputs are skipped",
         "/videos/trip.mp4",
         {"trip_clip001.mp4", "trip_clip002.mp4"},
         1,
         "_clip",
         {"trip_clip003.mp4"}},
        {"clips of one job count on",
         "/videos/trip.mp4",
         {"trip_clip002.mp4"},
         3,
         "_clip",
         {"trip_clip001.mp4", "trip_clip003.mp4", "trip_clip004.mp4"}},
        {"only the last extension goes", "/videos/a.b.mp4", {}, 1, "_clip", {"a.b_clip001.mp4"}},
        {"no extension stays none", "/videos/trip", {}, 2, "_clip", {"trip_clip001", "trip_clip002"}},
        {"the name addition setting",
         "/videos/trip.mkv",
         {"trip_clip001.mkv"},
         1,
         "_part",
         {"trip_part001.mkv"}},
    };
    for (const TNameCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Empties the output folder, since files left from the case before would take numbers. The
        // name addition has to be set after this, on the new window.
        ResetWindow();
        for (const QString& name : c.Existing)
            PutFile(name);
        window->FileNameAddition = c.Addition;
        OpenSource(c.Source);
        // Starts at 1 because the source brought the first clip. With Clips = 3 this adds 1 to 2 s
        // and 2 to 3 s.
        for (int i = 1; i < c.Clips; ++i)
            AddClip(i * kSecond, (i + 1) * kSecond);
        window->BtnCutClick();

        ASSERT_EQ(Encoder().Tasks.size(), size_t(c.Expected.size()));
        for (int i = 0; i < c.Expected.size(); ++i)
            EXPECT_EQ(QString::fromStdString(Encoder().Tasks[i].OutputFile), outFolder + c.Expected[i]);
        // PutFile wrote "keep" by default, and ReadFile gives "<missing>" for a file it cannot
        // open, so a deleted file fails here as well as an overwritten one.
        for (const QString& name : c.Existing)
            EXPECT_EQ(ReadFile(name), "keep") << name.toStdString(); // never overwritten
    }
}

TEST_F(CutJobTest, RecodeSeeksToTheKeyFrameAndSkipsToTheMark) {
    // The last key frame not after the 10.5 s start is the one at 8 s. The input seeks there, and
    // the remaining 2.5 s are dropped on the output side.
    engine.Media.KeyFrames = {0, 4 * kSecond, 8 * kSecond, 12 * kSecond};
    query.Recode = true;
    // Runs inside the dialog handler, after the recode choice is set and before OK is pressed, so
    // the edits are part of what OK takes over.
    query.EditProfile = [](TEncodeProfile& profile) {
        profile.VideoBitRate = "1200";
        profile.FrameRate = "25";
        profile.AudioBitRate = "128";
        profile.SampleRate = "44100";
        profile.Channels = "2";
    };
    OpenSource("/videos/trip.mp4");
    MarkClip(0, 10500000, 25000000);
    window->BtnCutClick();

    ASSERT_EQ(Encoder().Tasks.size(), 1u);
    const fake::TFakeTask& task = Encoder().Tasks[0];
    // The thread option depends on the machine running the test and is left out with a single
    // processor, so the expected text is built the same way.
    const int processors = cut::ProcessorCount();
    const QString threads = processors > 1 ? QString(" -threads %1").arg(processors) : QString();
    EXPECT_EQ(task.Input.Options, " -ss 8");
    // The bit rates are typed as plain numbers and come out with a "k", while frame rate, sample
    // rate and channels pass through unchanged. The length stays 14.5, as it counts from the mark
    // and not from the key frame.
    EXPECT_EQ(QString::fromStdString(task.Output.Options),
              " -c:v libx264 -b:v 1200k -r 25 -ar 44100 -b:a 128k -c:a libmp3lame -ac 2" + threads +
                  " -pix_fmt yuv420p -ss 2.5 -t 14.5");
    EXPECT_EQ(QString::fromStdString(task.OutputFile), outFolder + "trip_clip001.mp4");
    EXPECT_EQ(window->Items[0].KeyPos, 8 * kSecond);
}

TEST_F(CutJobTest, KeyFrameLookupFallsBackAndNeverFails) {
    // FailingFlags holds the seek flags the engine refuses, with FFmpeg's values: 0 for a plain
    // seek, 1 for backward, 4 for any frame.
    struct TCase {
        const char* Name;
        std::vector<int64_t> Keys;
        std::set<int> FailingFlags;
        int64_t Start;
        const char* Input;
        const char* OutputSkip; // the output's "-ss", empty for none
    };
    // An any-frame seek lands on the start itself, so the input gets 10.5 and the skip is written
    // as 0. If no seek works, the input still gets 10.5 but no skip is expected.
    const TCase cases[] = {
        {"key frame before the start", {0, 8 * kSecond}, {}, 10500000, " -ss 8", " -ss 2.5"},
        {"forward seek fails, backward works", {0, 8 * kSecond}, {0}, 10500000, " -ss 8", " -ss 2.5"},
        {"only an any-frame seek works", {0, 8 * kSecond}, {0, 1}, 10500000, " -ss 10.5", " -ss 0"},
        {"key frames only after the start", {12 * kSecond}, {}, 10500000, " -ss 10.5", " -ss 0"},
        {"no seek works", {0}, {0, 1, 4}, 10500000, " -ss 10.5", ""},
        {"clip at the very start", {0, 8 * kSecond}, {}, 0, " -ss 0", ""},
        {"key frame exactly at the start", {0, 5 * kSecond}, {}, 5 * kSecond, " -ss 5", " -ss 0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetWindow();
        // ResetWindow keeps the engine's settings, so each case sets both the key frames and the
        // failing flags again.
        engine.Media.KeyFrames = c.Keys;
        engine.FailingSeekFlags = c.FailingFlags;
        query.Recode = true;
        OpenSource("/videos/trip.mp4");
        // Each clip is two seconds long, which gives the same " -t 2" ending in all cases.
        MarkClip(0, c.Start, c.Start + 2 * kSecond);
        window->BtnCutClick();
        ASSERT_EQ(Encoder().Tasks.size(), 1u);
        EXPECT_EQ(Encoder().Tasks[0].Input.Options, c.Input);
        EXPECT_TRUE(QString::fromStdString(Encoder().Tasks[0].Output.Options)
                        .endsWith(QString(c.OutputSkip) + " -t 2"))
            << Encoder().Tasks[0].Output.Options;
        // Failed seeks are absorbed by the fallback and never reach the user as a message.
        EXPECT_TRUE(shown.empty());
    }
}

// Pictures that never decode from 8 s on: the reader gives up there with its reason. That clip
// gets the error line, the clip before the damage still gets its task tried, and nothing runs.
TEST_F(CutJobTest, ClipWhosePicturesCannotBeDecodedGetsTheReadersReason) {
    engine.Media.KeyFrames = {0, 4 * kSecond, 8 * kSecond};
    engine.Media.DamagedFrom = 8 * kSecond;
    query.Recode = true;
    OpenSource("/videos/trip.mp4");
    // This clip needs the key frame at 8 s, where the damage begins. The next one starts at 5 s
    // and uses the key frame at 4 s, ahead of the damage.
    MarkClip(0, 10 * kSecond, 12 * kSecond);
    AddClip(5 * kSecond, 6 * kSecond);
    int outputs = 0;
    // An empty string lets the output through, so this hook only counts the attempts.
    engine.RefuseOutput = [&](const std::string&, const ff::TOutputOptions&) {
        ++outputs;
        return std::string();
    };
    window->BtnCutClick();

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "Error: No picture could be decoded from \"/videos/trip.mp4\" in 2000 packets: "
                             "the video is damaged.");
    EXPECT_EQ(outputs, 1) << "the undamaged clip was still built";
    EXPECT_EQ(window->Items[1].KeyPos, 4 * kSecond);
    // The good clip's task does not stay behind either: one failing clip empties the whole job.
    EXPECT_TRUE(Encoder().Tasks.empty());
    EXPECT_EQ(Encoder().Starts, 0);
    EXPECT_EQ(window->Items.size(), 2);
}

TEST_F(CutJobTest, FirstOfThreeClipsWithoutOutputStopsTheWholeJob) {
    int outputs = 0;
    // Refuses the first output only. The count goes up on each call, which also shows how many
    // clips were tried.
    engine.RefuseOutput = [&](const std::string&, const ff::TOutputOptions&) {
        return ++outputs == 1 ? std::string("The encoder libfoo is not available") : std::string();
    };
    OpenSource("/videos/trip.mp4");
    AddClip(2 * kSecond, 3 * kSecond);
    AddClip(4 * kSecond, 5 * kSecond);
    window->BtnCutClick();

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "Error: The encoder libfoo is not available");
    EXPECT_EQ(shown[0].Caption, "Error");
    EXPECT_EQ(shown[0].Icon, TMsgIcon::Error);
    EXPECT_EQ(outputs, 3); // the other clips were still tried
    EXPECT_TRUE(Encoder().Tasks.empty());
    EXPECT_EQ(Encoder().Starts, 0);
    EXPECT_TRUE(window->PanelProcess->isHidden());
    EXPECT_EQ(window->Items.size(), 3); // the list is kept for another try
}

TEST_F(CutJobTest, EveryFailingClipGetsItsOwnLine) {
    // The option text begins with its own space, so "at" needs none after it.
    engine.RefuseInput = [](const std::string& file, const ff::TInputOptions& options) {
        return "Cannot open " + file + " at" + options.Options;
    };
    OpenSource("/videos/trip.mp4");
    MarkClip(0, 0, kSecond);
    AddClip(2 * kSecond, 3 * kSecond);
    window->BtnCutClick();

    // Both failures arrive in a single box, one line per clip in list order.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "Error: Cannot open /videos/trip.mp4 at -ss 0\n"
                             "Error: Cannot open /videos/trip.mp4 at -ss 2");
    EXPECT_TRUE(Encoder().Tasks.empty());
    EXPECT_EQ(Encoder().Starts, 0);
}

TEST_F(CutJobTest, CancelledOptionsDialogRunsNothing) {
    // Taken before the dialog, because an accepted cut changes OutputFolder to the folder chosen
    // there.
    const QString folderBefore = window->OutputFolder;
    query.Ok = false;
    OpenSource("/videos/trip.mp4");
    window->BtnCutClick();
    EXPECT_EQ(queries.size(), 1u);
    EXPECT_EQ(window->OutputFolder, folderBefore);
    // Asks the component directly, as Encoder() would first make it live.
    EXPECT_EQ(window->FFEncoderDo.TasksCount(), 0);
    EXPECT_TRUE(window->PanelProcess->isHidden());
}

TEST_F(CutJobTest, OptionsDialogGetsTheSourceFactsAndIsKept) {
    engine.Media.FormatName = "avi";
    engine.Media.Width = 640;
    engine.Media.Height = 480;
    // 30000/1001 is about 29.97 frames per second, which the dialog receives as the whole number
    // 30.
    engine.Media.FrameRateNum = 30000;
    engine.Media.FrameRateDen = 1001;
    query.Ok = false;
    query.Recode = true;
    OpenSource("/videos/trip.avi");
    window->BtnCutClick();
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].FormatName, "avi");
    EXPECT_EQ(queries[0].Width, 640);
    EXPECT_EQ(queries[0].Height, 480);
    EXPECT_EQ(queries[0].FrameRate, 30);
    // The choices of the last OK stay for the next Cut of the same source.
    query.Ok = true;
    window->BtnCutClick();
    // query.Recode was true from the start, but the driver applies it only when Ok is set. The
    // cancelled first dialog therefore left the choice untouched, and the second still comes up
    // without it.
    EXPECT_FALSE(queries[1].RecodeChecked);
    // The job started by that OK is ended and dismissed before Cut is clicked again.
    Encoder().FireEndOfAll();
    window->BtnTaskCancel->click(); // Ok
    window->BtnCutClick();
    ASSERT_EQ(queries.size(), 3u);
    EXPECT_TRUE(queries[2].RecodeChecked);
}

} // namespace
