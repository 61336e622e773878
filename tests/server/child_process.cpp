/*
 * Starts programs with posix_spawnp and reads what they write through a pipe. Both ways in share
 * one pattern: make a close-on-exec pipe, call Spawn, then close the parent's write end so that
 * reading can reach end of file. RunProgram drains the pipe and then reaps the child, while
 * ChildProcess keeps the read end and the pid for later ReadLine, Signal and Wait calls.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

extern char** environ;

namespace vantorra::server::testing {

namespace {

pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd, bool stderrToStdout) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 has no close-on-exec flag, so it survives into the program while the
    // pipe's original descriptors close there.
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    if (stderrToStdout) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDERR_FILENO);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = -1;
    try {
        pid = Spawn(argv, pipeFds[1], true);
    } catch (...) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        throw;
    }
    close(pipeFds[1]);
    ProgramResult result;
    char buffer[4096];
    ssize_t got = 0;
    // The pipe is drained before waitpid: a child that fills it would block in write and never
    // end.
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<std::size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Exit code 3 gives 3; a child ended by a signal gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    try {
        pid_ = Spawn(argv, pipeFds[1], false);
    } catch (...) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        throw;
    }
    close(pipeFds[1]);
    stdout_ = pipeFds[0];
}

ChildProcess::~ChildProcess() {
    if (!reaped_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        Wait();
    }
    if (stdout_ >= 0) close(stdout_);
}

std::string ChildProcess::ReadLine(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const std::size_t newline = buffered_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The deadline covers the whole call. On a timeout a partial line stays in buffered_, and
        // the next call completes it.
        if (left.count() <= 0) return {};
        pollfd watched{stdout_, POLLIN, 0};
        if (poll(&watched, 1, static_cast<int>(left.count())) <= 0) return {};
        char buffer[1024];
        const ssize_t got = read(stdout_, buffer, sizeof buffer);
        if (got <= 0) return {};
        buffered_.append(buffer, static_cast<std::size_t>(got));
    }
}

void ChildProcess::Signal(int signal) {
    if (!reaped_) kill(pid_, signal);
}

int ChildProcess::Wait() {
    int status = 0;
    // After reaping, the system may give the pid to another process, so reaped_ keeps Wait and
    // Signal from using it again.
    if (!reaped_) {
        waitpid(pid_, &status, 0);
        reaped_ = true;
    }
    return status;
}

}  // namespace vantorra::server::testing
