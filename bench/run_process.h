#pragma once

// Runs another program from a benchmark, as a user would start it.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vyp::bench {

// Runs `argv` without a shell, its output into `output` and its errors discarded, and
// waits for it. `one_omp_thread` sets OMP_THREAD_LIMIT=1 for it (otherwise unset). Fills
// `usage` with the child's resource use (peak memory in ru_maxrss, kB); returns its exit
// status, or -1 when it did not exit normally.
inline int run_process(const std::vector<std::string>& argv, rusage* usage = nullptr,
                       const std::filesystem::path& output = "/dev/null",
                       bool one_omp_thread = false) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (one_omp_thread) {
            setenv("OMP_THREAD_LIMIT", "1", 1);
        } else {
            unsetenv("OMP_THREAD_LIMIT");
        }
        if (!freopen(output.c_str(), "w", stdout) || !freopen("/dev/null", "w", stderr)) {
            _exit(126);
        }
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage ignored{};
    wait4(pid, &status, 0, usage ? usage : &ignored);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vyp::bench
