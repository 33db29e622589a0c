// Every file the engine reads is opened here, and every file it writes is named here. The name is always a
// local file: the "file:" prefix keeps a name like "concat:a|b", "pipe:" or "http:x" from choosing another
// protocol, and the protocol white list keeps playlists and references inside the file from reaching anything
// else. A blocking open or read gives up once `stop` (null: never) turns true. How much of a file is read to
// learn its streams is chosen here, once for every input.
#pragma once

#include "FFPtr.h"

#include <atomic>
#include <string>

namespace ff {

// 0 with the opened container in `opened`, or an AVERROR.
int OpenLocalInput(const std::string& fileName, const AVInputFormat* format, const std::atomic<bool>* stop,
                   FormatInputPtr& opened);

// The name under which FFmpeg writes the local file `fileName` and nothing else.
std::string LocalFileUrl(const std::string& fileName);

} // namespace ff
