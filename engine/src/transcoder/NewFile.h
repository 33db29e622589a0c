// The file a task writes: created new (never over an existing name) and written through the
// descriptor of that creation, so a name swapped for another file in between is never written,
// truncated or removed. The task removes it when it holds nothing worth keeping.
#pragma once

#include <string>
#include <sys/types.h>

namespace ff {

class TNewFile {
public:
    TNewFile() = default;
    TNewFile(const TNewFile&) = delete;
    TNewFile& operator=(const TNewFile&) = delete;
    ~TNewFile(); // closes; the file stays

    // Creates `fileName` as a new empty file. False with the reason (exists, missing or read-only folder).
    bool Create(const std::string& fileName, std::string& error);
    // Takes `fd`, the descriptor another process got from Create(fileName); false with the reason
    // when it is no regular file.
    bool Adopt(const std::string& fileName, int fd, std::string& error);
    int Descriptor() const { return fd_; }
    // Removes the file, but only while its name still leads to the file we created; then closes it.
    void Remove();
    // Any thread: removes the name as Remove() does, the descriptor left open to whoever writes.
    void Unlink() const;
    // Its name still leads to the file we created: not removed, renamed or swapped.
    bool Named() const;

private:
    // Keeps `fd` as the file `fileName` when it is an open regular file; else closes it, errno kept.
    bool Take(const std::string& fileName, int fd);

    std::string name_;
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

} // namespace ff
