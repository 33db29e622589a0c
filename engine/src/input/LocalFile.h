// Every file the engine reads is opened here, and every file it writes is named here. The name is always a
// local file: the "file:" prefix keeps a name like "concat:a|b", "pipe:" or "http:x" from choosing another
// protocol, and the protocol white list keeps playlists and references inside the file from reaching anything
// else. Only a regular file is opened: a named pipe would block the open until something writes into it, and
// a device, socket or folder holds no media file. A blocking open or read gives up once `stop` (null: never)
// turns true. How much of a file is read to learn its streams is chosen here, once for every input.
#pragma once

#include "FFPtr.h"

#include <atomic>
#include <string>

namespace ff {

// Empty when `fileName` names a regular file with something in it (or names nothing, which the open
// reports), else why it cannot be a media file.
std::string LocalFileRefusal(const std::string& fileName);

// True with the opened container in `opened`, its streams read and their pictures within the size
// limit, else false with the reason in `error`.
bool OpenLocalInput(const std::string& fileName, const AVInputFormat* format, const std::atomic<bool>* stop,
                    FormatInputPtr& opened, std::string& error);

// The name under which FFmpeg writes the local file `fileName` and nothing else.
std::string LocalFileUrl(const std::string& fileName);

} // namespace ff
