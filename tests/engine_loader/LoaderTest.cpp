// LoadAVLib: the program loads the engine library from a folder at run time, and its
// components come alive once it is loaded.
#include "FFComponents.h"
#include "MediaFixtures.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Follows the link Linux keeps to the running program, so the result does not depend on the
// working directory. It ends in a slash because callers append folder names directly.
std::string ProgramFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().string() + "/";
}

// The 320x240 picture size is read back by the tests below, so the two must change together.
std::string Mp4Fixture() {
    return MediaFixture("loader.mp4",
                        "-f lavfi -i testsrc2=size=320x240:rate=25:duration=1 -c:v libx264 -pix_fmt yuv420p");
}

class LoadAVLibTest : public ::testing::Test {
protected:
    // The engine is shared by the whole process. Removing it before each test gives every test an
    // unloaded start, even after another test has loaded it.
    void SetUp() override { ff::InstallEngine(nullptr); }
};

struct TBadFolder {
    // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* Name;
    const char* Folder; // under the wrong engines' folder; empty: an empty folder, "text": a text file
    const char* Reason; // part of LoadAVLibError
};

// GoogleTest finds this by argument type and prints the case's name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const TBadFolder& c, std::ostream* os) {
    *os << c.Name;
}

class LoadAVLibRefuses : public LoadAVLibTest, public ::testing::WithParamInterface<TBadFolder> {};

TEST_P(LoadAVLibRefuses, WithTheReason) {
    std::string folder;
    std::string made;
    // Copied into a std::string so that the comparisons below look at the text and not at
    // pointers.
    const std::string kind = GetParam().Folder;
    if (kind.empty() || kind == "text") {
        made = TempFolder("loader");
        folder = made + "/";
        if (kind == "text") {
            // The stream closes at the end of this block, so the text is on disk before the load
            // is tried. Twenty lines make over a thousand bytes, more than an ELF header, so the
            // loader rejects the content and does not complain of a short file.
            std::ofstream text(folder + "libOrviaEngine.so");
            for (int i = 0; i < 20; ++i)
                text << "Not a library, only a text file that carries the engine's name.\n";
        }
    } else {
        folder = std::string(WRONG_ENGINE_FOLDER) + kind + "/";
    }
    // A refused load must leave nothing behind: no loaded state, no engine, only a reason that
    // names both the library file and the cause.
    EXPECT_FALSE(ff::LoadAVLib(folder));
    EXPECT_FALSE(ff::AVLibLoaded());
    EXPECT_EQ(ff::Engine(), nullptr);
    const std::string reason = ff::LoadAVLibError();
    EXPECT_NE(reason.find("libOrviaEngine.so"), std::string::npos) << reason;
    EXPECT_NE(reason.find(GetParam().Reason), std::string::npos) << reason;
    // Only a temporary folder sets this name; the prepared wrong engines stay. The checks above
    // are EXPECTs, which let the test run on, so the folder is removed even when one fails.
    if (!made.empty())
        fs::remove_all(made);
}

// The first two reasons are the system loader's own words, so they depend on the platform's C
// library. The last two concern libraries that are found but do not fit: a wrong interface version
// and a missing entry function.
INSTANTIATE_TEST_SUITE_P(
    Folders, LoadAVLibRefuses,
    ::testing::Values(TBadFolder{"EmptyFolder", "", "No such file"},
                      TBadFolder{"TextFile", "text", "invalid ELF header"},
                      TBadFolder{"OldVersion", "orvia_test_engine_old_version", "interface version"},
                      TBadFolder{"NoEntry", "orvia_test_engine_no_entry", "no OrviaEngineEntry"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LoadAVLibTest, ComponentsComeAliveOnceTheEngineIsLoaded) {
    ff::TFFDecoder early; // windows own their components before the library is loaded
    // Without an engine the call fails with a reason, and the same object must work after the load
    // below.
    EXPECT_FALSE(early->LoadFile(Mp4Fixture()));
    EXPECT_EQ(early->LastErrMsg(), "The media library is not loaded.");

    ASSERT_TRUE(ff::LoadAVLib(ProgramFolder() + "LibAV/")) << ff::LoadAVLibError();
    EXPECT_TRUE(ff::AVLibLoaded());
    EXPECT_TRUE(ff::LoadAVLib(ProgramFolder() + "LibAV/")) << "a second call keeps the loaded engine";

    // Runs the same checks on a reader made before the load and on one made after it, since both
    // must reach the engine.
    for (ff::TFFDecoder* reader : {&early, new ff::TFFDecoder}) {
        ASSERT_TRUE((*reader)->LoadFile(Mp4Fixture())) << (*reader)->LastErrMsg();
        EXPECT_EQ((*reader)->FormatName(), "mov,mp4,m4a,3gp,3g2,mj2");
        EXPECT_EQ((*reader)->FileSize(), static_cast<int64_t>(fs::file_size(Mp4Fixture())));
        const ff::TVideoStreamInfo info = (*reader)->GetVideoStreamInfo((*reader)->VideoStreamIndex());
        EXPECT_EQ(info.Width, 320);
        EXPECT_EQ(info.Height, 240);
        // A picture has to be decoded before it can be copied to a bitmap.
        ASSERT_TRUE((*reader)->DecodeVideo(-1)) << (*reader)->LastErrMsg();
        ff::TRGBImage image;
        ASSERT_TRUE((*reader)->CopyToBitmap(image));
        EXPECT_EQ(image.Width, 320);
        // The early reader lives on the stack; only the one made with new is deleted.
        if (reader != &early)
            delete reader;
    }
}

TEST_F(LoadAVLibTest, TheJoinerOfTheLoadedEngineChecksItsPadColour) {
    ff::TFFJoiner joiner;
    EXPECT_LT(joiner.AddFile(Mp4Fixture()), 0) << "no joiner before the library is loaded";
    ASSERT_TRUE(ff::LoadAVLib(ProgramFolder() + "LibAV/")) << ff::LoadAVLibError();
    EXPECT_TRUE(ff::RegisterJoinFormat());
    EXPECT_TRUE(ff::RegisterJoinFormat()) << "registering twice is harmless";
    // Index 0 shows that the call refused before the load left no entry behind.
    EXPECT_EQ(joiner.AddFile(Mp4Fixture()), 0) << joiner.LastErrMsg();
    EXPECT_FALSE(joiner.Id().empty());
    joiner.SetPadColor("violet");
    // Here a bad colour throws instead of returning false, and the colour set before it stays in
    // force.
    EXPECT_THROW(joiner.SetPadColor("nocolour"), ff::EFFError);
    EXPECT_EQ(joiner.PadColor(), "violet");
    joiner.SetDesireVideoWidth(640);
    // Clearing the files also resets the wanted width, from 640 back to 0.
    joiner.ClearFiles();
    EXPECT_EQ(joiner.FilesCount(), 0);
    EXPECT_EQ(joiner.DesireVideoWidth(), 0);
}

// The loaded engine tells which frame rates an encoder can write: MPEG-1's few, none for an
// encoder that takes any rate; nothing before the library is loaded.
TEST_F(LoadAVLibTest, EncodersTellTheFrameRatesTheyCanWrite) {
    EXPECT_TRUE(ff::SupportedFrameRates("mpeg1video").empty()) << "nothing before the library is loaded";
    ASSERT_TRUE(ff::LoadAVLib(ProgramFolder() + "LibAV/")) << ff::LoadAVLibError();
    std::vector<std::string> mpeg1;
    // Rates are compared as exact fractions, since 24000/1001 (about 23.976) has no exact decimal
    // form. The order of the list counts too.
    for (const ff::TFrameRate& rate : ff::SupportedFrameRates("mpeg1video"))
        mpeg1.push_back(std::to_string(rate.Num) + "/" + std::to_string(rate.Den));
    EXPECT_EQ(mpeg1, (std::vector<std::string>{"24000/1001", "24/1", "25/1", "30000/1001", "30/1", "50/1",
                                               "60000/1001", "60/1"}));
    // An empty list has three causes: no engine loaded, an encoder that takes any rate, or an
    // unknown encoder name. A caller cannot tell them apart from the list alone.
    EXPECT_TRUE(ff::SupportedFrameRates("libx264").empty());
    EXPECT_TRUE(ff::SupportedFrameRates("no such encoder").empty());
}

} // namespace
