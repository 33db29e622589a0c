/*
 * Walks the process entries of /proc to tell which processes are alive and who their parent is;
 * one that has ended but was not yet waited for (state Z) counts as gone in both answers.
 */
#include "ProcessTree.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace worker_test {
namespace {

namespace fs = std::filesystem;

// The name, state and parent in a /proc/PID/stat file; false when it is gone.
bool ReadStat(const fs::path& file, std::string& name, char& state, int& parent) {
    std::ifstream stat(file);
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The name stands in parentheses and may hold spaces or parentheses itself, so it ends at the
    // last ')': "7 (a) b) S 1" gives the name "a) b", state S and parent 1.
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return false;
    name = line.substr(open + 1, close - open - 1);
    return std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2;
}

} // namespace

std::map<int, std::string> LiveChildren(int parent) {
    std::map<int, std::string> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::string name;
        char state = 0;
        int parentOf = 0;
        if (ReadStat(entry.path() / "stat", name, state, parentOf) && parentOf == parent && state != 'Z')
            children[std::atoi(entry.path().filename().c_str())] = name;
    }
    return children;
}

bool Lives(int pid) {
    std::string name;
    char state = 0;
    int parent = 0;
    return ReadStat("/proc/" + std::to_string(pid) + "/stat", name, state, parent) && state != 'Z';
}

} // namespace worker_test
