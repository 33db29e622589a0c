// A disk that fills up under a task: the task fails, and its error names the output file and the
// first reason, not a later one from closing the file.
#include "MediaFixtures.h"
#include "TranscoderMedia.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace transcoder_test;
namespace fs = std::filesystem;

namespace {

// Runs the job in a child process whose files may not grow past `limit` bytes; returns what the
// task reported: "F" or "C" (failed or completed), then its error text.
std::string RunWithFileLimit(const std::string& input, const std::string& output, const std::string& options,
                             rlim_t limit) {
    int channel[2];
    if (pipe(channel) != 0)
        return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead
        const rlimit small{limit, limit};
        setrlimit(RLIMIT_FSIZE, &small);
        const TJobResult job = RunJob(input, "", output, options);
        const std::string report =
            job.Error.empty() ? (job.Task.Failed ? "F" : "C") + job.Task.ErrorText : "refused " + job.Error;
        if (write(channel[1], report.data(), report.size()) < 0)
            _exit(2);
        _exit(0);
    }
    close(channel[1]);
    std::string report;
    char buffer[512];
    ssize_t n;
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, n);
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return report;
}

TEST(WriteFailure, FullDiskFailsTheTaskNamingTheFileAndWhy) {
    const std::string input = BusyClip(); // several MB
    for (const char* options : {" -c copy", " -c:v libx264"}) {
        const std::string output = TempFolder("full") + "/clip.mp4";
        const std::string report = RunWithFileLimit(input, output, options, 256 * 1024);
        ASSERT_FALSE(report.empty()) << options;
        EXPECT_EQ(report[0], 'F') << report;
        EXPECT_NE(report.find("\"" + output + "\""), std::string::npos) << report;
        EXPECT_NE(report.find("File too large"), std::string::npos) << report;
        EXPECT_FALSE(fs::exists(output)); // a retry after freeing space finds the name free
    }
}

} // namespace
