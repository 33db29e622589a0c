// A join read as a task's input: one video stream and one sound stream of decoded frames, as
// packets the task decodes like any other input: pictures wrapped whole
// (AV_CODEC_ID_WRAPPED_AVFRAME), sound as interleaved PCM of the join's sample format. A
// thread of its own decodes the files one after another, each as one segment, and keeps a few
// frames ready, so the next pictures are decoded while the encoder works; only the file being
// decoded is open.
#pragma once

#include "JoinRegistry.h"
#include "PacketSource.h"

namespace ff {

// Makes the "ffjoin" input format known: an input of that format is named by a joiner's number.
// Calling it again is harmless.
void RegisterJoinInput();

// A reader of the join `record`, its files' facts read again (for a process that got the record).
std::unique_ptr<TPacketSource> OpenJoinRecord(const TJoinRecord& record, const std::atomic<bool>* abort,
                                              std::string& error);
// The same with the facts the joiner read as the files were added, one per file: the join is laid
// out as the joiner showed it, and a file that changed since is told of as it is read.
std::unique_ptr<TPacketSource> OpenJoinRecord(const TJoinRecord& record, std::vector<TJoinFacts> facts,
                                              const std::atomic<bool>* abort, std::string& error);

} // namespace ff
