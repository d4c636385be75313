// Runs the built game as a user's shell would: arguments quoted, the user's data folder pointed where the
// test says (so nothing of the user's is touched), and the run cut off by `timeout` so that a hang ends
// with status 124 rather than hanging the test.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/app/TolvoExecutable.h"

namespace app_test {

struct RunResult {
    int status = -1;
    std::string output;  // standard output and standard error together, or standard error alone
};

inline std::string Quoted(const std::string& argument) {
    std::string quoted = "'";
    for (const char character : argument) {
        quoted += character == '\'' ? std::string("'\\''") : std::string(1, character);
    }
    return quoted + "'";
}

// Which of the run's outputs is kept.
enum class Output { Both, ErrorOnly };

inline RunResult RunGame(const std::string& dataHome, const std::vector<std::string>& arguments, int timeoutSeconds,
                         Output output = Output::Both) {
    std::string command = "XDG_DATA_HOME=" + Quoted(dataHome) + " timeout " + std::to_string(timeoutSeconds) + " " +
                          Quoted(TOLVO_EXECUTABLE);
    for (const std::string& argument : arguments) {
        command += " " + Quoted(argument);
    }
    command += output == Output::Both ? " 2>&1" : " 2>&1 >/dev/null";
    RunResult run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.output.append(buffer, count);
    }
    const int wait = pclose(pipe);
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait);
    return run;
}

}  // namespace app_test
