// Video that cannot be shown: pictures that never decode, pictures too large to hold. The reader
// gives up after a bounded amount of work with a message, instead of reading to the end.
#include "MediaFixtures.h"
#include "src/ComponentMakers.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

TEST(ReaderDamage, PicturesThatNeverDecodeAreGivenUpOn) {
    // An H.264 stream without its parameter sets: no picture can ever be decoded.
    const std::string file = MediaFixture("no_parameter_sets.h264",
                                          "-f lavfi -i testsrc2=size=64x48:rate=25:duration=120 "
                                          "-c:v libx264 -g 250 -bsf:v filter_units=remove_types=7-8 -f h264");
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(file)) << reader->LastErrMsg();
    EXPECT_FALSE(reader->DecodeVideo(-1));
    EXPECT_EQ(reader->LastErrMsg(),
              "No picture could be decoded from \"" + file + "\" in 2000 packets: the video is damaged.");
}

TEST(ReaderDamage, PicturesTooLargeAreRefused) {
    const std::string file =
        MediaFixture("too_wide.mkv", "-f lavfi -i color=size=16400x16:rate=1:duration=1 -c:v png");
    auto reader = ff::MakeDecoder();
    EXPECT_FALSE(reader->LoadFile(file));
    EXPECT_EQ(reader->LastErrMsg(), "The pictures of \"" + file +
                                        "\" are too large (16400x16); the largest that can be opened is "
                                        "8192x8192.");
    EXPECT_FALSE(reader->DecodeVideo(-1));
}

} // namespace
