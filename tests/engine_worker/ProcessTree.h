// The processes a test's program starts, as the system shows them.
#pragma once

#include <map>
#include <string>

namespace worker_test {

// The live (not yet ended) children of process `parent` by pid, with their program names as the
// system shows them (15 characters at most).
std::map<int, std::string> LiveChildren(int parent);

// Process `pid` has not ended (a zombie has).
bool Lives(int pid);

} // namespace worker_test
