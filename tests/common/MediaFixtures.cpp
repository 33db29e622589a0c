#include "MediaFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

std::string MediaFixture(const std::string& fileName, const std::string& ffmpegArgs) {
    // Kept under a folder named after the recipe, so a test whose recipe changed never finds the
    // file an older recipe made under the same name.
    char recipe[32];
    std::snprintf(recipe, sizeof recipe, "%016zx", std::hash<std::string>{}(ffmpegArgs));
    const fs::path folder = fs::path(ORVIA_FIXTURE_DIR) / recipe;
    const fs::path target = folder / fileName;
    if (fs::exists(target))
        return target.string();
    fs::create_directories(folder);
    // Made under a private name and renamed, so a reader never sees a half-written file.
    const fs::path partial = folder / (std::to_string(getpid()) + ".part." + fileName);
    const std::string log = partial.string() + ".log";
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + ffmpegArgs + " '" +
                                partial.string() + "' > '" + log + "' 2>&1";
    if (std::system(command.c_str()) != 0) {
        std::string output;
        if (FILE* f = std::fopen(log.c_str(), "r")) {
            char buffer[512];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                output.append(buffer, n);
            std::fclose(f);
        }
        fs::remove(partial);
        fs::remove(log);
        throw std::runtime_error("cannot make fixture " + fileName + ": " + output);
    }
    fs::remove(log);
    fs::rename(partial, target);
    return target.string();
}

std::string TempFolder(const std::string& hint) {
    std::string pattern = (fs::temp_directory_path() / ("orvia-" + hint + "-XXXXXX")).string();
    // mkdtemp overwrites the X's in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

// The counterclockwise turn moves the top bar to the left edge of the stored 320x180 picture; the
// matrix brings it back to the top.
std::string TurnedPortraitClip() {
    const std::string stored =
        MediaFixture("turned_stored.mp4", "-f lavfi -i \"color=c=black:size=180x320:rate=25:duration=1,"
                                          "drawbox=x=0:y=0:w=180:h=40:color=white:t=fill,transpose=cclock\" "
                                          "-c:v libx264 -pix_fmt yuv420p");
    // The ffmpeg command writes a matrix only when copying; "rotate=270" is a phone's -90 degrees.
    return MediaFixture("turned_90.mp4", "-i '" + stored + "' -c copy -metadata:s:v:0 rotate=270");
}

std::string AnamorphicClip() {
    return MediaFixture("anamorphic_64_45.mp4", "-f lavfi -i \"color=c=white:size=720x576:rate=25:duration=1,"
                                                "setsar=64/45\" -c:v libx264 -pix_fmt yuv420p");
}

// Key pictures fall every 50 / 25 = 2 s; -sc_threshold 0 stops the luma's drop from 223 to 16
// adding another. Cutting at 0.4 s leaves the first at 1.6 s.
std::string LateKeyPictureTs() {
    const std::string whole =
        MediaFixture("late_key_whole.ts",
                     "-f lavfi -i \"nullsrc=s=160x120:r=25:d=5,geq=lum='16+3*mod(N\\,70)':cb=128:cr=128\" "
                     "-f lavfi -i \"sine=frequency=440:sample_rate=48000:duration=5\" "
                     "-c:v libx264 -pix_fmt yuv420p -g 50 -sc_threshold 0 -c:a mp2");
    // Cut 0.4 s in, the pictures before the next key picture kept although they cannot be decoded.
    return MediaFixture("late_key.ts", "-i '" + whole + "' -ss 0.4 -copyinkf -c copy");
}

// The exit status is ignored: a command that fails or cannot start gives whatever it printed,
// possibly nothing.
std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// The x264 settings leave only the opening key picture, whose slices are H.264 unit type 5, and
// the filter drops them.
std::string NoKeyFramesClip() {
    return MediaFixture("no_key_frames.ts",
                        "-f lavfi -i testsrc2=size=32x32:rate=250:duration=90 -c:v libx264 "
                        "-preset ultrafast -x264-params keyint=infinite:scenecut=0 "
                        "-bsf:v filter_units=remove_types=5-6");
}
