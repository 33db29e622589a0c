// Inputs refused before anything is decoded, by every way into the engine (the reader, a task, the
// joiner, the player), with a message that names the file and says why: names that are no regular
// file (a named pipe would block the open until something writes into it) and pictures beyond the
// one size limit (real ones, and headers that only claim a size).
#include "MediaFixtures.h"
#include "PlayerHarness.h"
#include "src/ComponentMakers.h"
#include "src/player/Player.h"

extern "C" {
#include <libavutil/crc.h>
}

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <stop_token>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

struct TRefusedInput {
    const char* Name;
    std::function<std::string(const std::string& folder)> Make; // returns the name to open
    const char* Reason;                                         // part of the message
};

void PrintTo(const TRefusedInput& c, std::ostream* os) {
    *os << c.Name;
}

std::string MakePipe(const std::string& folder) {
    const std::string name = folder + "/pipe.mp4";
    EXPECT_EQ(mkfifo(name.c_str(), 0600), 0);
    return name;
}

std::string MakeSocket(const std::string& folder) {
    const std::string name = folder + "/socket.mp4";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(name.size(), sizeof address.sun_path);
    name.copy(address.sun_path, sizeof address.sun_path - 1);
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(s); // the name stays
    return name;
}

void PutBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void PutPngChunk(std::string& out, const char* type, const std::string& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    const std::string typed = type + data;
    out += typed;
    const auto* bytes = reinterpret_cast<const uint8_t*>(typed.data());
    PutBigEndian(out,
                 av_crc(av_crc_get_table(AV_CRC_32_IEEE_LE), UINT32_MAX, bytes, typed.size()) ^ UINT32_MAX);
}

// A PNG picture whose header claims side×side pixels; its data is a few bytes.
std::function<std::string(const std::string&)> PngClaiming(uint32_t side) {
    return [side](const std::string& folder) {
        std::string header;
        PutBigEndian(header, side);
        PutBigEndian(header, side);
        header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
        std::string png = "\x89PNG\r\n\x1a\n";
        PutPngChunk(png, "IHDR", header);
        PutPngChunk(png, "IDAT", std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9));
        PutPngChunk(png, "IEND", {});
        const std::string name = folder + "/claims_" + std::to_string(side) + ".png";
        std::ofstream(name, std::ios::binary) << png;
        return name;
    };
}

// One real picture, wider than the limit, in Matroska.
std::string WidePictures(const std::string&) {
    return MediaFixture("wide_8200x16.mkv", "-f lavfi -i testsrc2=size=8200x16:rate=1:duration=1 -c:v ffv1");
}

const TRefusedInput kCases[] = {
    {"NamedPipe", MakePipe, "it is a named pipe"},
    {"Folder", [](const std::string& folder) { return folder; }, "it is a folder"},
    {"Device", [](const std::string&) { return std::string("/dev/zero"); }, "it is a device"},
    {"Socket", MakeSocket, "it is a socket"},
    {"WidePictures", WidePictures, "too large (8200x16); the largest that can be opened is 8192x8192"},
    {"PngClaiming16384", PngClaiming(16384), "16384x16384"},
    {"PngClaiming100000", PngClaiming(100000), "100000x100000"},
};

class RefusedInput : public ::testing::TestWithParam<TRefusedInput> {
protected:
    void SetUp() override {
        folder = TempFolder("not-a-file");
        name = GetParam().Make(folder);
        // Should an open block on the pipe anyway, a writer that comes and goes ends it, so the
        // test fails on the message instead of hanging.
        unblocker = std::jthread([this](std::stop_token stop) {
            for (int i = 0; i < 100 && !stop.stop_requested(); ++i)
                std::this_thread::sleep_for(50ms);
            const int fd = open(name.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                close(fd);
        });
    }
    void TearDown() override {
        unblocker.request_stop();
        unblocker.join();
        std::filesystem::remove_all(folder);
    }

    void ExpectRefusal(const std::string& message) {
        EXPECT_NE(message.find("\"" + name + "\""), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().Reason), std::string::npos) << message;
    }

    std::string folder;
    std::string name;
    std::jthread unblocker;
};

TEST_P(RefusedInput, TheReaderRefusesIt) {
    auto reader = ff::MakeDecoder();
    EXPECT_FALSE(reader->LoadFile(name));
    ExpectRefusal(reader->LastErrMsg());
}

TEST_P(RefusedInput, ATaskRefusesItAsItsInput) {
    auto encoder = ff::MakeEncoder(nullptr);
    EXPECT_LT(encoder->AddTask(name, {}), 0);
    ExpectRefusal(encoder->LastErrMsg());
}

TEST_P(RefusedInput, TheJoinerRefusesIt) {
    auto joiner = ff::MakeJoiner();
    EXPECT_LT(joiner->AddFile(name), 0);
    ExpectRefusal(joiner->LastErrMsg());
}

TEST_P(RefusedInput, ThePlayerFailsToOpenIt) {
    TPlayerHarness h;
    ASSERT_TRUE(h.Player->Open(name, &h.Screen, true));
    ASSERT_TRUE(h.WaitFor([&] { return h.Events.Count(TRecordedEvent::OpenFailed) > 0; }));
    EXPECT_EQ(h.Events.Count(TRecordedEvent::FileOpen), 0u);
    ExpectRefusal(h.Player->LastErrMsg());
}

INSTANTIATE_TEST_SUITE_P(Inputs, RefusedInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PictureLimit, PicturesAtTheLimitOpen) {
    const std::string file =
        MediaFixture("wide_8192x16.mkv", "-f lavfi -i testsrc2=size=8192x16:rate=1:duration=1 -c:v ffv1");
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(file)) << reader->LastErrMsg();
    ASSERT_TRUE(reader->DecodeVideo(-1)) << reader->LastErrMsg();
    ff::TRGBImage picture;
    ASSERT_TRUE(reader->CopyToBitmap(picture)) << reader->LastErrMsg();
    EXPECT_EQ(picture.Width, 8192);
    EXPECT_EQ(picture.Height, 16);
}

} // namespace
