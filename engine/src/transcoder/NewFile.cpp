/*
 * Holds a regular file by its descriptor, together with the device and inode numbers that identify
 * it. Create and Adopt both go through Take, which records that identity; Named compares it with
 * what the path leads to now, and Unlink and Remove delete the name only on a match.
 */
#include "NewFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace ff {

TNewFile::~TNewFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool TNewFile::Create(const std::string& fileName, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path path(fileName);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "The output folder \"" + folder.string() + "\" does not exist";
        return false;
    }
    // O_EXCL makes the existence check and the creation one step; a symbolic link at the name also
    // fails with EEXIST.
    const int fd = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Take(fileName, fd))
        return true;
    // Saved first, since building the message may change errno.
    const int why = errno;
    error = why == EEXIST ? "The output file \"" + fileName + "\" exists already"
                          : "Cannot create the output file \"" + fileName + "\": " + std::strerror(why);
    return false;
}

bool TNewFile::Adopt(const std::string& fileName, int fd, std::string& error) {
    if (Take(fileName, fd))
        return true;
    error = "The output file \"" + fileName + "\" was not handed over";
    return false;
}

bool TNewFile::Take(const std::string& fileName, int fd) {
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int why = errno;
        if (fd >= 0)
            ::close(fd);
        errno = why;
        return false;
    }
    name_ = fileName;
    fd_ = fd;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    return true;
}

bool TNewFile::Named() const {
    struct stat info {};
    // lstat does not follow links, so a symbolic link at the name fails the match even if it
    // points to our file.
    return fd_ >= 0 && ::lstat(name_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
}

void TNewFile::Unlink() const {
    if (Named())
        ::unlink(name_.c_str());
}

void TNewFile::Remove() {
    if (fd_ < 0)
        return;
    // Must come before the close: Named needs fd_, and an open descriptor keeps the inode number
    // from being reused.
    Unlink();
    ::close(fd_);
    fd_ = -1;
}

} // namespace ff
