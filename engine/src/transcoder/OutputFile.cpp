/*
 * Picks an FFmpeg muxer and drives it into either a memory buffer or a descriptor the caller keeps
 * open. The calls go Open, AddStream for the streams, WriteHeader, Write for the packets, then
 * Finish. Custom I/O callbacks carry the muxer's reads, writes and seeks to the descriptor, and
 * the destructor takes that I/O apart before the format context goes. A muxer that does its own
 * I/O leaves pb null, which the later steps check.
 */
#include "OutputFile.h"

#include "FFError.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace ff {
namespace {

// Writes of a quarter megabyte, as FFmpeg's own file output makes.
constexpr int kFileBufferSize = 1 << 18;

int WriteToDescriptor(void* opaque, uint8_t* data, int size) {
    // The descriptor's number itself travels in the opaque pointer, so there is nothing to
    // allocate or free.
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(opaque));
    int done = 0;
    while (done < size) {
        // write may take fewer bytes than asked: of 1000 bytes it may take 600, and the next round
        // offers the 400 left.
        const ssize_t n = ::write(fd, data + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return AVERROR(errno);
        done += static_cast<int>(n);
    }
    return done;
}

int ReadFromDescriptor(void* opaque, uint8_t* data, int size) {
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(opaque));
    ssize_t n;
    do
        n = ::read(fd, data, static_cast<size_t>(size));
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return AVERROR(errno);
    // FFmpeg wants AVERROR_EOF at the end of the data, where read gives 0.
    return n == 0 ? AVERROR_EOF : static_cast<int>(n);
}

int64_t SeekInDescriptor(void* opaque, int64_t offset, int whence) {
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(opaque));
    // A size query must leave the position alone, so it is answered before lseek.
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is FFmpeg's own flag and means nothing to lseek.
    const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

} // namespace

const AVOutputFormat* ChooseContainer(const std::string& fileName, const std::string& forcedFormat,
                                      const std::string& inputFormatName, std::string& error) {
    if (!forcedFormat.empty()) {
        const AVOutputFormat* format = av_guess_format(forcedFormat.c_str(), nullptr, nullptr);
        if (!format)
            error = "Unknown output format \"" + forcedFormat + "\"";
        return format;
    }
    const std::filesystem::path path(fileName);
    // An extension that no muxer knows is an error here; the input's container is tried only for a
    // name without one.
    if (path.has_extension()) {
        const AVOutputFormat* format = av_guess_format(nullptr, fileName.c_str(), nullptr);
        if (!format)
            error = "No container is known for the extension \"" + path.extension().string() + "\"";
        return format;
    }
    // "mov,mp4,m4a,3gp,3g2,mj2": the first name that is also a muxer.
    size_t begin = 0;
    while (begin < inputFormatName.size()) {
        size_t end = inputFormatName.find(',', begin);
        if (end == std::string::npos)
            end = inputFormatName.size();
        const std::string name = inputFormatName.substr(begin, end - begin);
        if (const AVOutputFormat* format = av_guess_format(name.c_str(), nullptr, nullptr))
            return format;
        // Steps over the comma. For "matroska,webm" the names begin at 0 and 9; after the last,
        // begin is 14, past the size of 13, and the loop ends.
        begin = end + 1;
    }
    error = "The output file \"" + fileName + "\" has no extension to choose its container by";
    return nullptr;
}

TOutputFile::~TOutputFile() {
    // Our own I/O contexts are ours to free; FormatOutputPtr only closes files it opened.
    if (!context_ || !context_->pb)
        return;
    if (intoMemory_) {
        uint8_t* buffer = nullptr;
        avio_close_dyn_buf(context_->pb, &buffer);
        av_free(buffer);
    } else if (fd_ >= 0) {
        // Bytes still buffered reach the file first. The buffer is freed through the context
        // because avio may have replaced the one given to it.
        avio_flush(context_->pb);
        av_freep(&context_->pb->buffer);
        avio_context_free(&context_->pb);
    }
    context_->pb = nullptr;
}

int TOutputFile::Open(const AVOutputFormat* format, const std::string& fileName, int fd, std::string& error) {
    fileName_ = fileName;
    intoMemory_ = fd < 0;
    AVFormatContext* raw = nullptr;
    int ret = avformat_alloc_output_context2(&raw, format, nullptr, fileName.c_str());
    if (ret < 0) {
        error = FFErrorText("Cannot prepare the output file", ret, fileName);
        return ret;
    }
    // Owned from here on, so the error returns below need no cleanup of it.
    context_.reset(raw);
    if (format->flags & AVFMT_NOFILE)
        return 0;
    if (intoMemory_) {
        ret = avio_open_dyn_buf(&context_->pb);
    } else {
        auto* buffer = static_cast<unsigned char*>(av_malloc(kFileBufferSize));
        void* opaque = reinterpret_cast<void*>(static_cast<intptr_t>(fd));
        context_->pb = buffer ? avio_alloc_context(buffer, kFileBufferSize, 1, opaque, ReadFromDescriptor,
                                                   WriteToDescriptor, SeekInDescriptor)
                              : nullptr;
        // The context owns the buffer once it exists. fd_ is set only then, and tells the
        // destructor which teardown applies.
        if (context_->pb) {
            fd_ = fd;
            // Whole buffers go to the file: a write call after every packet, the muxer's default for
            // an output it cannot tell is a file, costs more than the copy itself.
            context_->flush_packets = 0;
        } else {
            av_free(buffer);
        }
        ret = context_->pb ? 0 : AVERROR(ENOMEM);
    }
    if (ret < 0)
        error = FFErrorText("Cannot open the output file", ret, fileName);
    return ret;
}

AVStream* TOutputFile::AddStream(std::string& error) {
    AVStream* stream = avformat_new_stream(context_.get(), nullptr);
    if (!stream)
        error = FFErrorText("Cannot add a stream to the output file", AVERROR(ENOMEM), fileName_);
    return stream;
}

int TOutputFile::WriteHeader(std::string& error) {
    const int ret = avformat_write_header(context_.get(), nullptr);
    if (ret < 0) {
        error = FFErrorText("The container refused the streams of the output file", ret, fileName_);
        return ret;
    }
    headerWritten_ = true;
    return 0;
}

int TOutputFile::Write(AVPacket* packet, std::string& error) {
    // The muxer may hold packets back to order the streams by decoding time, so the count below
    // can lag behind what was handed in.
    const int ret = av_interleaved_write_frame(context_.get(), packet);
    if (ret < 0) {
        error = FFErrorText("Cannot write to the output file", ret, fileName_);
        return ret;
    }
    if (context_->pb)
        bytesWritten_.store(avio_tell(context_->pb));
    return 0;
}

bool TOutputFile::PlaysStreamsFromFirstPacket() const {
    return std::strcmp(context_->oformat->name, "avi") == 0;
}

int TOutputFile::Finish(std::string& error) {
    if (!headerWritten_)
        return 0;
    // Cleared before the trailer is tried, so a second call returns 0 and writes no second
    // trailer.
    headerWritten_ = false;
    const int ret = av_write_trailer(context_.get());
    if (ret < 0) {
        error = FFErrorText("Cannot finish the output file", ret, fileName_);
        return ret;
    }
    if (context_->pb) {
        avio_flush(context_->pb);
        bytesWritten_.store(avio_tell(context_->pb));
    }
    return 0;
}

} // namespace ff
