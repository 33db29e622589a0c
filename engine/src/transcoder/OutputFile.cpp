#include "OutputFile.h"

#include "FFError.h"
#include "LocalFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace ff {

const AVOutputFormat* ChooseContainer(const std::string& fileName, const std::string& forcedFormat,
                                      const std::string& inputFormatName, std::string& error) {
    if (!forcedFormat.empty()) {
        const AVOutputFormat* format = av_guess_format(forcedFormat.c_str(), nullptr, nullptr);
        if (!format)
            error = "Unknown output format \"" + forcedFormat + "\"";
        return format;
    }
    const std::filesystem::path path(fileName);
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
        begin = end + 1;
    }
    error = "The output file \"" + fileName + "\" has no extension to choose its container by";
    return nullptr;
}

bool CreateNewFile(const std::string& fileName, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path path(fileName);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "The output folder \"" + folder.string() + "\" does not exist";
        return false;
    }
    if (fs::exists(fs::symlink_status(path, ec))) {
        error = "The output file \"" + fileName + "\" exists already";
        return false;
    }
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int why = errno;
        error = why == EEXIST ? "The output file \"" + fileName + "\" exists already"
                              : "Cannot create the output file \"" + fileName + "\": " + std::strerror(why);
        return false;
    }
    ::close(fd);
    return true;
}

TOutputFile::~TOutputFile() {
    // A trial build's memory buffer is ours to free; FormatOutputPtr only closes files it opened.
    if (intoMemory_ && context_ && context_->pb) {
        uint8_t* buffer = nullptr;
        avio_close_dyn_buf(context_->pb, &buffer);
        av_free(buffer);
        context_->pb = nullptr;
    }
}

int TOutputFile::Open(const AVOutputFormat* format, const std::string& fileName, bool intoMemory,
                      std::string& error) {
    fileName_ = fileName;
    intoMemory_ = intoMemory;
    AVFormatContext* raw = nullptr;
    int ret = avformat_alloc_output_context2(&raw, format, nullptr, fileName.c_str());
    if (ret < 0) {
        error = FFErrorText("Cannot prepare the output file", ret, fileName);
        return ret;
    }
    context_.reset(raw);
    if (format->flags & AVFMT_NOFILE)
        return 0;
    ret = intoMemory ? avio_open_dyn_buf(&context_->pb)
                     : avio_open(&context_->pb, LocalFileUrl(fileName).c_str(), AVIO_FLAG_WRITE);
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
    const int ret = av_interleaved_write_frame(context_.get(), packet);
    if (ret < 0) {
        error = FFErrorText("Cannot write to the output file", ret, fileName_);
        return ret;
    }
    if (context_->pb)
        bytesWritten_.store(avio_tell(context_->pb));
    return 0;
}

int TOutputFile::Finish(std::string& error) {
    if (!headerWritten_)
        return 0;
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
