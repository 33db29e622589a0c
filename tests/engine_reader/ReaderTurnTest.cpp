// Display matrices other than a plain quarter turn: mirrored pictures, mirrored quarter turns and
// free angles. The reader's picture must be the one the ffmpeg command shows for the same file.
#include "MediaFixtures.h"
#include "ReaderMedia.h"
#include "src/ComponentMakers.h"

#include <gtest/gtest.h>
#include <stdexcept>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

using namespace reader_test;

namespace {

// A copy of `source`'s video whose display matrix turns by `degrees` counter-clockwise and then
// mirrors, as a recorder or an editor writes it (the ffmpeg command of this version cannot).
std::string WithDisplayMatrix(const std::string& source, const std::string& name, double degrees, bool hflip,
                              bool vflip) {
    // The video is copied packet by packet without being encoded again, so the copy differs from
    // the source in its matrix and not in its pictures.
    const std::string path = TempFolder("reader-turns") + "/" + name;
    AVFormatContext* in = nullptr;
    AVFormatContext* out = nullptr;
    AVPacket* packet = av_packet_alloc();
    // The chain stops at the first failure and leaves the later pointers null, which the cleanup
    // below allows for.
    bool written = avformat_open_input(&in, source.c_str(), nullptr, nullptr) >= 0 &&
                   avformat_find_stream_info(in, nullptr) >= 0 &&
                   avformat_alloc_output_context2(&out, nullptr, nullptr, path.c_str()) >= 0;
    AVStream* stream = written ? avformat_new_stream(out, nullptr) : nullptr;
    if (stream && avcodec_parameters_copy(stream->codecpar, in->streams[0]->codecpar) >= 0) {
        // A tag from the source container may not suit the new one; zero lets the muxer choose.
        stream->codecpar->codec_tag = 0;
        stream->time_base = in->streams[0]->time_base;
        // Nine integers form the 3x3 matrix. It must be attached before the header is written, as
        // the muxer stores it with the track.
        auto* matrix = reinterpret_cast<int32_t*>(
            av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
        // Setting the rotation overwrites the whole matrix, so the flip has to come second or it
        // would be lost.
        av_display_rotation_set(matrix, degrees);
        av_display_matrix_flip(matrix, hflip, vflip);
        written = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
                  avformat_write_header(out, nullptr) >= 0;
        while (written && av_read_frame(in, packet) >= 0) {
            if (packet->stream_index == 0) {
                // Writing the header may change the output stream's time base, so the packet times
                // are converted even though both were set equal above.
                av_packet_rescale_ts(packet, in->streams[0]->time_base, stream->time_base);
                written = av_interleaved_write_frame(out, packet) >= 0;
            }
            // The write takes over the packet's data and leaves it blank, so this matters for
            // packets of other streams, which would otherwise leak.
            av_packet_unref(packet);
        }
        // An MP4 gets its index with the trailer, so without this call the copy could not be
        // opened.
        written = written && av_write_trailer(out) >= 0;
    } else {
        written = false;
    }
    av_packet_free(&packet);
    // Freeing the context does not close its file. Closing here also flushes it before the path is
    // returned to a reader.
    if (out)
        avio_closep(&out->pb);
    avformat_free_context(out);
    avformat_close_input(&in);
    // Checked only after the cleanup, so the exception leaks nothing.
    if (!written)
        throw std::runtime_error("cannot write " + path);
    return path;
}

// Name also becomes the file name and the gtest name, so it may hold only letters, digits and
// underscores.
struct TTurnCase {
    const char* Name;
    double Degrees;
    bool HFlip;
    bool VFlip;
    int Width; // as shown
    int Height;
    double Tolerance; // a free angle is sampled differently from the command's filter
};

class ReaderTurn : public ::testing::TestWithParam<TTurnCase> {};

TEST_P(ReaderTurn, PictureIsTheOneTheCommandShows) {
    const TTurnCase& c = GetParam();
    // Lossless and with full colour resolution, so that turning does not blend halved colour
    // samples and the remaining difference comes from the turn.
    const std::string source = MediaFixture(
        "turn_source.mp4",
        "-f lavfi -i testsrc2=size=160x96:rate=25:duration=1 -c:v libx264 -qp 0 -pix_fmt yuv444p");
    const std::string file =
        WithDisplayMatrix(source, std::string(c.Name) + ".mp4", c.Degrees, c.HFlip, c.VFlip);
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(file)) << reader->LastErrMsg();
    // The size announced for the stream and the size of the copied picture are checked separately,
    // as both must take the turn into account.
    const ff::TVideoStreamInfo info = reader->GetVideoStreamInfo(reader->VideoStreamIndex());
    EXPECT_EQ(info.Width, c.Width);
    EXPECT_EQ(info.Height, c.Height);
    ASSERT_TRUE(reader->DecodeVideo(-1)) << reader->LastErrMsg();
    ff::TRGBImage image;
    ASSERT_TRUE(reader->CopyToBitmap(image)) << reader->LastErrMsg();
    // Has to hold before pixels are compared, since the oracle frame is requested at the expected
    // size.
    ASSERT_EQ(image.Width, c.Width);
    ASSERT_EQ(image.Height, c.Height);
    const double difference = MeanColourDifference(image.Pixels, OracleFrame(file, 0, c.Width, c.Height));
    EXPECT_LT(difference, c.Tolerance);
    const double unturned = MeanColourDifference(image.Pixels, OracleFrame(source, 0, 160, 96));
    // The source's frame is 160x96, so pixels correspond only when the shown size is the same. For
    // the 96x160 cases the swapped sides already prove the turn.
    if (c.Width == 160) {
        EXPECT_GT(unturned, difference + 5) << "the turn must show";
    }
}

// A quarter turn swaps 160x96 to 96x160. The free angle keeps the frame's size and gets a
// tolerance of 12 in place of 3.
INSTANTIATE_TEST_SUITE_P(Matrices, ReaderTurn,
                         ::testing::Values(TTurnCase{"mirrored", 0, true, false, 160, 96, 3},
                                           TTurnCase{"upside_down", 0, false, true, 160, 96, 3},
                                           TTurnCase{"mirrored_90", 90, true, false, 96, 160, 3},
                                           TTurnCase{"mirrored_270", -90, true, false, 96, 160, 3},
                                           TTurnCase{"free_30", 30, false, false, 160, 96, 12}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
