/*
 * Builds the media files for the reader tests and gathers the facts their results are compared
 * with. Fixture functions join the shared input arguments, a case's codecs and the key-frame
 * options into one argument string for MediaFixture; the bad files are cut from one good mp4 or
 * written byte by byte. ProbeFacts and OracleFrame go through Run, which turns a failing command
 * into an exception, so a broken tool stops a test instead of giving it empty reference data.
 */
#include "ReaderMedia.h"

#include "MediaFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace reader_test {
namespace {

const char* kPictures = "-f lavfi -i testsrc2=size=320x240:rate=25:duration=4 "
                        "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=4 ";
// No scene-cut key frames: the only key frames are the ones every 25 pictures.
const char* kGop = " -g 25 -keyint_min 25 -sc_threshold 0 ";

// Reads the command's output to its end before pclose, so a long listing can't block the child on
// a full pipe. Only standard output is returned; a non-zero exit status throws.
std::string Run(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    if (pclose(pipe) != 0)
        throw std::runtime_error("failed: " + command);
    return output;
}

// Keeps spaces and shell characters in a path literal. The path itself must hold no single quote,
// which would end the quoting early.
std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// Writes gcount() bytes rather than `bytes`, so a source shorter than that is copied whole,
// without zero padding.
void CopyHead(const std::string& source, const std::string& target, size_t bytes) {
    std::ifstream in(source, std::ios::binary);
    std::vector<char> head(bytes);
    in.read(head.data(), static_cast<std::streamsize>(bytes));
    std::ofstream(target, std::ios::binary).write(head.data(), in.gcount());
}

// Rounds, since the product may fall just below a whole number: "0.040000" gives 40000. Text that
// is no number makes stod throw, so callers skip "N/A" first.
int64_t Microseconds(const std::string& seconds) {
    return std::llround(std::stod(seconds) * 1e6);
}

} // namespace

const std::vector<TContainerCase>& ContainerCases() {
    static const std::vector<TContainerCase> cases = {
        {"reader.mp4", "-c:v libx264 -pix_fmt yuv420p -c:a aac", "mov,mp4,m4a,3gp,3g2,mj2"},
        {"reader.mov", "-c:v libx264 -pix_fmt yuv420p -c:a aac", "mov,mp4,m4a,3gp,3g2,mj2"},
        {"reader.mkv", "-c:v libx264 -pix_fmt yuv420p -c:a aac", "matroska,webm"},
        {"reader.avi", "-c:v mpeg4 -c:a libmp3lame", "avi"},
        {"reader.flv", "-c:v flv -c:a libmp3lame", "flv"},
        {"reader.mpg", "-c:v mpeg2video -c:a mp2", "mpeg"},
        {"reader.ts", "-c:v libx264 -pix_fmt yuv420p -c:a aac", "mpegts"},
        {"reader.wmv", "-c:v wmv2 -c:a wmav2", "asf"},
    };
    return cases;
}

std::string ContainerFixture(const TContainerCase& c) {
    return MediaFixture(c.FileName, std::string(kPictures) + c.Codecs + kGop);
}

const std::vector<TRawCase>& RawCases() {
    static const std::vector<TRawCase> cases = {
        {"reader_raw.h264", "libx264 -pix_fmt yuv420p", "h264"},
        {"reader_raw.m2v", "mpeg2video", "mpegvideo"},
    };
    return cases;
}

// `-map 0:v` takes the pictures alone, leaving out the tone of the second input, which a raw video
// stream can't hold.
std::string RawFixture(const TRawCase& c) {
    return MediaFixture(c.FileName, std::string(kPictures) + "-map 0:v -c:v " + c.Codec + kGop);
}

std::string AudioOnlyFixture() {
    return MediaFixture("reader_sound.m4a",
                        "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 -c:a aac");
}

TBadFiles MakeBadFiles() {
    TBadFiles files;
    files.Folder = TempFolder("reader-bad");
    // Only named, never created.
    files.Missing = files.Folder + "/missing.mp4";
    files.Empty = files.Folder + "/empty.mp4";
    std::ofstream(files.Empty).close();
    files.TextAsMp4 = files.Folder + "/notes.mp4";
    std::ofstream text(files.TextAsMp4);
    for (int i = 1; i <= 50; ++i)
        text << "Line " << i << " of a plain text file that only looks like a video by its name.\n";
    text.close();

    // +faststart puts the index ahead of the media data; without it the index would come last and
    // both cuts below would lose it.
    const std::string whole = MediaFixture("reader_faststart.mp4",
                                           std::string(kPictures) + "-c:v libx264 -pix_fmt yuv420p -c:a aac "
                                                                    "-movflags +faststart");
    files.TruncatedMp4 = files.Folder + "/truncated.mp4";
    CopyHead(whole, files.TruncatedMp4, 600);
    files.CutShortMp4 = files.Folder + "/cut_short.mp4";
    CopyHead(whole, files.CutShortMp4, fs::file_size(whole) / 2);

    files.NoiseAsMpg = files.Folder + "/noise.mpg";
    std::ofstream noise(files.NoiseAsMpg, std::ios::binary);
    // The fixed seed gives the same noise on every run.
    std::mt19937 random(20240601);
    for (int i = 0; i < 64 * 1024; ++i)
        noise.put(static_cast<char>(random() & 0xFF));
    return files;
}

TProbeFacts ProbeFacts(const std::string& fileName) {
    TProbeFacts facts;
    std::istringstream format(Run("ffprobe -v error -show_entries format=start_time,duration,bit_rate "
                                  "-of default=noprint_wrappers=1 " +
                                  Quoted(fileName)));
    for (std::string line; std::getline(format, line);) {
        const auto equals = line.find('=');
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        // An unknown value leaves the field at its default, such as -1 for the duration.
        if (value == "N/A")
            continue;
        if (key == "start_time")
            facts.StartTime = Microseconds(value);
        else if (key == "duration")
            facts.Duration = Microseconds(value);
        else if (key == "bit_rate")
            facts.BitRate = std::stoll(value);
    }
    std::istringstream frames(Run("ffprobe -v error -select_streams v:0 -show_entries "
                                  "frame=best_effort_timestamp_time,key_frame -of csv=p=0 " +
                                  Quoted(fileName)));
    // Each line: key_frame,best_effort_timestamp_time
    for (std::string line; std::getline(frames, line);) {
        const auto comma = line.find(',');
        if (comma == std::string::npos || line.substr(comma + 1).rfind("N/A", 0) == 0)
            continue;
        const int64_t time = Microseconds(line.substr(comma + 1)) - facts.StartTime;
        facts.VideoFrameTimes.push_back(time);
        if (line[0] == '1')
            facts.KeyFrameTimes.push_back(time);
    }
    std::sort(facts.VideoFrameTimes.begin(), facts.VideoFrameTimes.end());
    return facts;
}

// Width and height must be the picture's real size: 320x240 expects 307200 bytes, and a short
// read, as for a number past the last picture, throws.
std::vector<uint8_t> OracleFrame(const std::string& fileName, int frameNumber, int width, int height) {
    const std::string folder = TempFolder("reader-oracle");
    const std::string raw = folder + "/frame.bgra";
    // The backslash keeps the filter parser from taking the comma as the start of another filter.
    Run("ffmpeg -nostdin -v error -y -i " + Quoted(fileName) + " -map 0:v:0 -vf 'select=eq(n\\," +
        std::to_string(frameNumber) + ")' -frames:v 1 -f rawvideo -pix_fmt bgra " + Quoted(raw));
    std::ifstream in(raw, std::ios::binary);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    const bool complete = in.gcount() == static_cast<std::streamsize>(pixels.size());
    // Removed before the check, so an incomplete picture leaves no folder behind.
    fs::remove_all(folder);
    if (!complete)
        throw std::runtime_error("ffmpeg gave no picture " + std::to_string(frameNumber) + " of " + fileName);
    return pixels;
}

double MeanColourDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // The largest possible difference, so buffers that can't be compared never pass as alike; it
    // also avoids dividing by zero.
    if (a.size() != b.size() || a.empty())
        return 255;
    double sum = 0;
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Every fourth byte is alpha: {10,20,30,0} against {13,20,27,255} gives (3+0+3)/3 = 2.
        if (i % 4 == 3)
            continue;
        sum += std::abs(int(a[i]) - int(b[i]));
        ++count;
    }
    return sum / count;
}

} // namespace reader_test
