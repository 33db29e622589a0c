// A cut keeps what its source held: every stream the container can hold, in the source's order,
// with its language and marks; the chapters of the clip, cut to it; the file's tags. What the
// container cannot hold is named in the task's end text, and the task still completes.
#include "BitmapSubtitles.h"
#include "MediaFixtures.h"
#include "TranscoderMedia.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace transcoder_test;

namespace {

// Runs the transcoder on generated sample media and compares what ffprobe reads back from the
// output with a table of expected text. Builders such as Film make a source and return it as a
// string for the job; a table row holds the builder itself, so the media is asked for when the
// row's test runs, not while the table is set up. KeepAll runs one job per row, then Streams,
// Chapters and FormatTag reduce the output to short strings that are compared exactly. WriteFile
// makes Film's small inputs, which must be on disk before the ffmpeg command that names them.
void WriteFile(const std::string& path, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before the function returns. Binary mode keeps the line ends as given.
    std::ofstream(path, std::ios::binary) << text;
}

// A film: 3 s of H.264, sound in English (default), French and German, forced English SRT
// subtitles, a font attached, chapters Beach 0-1 s, Dinner 1-2 s, Night 2-3 s, tagged "Holiday".
std::string Film() {
    const std::string parts = TempFolder("film_parts");
    // TIMEBASE=1/1000 makes START and END milliseconds. The chapters touch without gaps, so a cut
    // starting at 1 s falls exactly between Beach and Dinner.
    WriteFile(parts + "/meta.txt", ";FFMETADATA1\ntitle=Holiday\nartist=Ann\ncomment=By the sea\n"
                                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=Beach\n"
                                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Dinner\n"
                                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=3000\ntitle=Night\n");
    // The film rows cut from 1 s to 2.5 s, and both edges fall inside a cue: the first began at
    // 0.5 s, the second lasts until 2.8 s.
    WriteFile(parts + "/subs.srt", "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n"
                                   "2\n00:00:01,800 --> 00:00:02,800\nGood night\n");
    // The content need not be a real font: an attachment is carried as plain bytes, and the
    // mimetype set in the command below is what makes it read back as ttf.
    WriteFile(parts + "/font.ttf", std::string(2000, 'F'));
    // Inputs count from 0: picture, three tones, subtitles, then meta.txt as 5, which gives tags
    // and chapters but is not mapped as a stream. The -map order is the stream order the rows
    // expect. With -g 25 at 25 pictures a second there is a key frame at 1 s, where the film cuts
    // start, so a stream copy can begin right there. Setting the subtitle's disposition to forced
    // alone leaves it without the default mark, as the MKV rows show.
    return MediaFixture(
        "film_three_languages.mkv",
        "-f lavfi -i testsrc2=s=160x120:r=25:d=3 -f lavfi -i sine=f=440:d=3 -f lavfi -i sine=f=550:d=3 "
        "-f lavfi -i sine=f=660:d=3 -i '" +
            parts + "/subs.srt' -i '" + parts + "/meta.txt' -attach '" + parts +
            "/font.ttf' -map 0 -map 1 -map 2 -map 3 -map 4 -map_metadata 5 -map_chapters 5 "
            "-c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -c:s srt "
            "-metadata:s:v:0 title='Main cam' -metadata:s:a:0 language=eng -metadata:s:a:1 language=fra "
            "-metadata:s:a:2 language=deu -metadata:s:s:0 language=eng -disposition:a:0 default "
            "-disposition:a:1 0 -disposition:a:2 0 -disposition:s:0 forced "
            "-metadata:s:t:0 mimetype=application/x-truetype-font");
}

// A phone's video: its recording date and place.
std::string Phone() {
    // Both values are tags of the file, not of a stream, so FormatTag can read them back. The rows
    // compare them character by character: the place in MP4 and MOV, the date in MKV.
    return MediaFixture("phone_place.mp4", "-f lavfi -i testsrc2=s=160x120:r=25:d=2 -f lavfi -i sine=d=2 "
                                           "-c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac "
                                           "-metadata location=+48.8577+002.2950/ "
                                           "-metadata creation_time=2026-05-01T10:00:00.000000Z");
}

// A song with its cover picture.
std::string Song() {
    // At the 25 pictures a second testsrc2 makes by default, 0.04 s is a single picture. The
    // attached_pic mark is what makes it a cover instead of a video track.
    return MediaFixture("song_cover.mp3",
                        "-f lavfi -i sine=d=2 -f lavfi -i testsrc2=s=64x64:d=0.04 -map 0 -map 1 "
                        "-c:a libmp3lame -c:v mjpeg -disposition:v attached_pic -metadata title=Song");
}

// A song in Matroska with its cover picture attached as a file of its own.
std::string SongInMatroska() {
    // The picture must exist before the next command attaches it. The source has no duration, so
    // -frames:v 1 is what ends it. The file name matters too: the AVI row expects cover_64.jpg in
    // its end text.
    const std::string cover = MediaFixture("cover_64.jpg", "-f lavfi -i testsrc2=s=64x64 -frames:v 1");
    // Matroska stores the cover as an attachment; the image/jpeg type lets the demuxer present it
    // as an mjpeg picture, which is how the rows expect to see it in MKV and MP4.
    return MediaFixture("song_cover.mka", "-f lavfi -i sine=d=2 -attach '" + cover +
                                              "' -metadata:s:t mimetype=image/jpeg -c:a libmp3lame "
                                              "-metadata title=Song");
}

// A DVD-like program stream with two AC-3 sound tracks and DVD subtitles.
std::string TwoSoundDvd() {
    // The subtitles are copied as the pictures they are, while the rest is encoded. With -g 12 at
    // 25 pictures a second, key pictures are at most 0.48 s apart, so a copy from 0.5 s has one
    // close by.
    return MediaFixture("two_ac3_dvdsub.mpg",
                        "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=f=440:d=2 "
                        "-f lavfi -i sine=f=660:d=2 -i '" +
                            DvdSubtitleTrack(2) +
                            "' -map 0 -map 1 -map 2 -map 3 -c:v mpeg2video -q:v 3 "
                            "-g 12 -c:a ac3 -b:a 96k -c:s copy");
}

// A broadcast recording: H.264, MP2 sound and DVB subtitles in a transport stream.
std::string Broadcast() {
    // The same kind of subtitle input as the DVD's is re-encoded to dvbsub here, so the rows get a
    // second picture format, one that MP4 and MPEG leave out where MKV keeps it.
    return MediaFixture("broadcast_dvbsub.ts",
                        "-f lavfi -i testsrc2=s=320x240:r=25:d=2 -f lavfi -i sine=d=2 -i '" +
                            DvdSubtitleTrack(2) +
                            "' -map 0 -map 1 -map 2 -c:v libx264 -preset ultrafast "
                            "-g 25 -pix_fmt yuv420p -c:a mp2 -c:s dvbsub");
}

// One line per stream, "type codec [language] [default] [forced]", joined by " | "; the
// chapter track MP4 writes for its chapters is no stream of the user's.
std::string Streams(const std::string& file) {
    // The compact writer puts a stream on one line of key=value parts split by bars, with "tag:"
    // and "disposition:" before the nested keys. Error output is dropped, so a file that cannot be
    // probed gives an empty result, which matches no row.
    const std::string probe =
        CommandOutput("ffprobe -v error -show_entries stream=codec_type,codec_name:stream_tags="
                      "language:stream_disposition=default,forced -of compact '" +
                      file + "' 2>/dev/null");
    std::string all;
    bool inProgram = false; // a transport stream's program lists its streams once more
    for (const std::string& line : Lines(probe)) {
        // A line starting with "program|" turns skipping on and only a blank line turns it off
        // again. Without this, the streams of a transport stream would be listed twice.
        if (line.rfind("program|", 0) == 0 || line.empty())
            inProgram = !line.empty();
        if (inProgram || line.empty())
            continue;
        // Looking up a key that ffprobe did not print gives an empty string, so a missing language
        // or mark needs no check of its own.
        std::map<std::string, std::string> field;
        std::stringstream parts(line);
        // The leading word "stream" has no equals sign and is passed over. Splitting at the first
        // one turns "tag:language=eng" into the key "tag:language" with the value "eng".
        for (std::string part; std::getline(parts, part, '|');)
            if (const size_t equals = part.find('='); equals != std::string::npos)
                field[part.substr(0, equals)] = part.substr(equals + 1);
        // This drops every data stream, not just the chapter track, so a row cannot test whether
        // one was kept.
        if (field["codec_type"] == "data")
            continue;
        std::string one = field["codec_type"] + " " + field["codec_name"];
        // "und" is the code for an undetermined language. Treating it as no language lets
        // containers that write it and those that write nothing share one expected form.
        if (!field["tag:language"].empty() && field["tag:language"] != "und")
            one += " " + field["tag:language"];
        // Marks are printed for sound and subtitles only, so a default mark on a video track never
        // shows up in a comparison. Default comes before forced, as in "subtitle mov_text eng
        // default forced".
        if (field["codec_type"] == "audio" || field["codec_type"] == "subtitle") {
            one += field["disposition:default"] == "1" ? " default" : "";
            one += field["disposition:forced"] == "1" ? " forced" : "";
        }
        all += (all.empty() ? "" : " | ") + one;
    }
    return all;
}

// "title start-end" in seconds, joined by ", ".
std::string Chapters(const std::string& file) {
    // With p=0 the section name is left off, giving lines like "0.000000,1.000000,Dinner".
    const std::string probe =
        CommandOutput("ffprobe -v error -show_entries chapter=start_time,end_time:chapter_tags="
                      "title -of csv=p=0 '" +
                      file + "' 2>/dev/null");
    std::string all;
    for (const std::string& line : Lines(probe)) {
        double start = 0, end = 0;
        char title[64] = {};
        // All three values must be read, so a blank line or a chapter without a title is skipped.
        // The limit of 63 leaves room for the closing zero in title, and the set reads on through
        // spaces and commas to the line's end.
        if (std::sscanf(line.c_str(), "%lf,%lf,%63[^\n]", &start, &end, title) != 3)
            continue;
        char one[128];
        // One decimal hides the small rounding of container time bases: an end of 1.499 s still
        // prints as 1.5.
        std::snprintf(one, sizeof one, "%s %.1f-%.1f", title, start, end);
        all += (all.empty() ? "" : ", ") + std::string(one);
    }
    return all;
}

// The nw and nk options strip the section wrapper and the key, leaving the bare value. A tag that
// is absent gives an empty string, and of a value with several lines only the first is returned.
std::string FormatTag(const std::string& file, const std::string& key) {
    const std::string value = CommandOutput("ffprobe -v error -show_entries format_tags=" + key +
                                            " -of default=nw=1:nk=1 '" + file + "' 2>/dev/null");
    return Lines(value).empty() ? "" : Lines(value).front();
}

// One cut and everything expected of it. Empty text is itself an expectation: no chapters in
// Chapters, no end text in LeftOut. Only an empty TagKey switches its check off.
struct KeepCase {
    const char* Name;
    std::string (*Source)();
    const char* InputOptions;
    const char* OutputOptions;
    // The output's file extension. The end text names the container in its own way, so wmv appears
    // there as asf and mpg as mpeg.
    const char* Into;
    const char* Streams;
    const char* Chapters;
    const char* TagKey; // a file tag the output must keep, with its value
    const char* TagValue;
    // Items follow the source's stream order, joined by "; ", with chapters last. They name the
    // source's codec, not the chosen one: FilmEncodeIntoFlv encodes to MP3 yet lists "sound track
    // (aac, fra)".
    const char* LeftOut; // the end text
};

// Together with the rows' " -ss 1" this takes the film from 1 s to 2.5 s.
constexpr const char* kFilmCopy = " -c copy -t 1.5";
constexpr const char* kAllSound = "audio aac eng default | audio aac fra | audio aac deu";
// Beach ends at 1 s, where the cut starts, so it is gone. Dinner, 1-2 s, moves to 0-1. Night, 2-3
// s, moves to 1-2 and is cut at the clip's end, 1.5.
constexpr const char* kClipChapters = "Dinner 0.0-1.0, Night 1.0-1.5";
constexpr const char* kFilmSubtitles = "subtitles (subrip, eng); attachment (ttf, font.ttf)";

// The expected text records how each container reads back, not just what went in. MP4 and MOV show
// the lone subtitle track as default though the film marks it only forced. MOV and ASF return
// German as ger, and ASF returns French as fre, other codes for the same languages. AVI and MPEG
// show no languages or marks, and FLV takes only the first sound track.
const KeepCase kCases[] = {
    // Stream copy of the film.
    {"FilmCopyIntoMkv", Film, " -ss 1", kFilmCopy, "mkv",
     "video h264 | audio aac eng default | audio aac fra | audio aac deu | subtitle subrip eng forced | "
     "attachment ttf",
     kClipChapters, "title", "Holiday", ""},
    {"FilmCopyIntoMp4", Film, " -ss 1", kFilmCopy, "mp4",
     "video h264 | audio aac eng default | audio aac fra | audio aac deu | subtitle mov_text eng default "
     "forced",
     kClipChapters, "title", "Holiday",
     "Left out, as the container mp4 cannot hold them: attachment (ttf, font.ttf)"},
    {"FilmCopyIntoMov", Film, " -ss 1", kFilmCopy, "mov",
     "video h264 | audio aac eng default | audio aac fra | audio aac ger | subtitle mov_text eng default",
     kClipChapters, "artist", "Ann",
     "Left out, as the container mov cannot hold them: attachment (ttf, font.ttf)"},
    {"FilmCopyIntoAvi", Film, " -ss 1", kFilmCopy, "avi", "video h264 | audio aac | audio aac | audio aac",
     "", "title", "Holiday",
     "Left out, as the container avi cannot hold them: subtitles (subrip, eng); attachment (ttf, font.ttf); "
     "chapters"},
    {"FilmCopyIntoFlv", Film, " -ss 1", kFilmCopy, "flv", "video h264 | audio aac", "", "comment",
     "By the sea",
     "Left out, as the container flv cannot hold them: sound track (aac, fra); sound track (aac, deu); "
     "subtitles (subrip, eng); attachment (ttf, font.ttf); chapters"},
    // ASF keeps a chapter as a point: the last one is read as lasting to the file's end, which
    // for copied H.264 it reads a second late.
    {"FilmCopyIntoWmv", Film, " -ss 1", kFilmCopy, "wmv",
     "video h264 | audio aac eng | audio aac fre | audio aac ger", "Dinner 0.0-1.0, Night 1.0-2.5", "title",
     "Holiday",
     "Left out, as the container asf cannot hold them: subtitles (subrip, eng); attachment (ttf, font.ttf)"},
    // The film re-encoded: every sound track in the chosen codec, text subtitles in the container's own
    // format.
    {"FilmEncodeIntoMkv", Film, " -ss 1", " -c:v libx264 -c:a libmp3lame -t 1.5", "mkv",
     "video h264 | audio mp3 eng default | audio mp3 fra | audio mp3 deu | subtitle subrip eng forced | "
     "attachment ttf",
     kClipChapters, "title", "Holiday", ""},
    {"FilmEncodeIntoMp4", Film, " -ss 1", " -c:v libx264 -c:a libmp3lame -t 1.5", "mp4",
     "video h264 | audio mp3 eng default | audio mp3 fra | audio mp3 deu | subtitle mov_text eng default "
     "forced",
     kClipChapters, "title", "Holiday",
     "Left out, as the container mp4 cannot hold them: attachment (ttf, font.ttf)"},
    {"FilmEncodeIntoMov", Film, " -ss 1", " -c:v libx264 -c:a aac -t 1.5", "mov",
     "video h264 | audio aac eng default | audio aac fra | audio aac ger | subtitle mov_text eng default",
     kClipChapters, "title", "Holiday",
     "Left out, as the container mov cannot hold them: attachment (ttf, font.ttf)"},
    {"FilmEncodeIntoAvi", Film, " -ss 1", " -c:v mpeg4 -c:a libmp3lame -t 1.5", "avi",
     "video mpeg4 | audio mp3 | audio mp3 | audio mp3", "", "title", "Holiday",
     "Left out, as the container avi cannot hold them: subtitles (subrip, eng); attachment (ttf, font.ttf); "
     "chapters"},
    {"FilmEncodeIntoFlv", Film, " -ss 1", " -c:v flv -c:a libmp3lame -t 1.5", "flv", "video flv1 | audio mp3",
     "", "title", "Holiday",
     "Left out, as the container flv cannot hold them: sound track (aac, fra); sound track (aac, deu); "
     "subtitles (subrip, eng); attachment (ttf, font.ttf); chapters"},
    {"FilmEncodeIntoMpeg", Film, " -ss 1", " -c:v mpeg2video -c:a mp2 -t 1.5", "mpg",
     "video mpeg2video | audio mp2 | audio mp2 | audio mp2", "", "", "",
     "Left out, as the container mpeg cannot hold them: subtitles (subrip, eng); attachment (ttf, font.ttf); "
     "chapters"},
    {"FilmEncodeIntoWmv", Film, " -ss 1", " -c:v wmv2 -c:a wmav2 -t 1.5", "wmv",
     "video wmv2 | audio wmav2 eng | audio wmav2 fre | audio wmav2 ger", kClipChapters, "title", "Holiday",
     "Left out, as the container asf cannot hold them: subtitles (subrip, eng); attachment (ttf, font.ttf)"},
    // A phone's video keeps its place and date.
    {"PhoneCopyIntoMp4", Phone, "", " -c copy", "mp4", "video h264 | audio aac default", "", "location",
     "+48.8577+002.2950/", ""},
    {"PhoneCopyIntoMkv", Phone, "", " -c copy", "mkv", "video h264 | audio aac default", "", "creation_time",
     "2026-05-01T10:00:00.000000Z", ""},
    {"PhoneEncodeIntoMov", Phone, "", " -c:v libx264 -c:a aac", "mov", "video h264 | audio aac default", "",
     "location", "+48.8577+002.2950/", ""},
    // Cover art is no video; it goes where the container shows it.
    {"SongIntoMp4", Song, "", " -c copy", "mp4", "audio mp3 default | video mjpeg", "", "title", "Song", ""},
    {"SongIntoMkv", Song, "", " -c copy", "mkv", "audio mp3 | video mjpeg", "", "title", "Song", ""},
    {"SongInMatroskaIntoMkv", SongInMatroska, " -ss 0.5", " -c copy", "mkv", "audio mp3 | video mjpeg", "",
     "title", "Song", ""},
    {"SongInMatroskaIntoMp4", SongInMatroska, "", " -c:a aac", "mp4", "audio aac default | video mjpeg", "",
     "title", "Song", ""},
    {"SongInMatroskaIntoAvi", SongInMatroska, "", " -c:a libmp3lame", "avi", "audio mp3", "", "title", "Song",
     "Left out, as the container avi cannot hold them: cover art (mjpeg, cover_64.jpg)"},
    // Both sound tracks of a program stream; picture subtitles copied where the container takes them.
    {"DvdCopyIntoMpeg", TwoSoundDvd, " -ss 0.5", " -c copy", "mpg",
     "video mpeg2video | audio ac3 | audio ac3 | subtitle dvd_subtitle", "", "", "", ""},
    {"DvdEncodeIntoMp4", TwoSoundDvd, " -ss 0.5", " -c:v libx264 -c:a aac", "mp4",
     "video h264 | audio aac default | audio aac | subtitle dvd_subtitle default", "", "", "", ""},
    {"DvdEncodeIntoMkv", TwoSoundDvd, " -ss 0.5", " -c:v libx264 -c:a libmp3lame", "mkv",
     "video h264 | audio mp3 | audio mp3 | subtitle dvd_subtitle", "", "", "", ""},
    {"DvdEncodeIntoAvi", TwoSoundDvd, " -ss 0.5", " -c:v mpeg4 -c:a libmp3lame", "avi",
     "video mpeg4 | audio mp3 | audio mp3", "", "", "",
     "Left out, as the container avi cannot hold them: subtitles (dvd_subtitle)"},
    {"BroadcastCopyIntoTs", Broadcast, " -ss 0.5", " -c copy", "ts",
     "video h264 | audio mp2 | subtitle dvb_subtitle eng", "", "", "", ""},
    {"BroadcastEncodeIntoMkv", Broadcast, " -ss 0.5", " -c:v libx264 -c:a libmp3lame", "mkv",
     "video h264 | audio mp3 | subtitle dvb_subtitle eng", "", "", "", ""},
    {"BroadcastEncodeIntoMpeg", Broadcast, " -ss 0.5", " -c:v mpeg2video -c:a mp2", "mpg",
     "video mpeg2video | audio mp2", "", "", "",
     "Left out, as the container mpeg cannot hold them: subtitles (dvb_subtitle, eng)"},
    {"BroadcastEncodeIntoMp4", Broadcast, " -ss 0.5", " -c:v libx264 -c:a aac", "mp4",
     "video h264 | audio aac default", "", "", "",
     "Left out, as the container mp4 cannot hold them: subtitles (dvb_subtitle, eng)"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KeepCase. Without it, a failing row would be printed as raw bytes.
void PrintTo(const KeepCase& row, std::ostream* os) {
    *os << row.Name;
}

// The fixture holds no state; each row becomes a separate test, so one container's failure does
// not stop the others.
class KeepAll : public testing::TestWithParam<KeepCase> {};

// The first two checks are ASSERTs because there is nothing worth probing unless the job finished.
// The rest are EXPECTs, so one run reports every difference in a row.
TEST_P(KeepAll, KeepsWhatTheContainerHoldsAndNamesTheRest) {
    const KeepCase& row = GetParam();
    // No row names a format in its options, so the extension is what selects the container.
    const std::string out = TempFolder("keepall") + "/clip." + row.Into;
    const TJobResult job = RunJob(row.Source(), row.InputOptions, out, row.OutputOptions);
    // An empty Error does not mean success: the FailedTask tests see it empty for a task that
    // failed. That is why Completed is checked separately.
    ASSERT_EQ(job.Error, "");
    ASSERT_TRUE(job.Task.Completed) << job.Task.ErrorText;
    EXPECT_FALSE(job.Task.Failed);
    // The match is exact, so an unexpected note fails a row even when its streams are right.
    EXPECT_EQ(job.Task.ErrorText, row.LeftOut);
    EXPECT_EQ(Streams(out), row.Streams);
    EXPECT_EQ(Chapters(out), row.Chapters);
    if (*row.TagKey) {
        EXPECT_EQ(FormatTag(out, row.TagKey), row.TagValue);
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, KeepAll, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<KeepCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs each name to be unique, so a new row's Name must keep to
                             // that. The first row runs as
                             // Cuts/KeepAll.KeepsWhatTheContainerHoldsAndNamesTheRest/FilmCopyIntoMkv.
                             return std::string(info.param.Name);
                         });

} // namespace
