/*
 * Turns the structures exchanged with worker processes into byte strings and back. Encoders chain
 * calls on a TBodyWriter, which appends fields to one string; the matching decoder reads the same
 * fields in the same order through a TBodyReader and checks their ranges. Nothing in a body names
 * its fields, so an encoder and its decoder must change together. Numbers are copied in the
 * machine's own byte order, so both ends must share it. A decoder that returns false may have
 * filled part of its result already, so the result counts only on true.
 */
#include "Messages.h"

#include <cstring>

namespace ff::worker {
namespace {

constexpr int64_t kMaxJoinFiles = 100000; // a count beyond it is no list of ours
constexpr int64_t kMaxTags = 100000;      // the same for a file's tags
// With a low bound of 0 or 1 this upper bound excludes nothing, so such a check only refuses
// values below the low bound.
constexpr int64_t kLargest = INT64_MAX;

class TBodyWriter {
public:
    // Flags, enums and smaller integers widen to eight bytes here, so each number takes the same
    // room whatever its type in the structure.
    TBodyWriter& Number(int64_t value) {
        char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        body_.append(bytes, sizeof bytes);
        return *this;
    }
    // The length goes first as four bytes, so the text may hold zero bytes: "abc" takes 4 + 3 = 7
    // bytes and an empty text takes 4.
    TBodyWriter& Text(const std::string& text) {
        const uint32_t size = static_cast<uint32_t>(text.size());
        char bytes[sizeof size];
        std::memcpy(bytes, &size, sizeof size);
        body_.append(bytes, sizeof bytes).append(text);
        return *this;
    }
    TBodyWriter& Tags(const std::vector<std::pair<std::string, std::string>>& tags) {
        Number(static_cast<int64_t>(tags.size()));
        for (const auto& [key, value] : tags)
            Text(key).Text(value);
        return *this;
    }
    // Without a join the flag 0 is the whole record. With one, the file count is written once and
    // serves both lists, so facts must hold exactly one entry per file: for two files the reader
    // expects four texts and then two groups of facts.
    TBodyWriter& Join(const std::optional<TJoinRecord>& join, const std::vector<TJoinFacts>& facts) {
        Number(join.has_value());
        if (!join)
            return *this;
        Number(static_cast<int64_t>(join->Files.size()));
        for (const TJoinFile& file : join->Files)
            Text(file.FileName).Text(file.ForcedFormat);
        for (const TJoinFacts& fact : facts)
            Number(fact.HasVideo)
                .Number(fact.ShownWidth)
                .Number(fact.ShownHeight)
                .Number(fact.PixelFormat)
                .Number(fact.FrameRate.num)
                .Number(fact.FrameRate.den)
                .Number(fact.HasAudio)
                .Number(fact.SampleRate)
                .Number(fact.Channels)
                .Number(fact.SampleFormat)
                .Number(fact.Duration)
                .Tags(fact.Tags)
                .Text(fact.SoundLanguage)
                .Text(fact.LeftOut);
        return Number(join->DesireVideoWidth)
            .Number(join->DesireVideoHeight)
            .Text(join->PadColor)
            .Number(join->KeepAspect)
            .Number(join->DesireAudioChannels)
            .Number(join->DesireAudioSampleRate)
            .Number(join->DisableAudio)
            .Number(join->DisableVideo);
    }
    // Moves the string out, so the writer is spent afterwards; it is the last call of a chain.
    std::string Take() { return std::move(body_); }

private:
    std::string body_;
};

// Reads fields in order; any field beyond the body, or bytes left over, make the body malformed.
class TBodyReader {
public:
    // Keeps a reference, not a copy: the body must outlive the reader.
    explicit TBodyReader(const std::string& body) : body_(body) {}
    bool Number(int64_t& value) { return Take(&value, sizeof value); }
    // The range is checked on the full 64-bit value before the cast, so a number too big for T is
    // refused rather than cut down to one that looks valid. On failure the target keeps its old
    // value.
    template <typename T> bool Number(T& value, int64_t low, int64_t high) {
        int64_t raw = 0;
        if (!Number(raw) || raw < low || raw > high)
            return false;
        value = static_cast<T>(raw);
        return true;
    }
    bool Text(std::string& text) {
        uint32_t size = 0;
        // The subtraction cannot wrap, because at_ never passes the body's end. With 6 bytes left,
        // a stated length of 7 is refused before anything is read or allocated.
        if (!Take(&size, sizeof size) || size > body_.size() - at_)
            return false;
        text.assign(body_, at_, size);
        at_ += size;
        return true;
    }
    bool Tags(std::vector<std::pair<std::string, std::string>>& tags) {
        size_t count = 0;
        if (!Number(count, 0, kMaxTags))
            return false;
        // The count was bounded first, so a malformed one cannot ask for an enormous allocation
        // here.
        tags.resize(count);
        for (auto& [key, value] : tags)
            if (!Text(key) || !Text(value))
                return false;
        return true;
    }
    bool Join(std::optional<TJoinRecord>& join, std::vector<TJoinFacts>& facts) {
        bool has = false;
        if (!Number(has, 0, 1))
            return false;
        // Both results are emptied before the flag is acted on, so an order without a join leaves
        // nothing over from an earlier use of the same structures.
        join.reset();
        facts.clear();
        if (!has)
            return true;
        TJoinRecord record;
        size_t count = 0;
        if (!Number(count, 0, kMaxJoinFiles))
            return false;
        record.Files.resize(count);
        for (TJoinFile& file : record.Files)
            if (!Text(file.FileName) || !Text(file.ForcedFormat))
                return false;
        // The facts carry no count of their own; the file count read above sizes them, which keeps
        // the two lists equally long.
        facts.resize(count);
        for (TJoinFacts& fact : facts)
            if (!Number(fact.HasVideo, 0, 1) || !Number(fact.ShownWidth, 0, INT32_MAX) ||
                !Number(fact.ShownHeight, 0, INT32_MAX) ||
                !Number(fact.PixelFormat, AV_PIX_FMT_NONE, AV_PIX_FMT_NB - 1) ||
                !Number(fact.FrameRate.num, 0, INT32_MAX) || !Number(fact.FrameRate.den, 0, INT32_MAX) ||
                !Number(fact.HasAudio, 0, 1) || !Number(fact.SampleRate, 0, INT32_MAX) ||
                !Number(fact.Channels, 0, INT32_MAX) ||
                !Number(fact.SampleFormat, AV_SAMPLE_FMT_NONE, AV_SAMPLE_FMT_NB - 1) ||
                !Number(fact.Duration, 0, kLargest) || !Tags(fact.Tags) || !Text(fact.SoundLanguage) ||
                !Text(fact.LeftOut))
                return false;
        if (!Number(record.DesireVideoWidth, 0, INT32_MAX) ||
            !Number(record.DesireVideoHeight, 0, INT32_MAX) || !Text(record.PadColor) ||
            !Number(record.KeepAspect, 0, 1) || !Number(record.DesireAudioChannels, 0, INT32_MAX) ||
            !Number(record.DesireAudioSampleRate, 0, INT32_MAX) || !Number(record.DisableAudio, 0, 1) ||
            !Number(record.DisableVideo, 0, 1))
            return false;
        // The record is handed over only once all of it was read, so a failure midway leaves join
        // empty, though facts may be partly filled.
        join = std::move(record);
        return true;
    }
    // Decoders ask this last: a body with extra bytes after its final field is refused as well as
    // one that is too short.
    bool AtEnd() const { return at_ == body_.size(); }

private:
    // All or nothing: when too few bytes are left, neither the target nor the position changes.
    bool Take(void* out, size_t size) {
        if (size > body_.size() - at_)
            return false;
        std::memcpy(out, body_.data() + at_, size);
        at_ += size;
        return true;
    }
    const std::string& body_;
    size_t at_ = 0;
};

// Copying bytes avoids any alignment demand; the width on the wire is that of T, so callers cast
// to the exact type they want.
template <typename T> void Put(std::string& to, T value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    to.append(bytes, sizeof bytes);
}

template <typename T> T Get(const char* from) {
    T value;
    std::memcpy(&value, from, sizeof value);
    return value;
}

} // namespace

// The fields take 4 + 2 + 2 + 4 bytes, which makes the 12 of kHeaderSize; DecodeHeader relies on
// these offsets.
std::string EncodeHeader(TMessageType type, size_t bodySize) {
    std::string header;
    Put(header, kMagic);
    Put(header, kProtocolVersion);
    Put(header, static_cast<uint16_t>(type));
    Put(header, static_cast<uint32_t>(bodySize));
    return header;
}

// The caller must supply kHeaderSize readable bytes. Type and length are set even when the answer
// is false and mean nothing then. The length limit lets a receiver refuse a header before making
// room for its body; exactly kMaxBody still passes.
bool DecodeHeader(const char* header, TMessageType& type, uint32_t& bodySize) {
    const auto kind = Get<uint16_t>(header + 6);
    bodySize = Get<uint32_t>(header + 8);
    type = static_cast<TMessageType>(kind);
    return Get<uint32_t>(header) == kMagic && Get<uint16_t>(header + 4) == kProtocolVersion && kind >= 1 &&
           kind <= kLastMessageType && bodySize <= kMaxBody;
}

// The output file's descriptor is not part of the body; it is passed to the channel's Send beside
// it.
std::string EncodeTaskOrder(const TTaskOrder& order) {
    return TBodyWriter()
        .Number(order.Index)
        .Number(order.CheckedAs)
        .Number(static_cast<int64_t>(order.Priority))
        .Number(order.Paused)
        .Text(order.InputName)
        .Text(order.InputOptions)
        .Text(order.OutputName)
        .Text(order.OutputOptions)
        .Join(order.Join, order.JoinFacts)
        .Take();
}

bool DecodeTaskOrder(const std::string& body, TTaskOrder& order) {
    TBodyReader reader(body);
    // The && chain fixes the reading order and stops at the first bad field. CheckedAs may be 0,
    // meaning no check to look up, whereas the check messages below demand a number from 1.
    return reader.Number(order.Index, 0, INT32_MAX) && reader.Number(order.CheckedAs, 0, kLargest) &&
           reader.Number(order.Priority, 0, static_cast<int64_t>(TThreadPriority::tpHighest)) &&
           reader.Number(order.Paused, 0, 1) && reader.Text(order.InputName) &&
           reader.Text(order.InputOptions) && reader.Text(order.OutputName) &&
           reader.Text(order.OutputOptions) && reader.Join(order.Join, order.JoinFacts) && reader.AtEnd();
}

std::string EncodeCheckOrder(const TCheckOrder& order) {
    return TBodyWriter().Number(order.Number).Text(order.Name).Text(order.Options).Take();
}

bool DecodeCheckOrder(const std::string& body, TCheckOrder& order) {
    TBodyReader reader(body);
    return reader.Number(order.Number, 1, kLargest) && reader.Text(order.Name) &&
           reader.Text(order.Options) && reader.AtEnd();
}

std::string EncodeCheckAnswer(const TCheckAnswer& answer) {
    return TBodyWriter().Number(answer.Number).Text(answer.Error).Take();
}

bool DecodeCheckAnswer(const std::string& body, TCheckAnswer& answer) {
    TBodyReader reader(body);
    return reader.Number(answer.Number, 1, kLargest) && reader.Text(answer.Error) && reader.AtEnd();
}

std::string EncodeProgress(const TProgressInfo& info) {
    // Quality and BitRate travel as their raw bits inside integers, so they arrive exactly as they
    // were. Being unsigned, the 32-bit pattern never turns negative when widened: 0x80000000 is
    // sent as 2147483648.
    uint32_t quality = 0;
    std::memcpy(&quality, &info.Quality, sizeof quality);
    int64_t bitRate = 0;
    std::memcpy(&bitRate, &info.BitRate, sizeof info.BitRate);
    return TBodyWriter()
        .Number(info.TaskIndex)
        .Number(info.FramesPerSecond)
        .Number(info.OutputTime)
        .Number(info.TotalTime)
        .Number(info.FrameNumber)
        .Number(quality)
        .Number(bitRate)
        .Number(info.OutputSize)
        .Take();
}

bool DecodeProgress(const std::string& body, TProgressInfo& info) {
    TBodyReader reader(body);
    uint32_t quality = 0;
    int64_t bitRate = 0;
    // Times, frame number, size and the bit rate's pattern have no range check, so negative values
    // pass; for the bit rate that is needed, since a set top bit makes the integer negative.
    if (!(reader.Number(info.TaskIndex, 0, INT32_MAX) && reader.Number(info.FramesPerSecond, 0, INT32_MAX) &&
          reader.Number(info.OutputTime) && reader.Number(info.TotalTime) &&
          reader.Number(info.FrameNumber) && reader.Number(quality, 0, UINT32_MAX) &&
          reader.Number(bitRate) && reader.Number(info.OutputSize) && reader.AtEnd()))
        return false;
    std::memcpy(&info.Quality, &quality, sizeof info.Quality);
    std::memcpy(&info.BitRate, &bitRate, sizeof info.BitRate);
    return true;
}

std::string EncodeTaskEnd(const TTerminateInfo& info) {
    return TBodyWriter()
        .Number(info.TaskIndex)
        .Number(info.Completed)
        .Number(info.Failed)
        .Text(info.ErrorText)
        .Take();
}

// The index must be 0 or more, so the closing event with index -1 cannot come from a worker; the
// job makes that one itself.
bool DecodeTaskEnd(const std::string& body, TTerminateInfo& info) {
    TBodyReader reader(body);
    return reader.Number(info.TaskIndex, 0, INT32_MAX) && reader.Number(info.Completed, 0, 1) &&
           reader.Number(info.Failed, 0, 1) && reader.Text(info.ErrorText) && reader.AtEnd();
}

std::string EncodeWorkerStart(const TWorkerStart& start) {
    TBodyWriter writer;
    // The test field exists only in builds with the switch, so both ends must be built alike:
    // otherwise the reader finds a text missing or bytes left over and refuses the message.
    writer.Number(start.Ticket).Text(start.Folder);
#ifdef ORVIA_WORKER_TEST_FAULTS
    writer.Text(start.TestFault);
#endif
    return writer.Take();
}

bool DecodeWorkerStart(const std::string& body, TWorkerStart& start) {
    TBodyReader reader(body);
    return reader.Number(start.Ticket, 1, kLargest) && reader.Text(start.Folder) &&
#ifdef ORVIA_WORKER_TEST_FAULTS
           reader.Text(start.TestFault) &&
#endif
           reader.AtEnd();
}

std::string EncodeWorkerNews(const TWorkerNews& news) {
    return TBodyWriter().Number(news.Ticket).Text(news.Text).Take();
}

// An empty Text is valid and has a meaning of its own, so it is not refused here.
bool DecodeWorkerNews(const std::string& body, TWorkerNews& news) {
    TBodyReader reader(body);
    return reader.Number(news.Ticket, 1, kLargest) && reader.Text(news.Text) && reader.AtEnd();
}

std::string EncodeNumber(int64_t value) {
    return TBodyWriter().Number(value).Take();
}

// Zero is accepted because task indexes start there; negatives are refused, which lets a caller
// use -1 for "no number yet".
bool DecodeNumber(const std::string& body, int64_t& value) {
    TBodyReader reader(body);
    return reader.Number(value, 0, kLargest) && reader.AtEnd();
}

} // namespace ff::worker
