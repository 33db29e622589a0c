// The channel between program and worker: messages arrive whole and as sent; bytes that are not
// one of our messages are refused, and a worker handed one ends on its own, not by a signal.
#include "engine/src/worker/Channel.h"
#include "engine/src/worker/WorkerProcess.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace ff::worker;
using namespace std::chrono_literals;

namespace {

// One end of the pair stays a bare descriptor, so a test can put any bytes on the wire, well
// formed or not. The other end goes to a TChannel, whose Receive is what the test examines.
struct TSocketPair {
    TSocketPair() {
        int ends[2];
        // EXPECT rather than ASSERT, because a fatal gtest assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        raw = ends[0];
        channel = std::make_unique<TChannel>(ends[1]);
    }
    // A test that closes raw itself sets it to -1 first, and close then merely fails with EBADF.
    ~TSocketPair() { close(raw); }
    // A short write counts as a failure, since the rest of a message would be missing. The ASSERT
    // leaves this helper, not the test that called it.
    void Write(const std::string& bytes) {
        ASSERT_EQ(write(raw, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    int raw;
    std::unique_ptr<TChannel> channel;
};

TEST(Channel, MessagesArriveWholeAndAsSentEvenByteByByte) {
    TSocketPair pair;
    // Fields get values that differ from one another where they can, so two fields swapped between
    // encoder and decoder show up in the comparisons below.
    TTaskOrder order;
    order.Index = 3;
    order.Priority = ff::TThreadPriority::tpIdle;
    order.Paused = true;
    order.InputName = "/tmp/a b/ünïcode.mp4";
    order.InputOptions = " -ss 10.5";
    order.OutputName = "/tmp/out.mkv";
    order.OutputOptions = " -c copy -t 14.5";
    order.Join.emplace();
    // The explicit length of 9 keeps the zero byte inside the name: 3 letters, the zero, 4 letters
    // and 0xff. A codec that stopped at a terminator, or insisted on valid UTF-8, would not give
    // the name back.
    order.Join->Files = {{"/tmp/first.mov", ""}, {std::string("odd\0name\xff", 9), "mpegts"}};
    order.Join->DesireVideoWidth = 1280;
    order.Join->DesireVideoHeight = 720;
    order.Join->PadColor = "violet";
    order.Join->KeepAspect = false;
    order.Join->DesireAudioChannels = 2;
    order.Join->DesireAudioSampleRate = 44100;
    order.Join->DisableAudio = true;
    // One entry for each of the two joined files. The first has just a picture and the second just
    // sound, so facts that slid from one entry to the other would be noticed.
    order.JoinFacts.resize(2);
    order.JoinFacts[0].HasVideo = true;
    order.JoinFacts[0].ShownWidth = 720;
    order.JoinFacts[0].ShownHeight = 1280;
    order.JoinFacts[0].PixelFormat = AV_PIX_FMT_YUV420P;
    // A rate of 30000/1001 (about 29.97) has no exact decimal form. The denominator is compared
    // below to show that the fraction itself survives.
    order.JoinFacts[0].FrameRate = {30000, 1001};
    order.JoinFacts[1].HasAudio = true;
    order.JoinFacts[1].SampleRate = 44100;
    order.JoinFacts[1].Channels = 1;
    order.JoinFacts[1].SampleFormat = AV_SAMPLE_FMT_FLTP;
    order.JoinFacts[1].Duration = 12345678;
    const std::string body = EncodeTaskOrder(order);
    const std::string bytes = EncodeHeader(TMessageType::RunTask, body.size()) + body;
    // Written as it is read: a socket holds only a few hundred one-byte writes.
    std::thread writer([&] {
        for (char byte : bytes)
            pair.Write(std::string(1, byte));
    });
    TMessage message;
    const auto received = pair.channel->Receive(message, 10s);
    // Joined before the first ASSERT: a failed one returns from the test, and destroying a thread
    // that is still joinable would terminate the process.
    writer.join();
    ASSERT_EQ(received, TChannel::TReceived::Message);
    EXPECT_EQ(message.Type, TMessageType::RunTask);
    TTaskOrder got;
    ASSERT_TRUE(DecodeTaskOrder(message.Body, got));
    EXPECT_EQ(got.Index, 3);
    EXPECT_EQ(got.Priority, ff::TThreadPriority::tpIdle);
    EXPECT_TRUE(got.Paused);
    EXPECT_EQ(got.InputName, order.InputName);
    EXPECT_EQ(got.InputOptions, order.InputOptions);
    EXPECT_EQ(got.OutputName, order.OutputName);
    EXPECT_EQ(got.OutputOptions, order.OutputOptions);
    ASSERT_TRUE(got.Join);
    ASSERT_EQ(got.Join->Files.size(), 2u);
    EXPECT_EQ(got.Join->Files[1].FileName, order.Join->Files[1].FileName);
    EXPECT_EQ(got.Join->Files[1].ForcedFormat, "mpegts");
    EXPECT_EQ(got.Join->DesireVideoWidth, 1280);
    EXPECT_EQ(got.Join->DesireVideoHeight, 720);
    EXPECT_EQ(got.Join->PadColor, "violet");
    EXPECT_FALSE(got.Join->KeepAspect);
    EXPECT_EQ(got.Join->DesireAudioChannels, 2);
    EXPECT_EQ(got.Join->DesireAudioSampleRate, 44100);
    EXPECT_TRUE(got.Join->DisableAudio);
    // Never set in the order, unlike DisableAudio beside it, so a mix-up of the two flags fails
    // here.
    EXPECT_FALSE(got.Join->DisableVideo);
    ASSERT_EQ(got.JoinFacts.size(), 2u);
    EXPECT_EQ(got.JoinFacts[0].ShownHeight, 1280);
    EXPECT_EQ(got.JoinFacts[0].PixelFormat, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(got.JoinFacts[0].FrameRate.den, 1001);
    EXPECT_FALSE(got.JoinFacts[0].HasAudio);
    EXPECT_EQ(got.JoinFacts[1].SampleFormat, AV_SAMPLE_FMT_FLTP);
    EXPECT_EQ(got.JoinFacts[1].Duration, 12345678);
    // Nothing may be left over from the first message. The other end is still open, so the answer
    // is Timeout and not Closed.
    EXPECT_EQ(pair.channel->Receive(message, 50ms), TChannel::TReceived::Timeout);

    ff::TProgressInfo progress;
    progress.TaskIndex = 1;
    progress.FramesPerSecond = 87;
    progress.OutputTime = 1234567;
    progress.TotalTime = 14500000;
    progress.FrameNumber = 31;
    progress.Quality = 23.5f;
    progress.BitRate = 1199.75;
    progress.OutputSize = 654321;
    const std::string progressBody = EncodeProgress(progress);
    ff::TTerminateInfo end;
    end.TaskIndex = 1;
    end.Failed = true;
    end.ErrorText = "The input ended early";
    const std::string endBody = EncodeTaskEnd(end);
    // Two messages go out in a single write. The first Receive has to stop at the body size its
    // header gives and leave the second message for the next call.
    pair.Write(EncodeHeader(TMessageType::Progress, progressBody.size()) + progressBody +
               EncodeHeader(TMessageType::TaskEnd, endBody.size()) + endBody);
    ASSERT_EQ(pair.channel->Receive(message, 1s), TChannel::TReceived::Message);
    ff::TProgressInfo gotProgress;
    ASSERT_TRUE(DecodeProgress(message.Body, gotProgress));
    EXPECT_EQ(gotProgress.FramesPerSecond, 87);
    EXPECT_EQ(gotProgress.OutputTime, 1234567);
    EXPECT_EQ(gotProgress.TotalTime, 14500000);
    EXPECT_EQ(gotProgress.FrameNumber, 31);
    // 23.5 and 1199.75 are exact in binary, so plain equality is right for both floating-point
    // fields.
    EXPECT_EQ(gotProgress.Quality, 23.5f);
    EXPECT_EQ(gotProgress.BitRate, 1199.75);
    EXPECT_EQ(gotProgress.OutputSize, 654321);
    ASSERT_EQ(pair.channel->Receive(message, 1s), TChannel::TReceived::Message);
    ff::TTerminateInfo gotEnd;
    ASSERT_TRUE(DecodeTaskEnd(message.Body, gotEnd));
    EXPECT_TRUE(gotEnd.Failed);
    EXPECT_FALSE(gotEnd.Completed);
    EXPECT_EQ(gotEnd.ErrorText, end.ErrorText);

    close(pair.raw);
    // Keeps the destructor from closing the number again, which by then could belong to another
    // descriptor.
    pair.raw = -1;
    EXPECT_EQ(pair.channel->Receive(message, 1s), TChannel::TReceived::Closed);
}

TEST(Channel, AFileSentAlongArrivesWithItsMessageOnly) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    // Both ends are channels here, because a descriptor travels beside the bytes of a stream and
    // the raw end can write bytes alone.
    TChannel program(ends[0]);
    TChannel worker(ends[1]);
    char name[] = "/tmp/orvia-channel-XXXXXX";
    const int file = mkstemp(name);
    ASSERT_GE(file, 0);
    // The file lives on without a name until its last descriptor is closed, so nothing stays in
    // /tmp even when an ASSERT ends the test early.
    unlink(name);
    // All three messages are queued before the first is read. The file belongs to the middle one,
    // so handing it to a neighbour would show as a File other than -1.
    ASSERT_TRUE(program.Send(TMessageType::Pause));
    ASSERT_TRUE(program.Send(TMessageType::RunTask, "order", file));
    ASSERT_TRUE(program.Send(TMessageType::Resume));
    close(file); // the receiver's copy is its own

    TMessage message;
    ASSERT_EQ(worker.Receive(message, 1s), TChannel::TReceived::Message);
    EXPECT_EQ(message.Type, TMessageType::Pause);
    EXPECT_EQ(message.File, -1);
    ASSERT_EQ(worker.Receive(message, 1s), TChannel::TReceived::Message);
    EXPECT_EQ(message.Type, TMessageType::RunTask);
    EXPECT_EQ(message.Body, "order");
    ASSERT_GE(message.File, 0);
    EXPECT_EQ(write(message.File, "written", 7), 7); // the same file, still open
    EXPECT_EQ(lseek(message.File, 0, SEEK_END), 7);
    // The descriptor in a received message is the receiver's to close.
    close(message.File);
    ASSERT_EQ(worker.Receive(message, 1s), TChannel::TReceived::Message);
    EXPECT_EQ(message.Type, TMessageType::Resume);
    EXPECT_EQ(message.File, -1);
}

TEST(Channel, HeadersThatAreNotOursAreRefused) {
    const std::string good = EncodeHeader(TMessageType::Pause, 0);
    // Each changed case differs from this valid header in one byte: byte 0 lies in the magic, byte
    // 4 in the version.
    auto changed = [&](size_t at, char value) {
        std::string bytes = good;
        bytes[at] = value;
        return bytes;
    };
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"another magic", changed(0, 'X')},
        {"another version", changed(4, 9)},
        {"type 0", EncodeHeader(static_cast<TMessageType>(0), 0)},
        {"an unknown type", EncodeHeader(static_cast<TMessageType>(kLastMessageType + 1), 0)},
        {"a body beyond the limit", EncodeHeader(TMessageType::RunTask, kMaxBody + 1)},
        {"text", "GET / HTTP/1.1\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSocketPair pair;
        pair.Write(c.Bytes);
        TMessage message;
        // The sending end stays open and no body follows, so the refusal has to come from the
        // header bytes alone. Waiting for a body of kMaxBody + 1 bytes would end in Timeout
        // instead.
        EXPECT_EQ(pair.channel->Receive(message, 1s), TChannel::TReceived::Malformed);
    }
}

TEST(Channel, BodiesThatAreNotOursAreRefused) {
    TTaskOrder order;
    order.InputName = "in.mp4";
    const std::string body = EncodeTaskOrder(order);
    std::string longText = body;
    // Numbers take 8 bytes each and four of them precede the name, so its length starts at byte
    // 32.
    longText[4 * 8] = '\x7f'; // the input name's length now runs past the body
    // The first three numbers, 24 bytes, are replaced and the rest is kept, which leaves 42 as the
    // one value out of range.
    const std::string badPriority = EncodeNumber(0) + EncodeNumber(0) + EncodeNumber(42) + body.substr(24);
    // One byte too few and one too many are both refused: a body must be used up exactly.
    for (const std::string& bad : {body.substr(0, body.size() - 1), body + "x", longText, badPriority}) {
        TTaskOrder decoded;
        EXPECT_FALSE(DecodeTaskOrder(bad, decoded));
    }
    ff::TTerminateInfo end;
    EXPECT_FALSE(DecodeTaskEnd(EncodeNumber(1) + EncodeNumber(2) + EncodeNumber(0), end)); // 2 is no flag
    int64_t number = 0;
    EXPECT_FALSE(DecodeNumber(EncodeNumber(-1), number));
}

TEST(Channel, AWorkerHandedWhatIsNotOursEndsWithoutASignal) {
    // The bodies range from garbage to well-formed ones that are wrong for the moment. The default
    // task order, for one, decodes, but is sent with no descriptor along with it.
    const struct {
        const char* Name;
        TMessageType Type;
        std::string Body;
    } cases[] = {
        {"a task order of garbage", TMessageType::RunTask, "garbage"},
        {"a task order without its output file", TMessageType::RunTask, EncodeTaskOrder(TTaskOrder{})},
        {"an input to check of garbage", TMessageType::CheckInput, "garbage"},
        {"an output to check for a task never checked", TMessageType::CheckOutput,
         EncodeCheckOrder({5, "out.mp4", " -c copy"})},
        {"a message only workers send", TMessageType::Alive, EncodeNumber(1)},
        {"a pause with a body", TMessageType::Pause, "x"},
        {"an unknown type", static_cast<TMessageType>(77), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string error;
        // Each case needs a fresh process, since the message is expected to end the worker.
        auto worker = TWorkerProcess::Start(error);
        ASSERT_TRUE(worker) << error;
        ASSERT_TRUE(worker->Channel().Send(c.Type, c.Body));
        // The exact text matters: a worker killed by a signal, or one that took the message and
        // ended normally, would not report exit code 2.
        EXPECT_EQ(worker->WaitForEnd(20s), "exit code 2");
    }
}

} // namespace
