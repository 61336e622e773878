/*
 * Starts programs with posix_spawnp and reads their output through pipes. Spawn connects the
 * child's streams to the write ends; the parent then closes its own copies, so that reading ends
 * when the last writer is gone. RunProgram drains the pipes to the end and only then reaps the
 * child. ChildProcess keeps the read end for line-by-line reading with a timeout, and its reaped_
 * flag makes sure that the child is waited for once and not signalled afterwards.
 */
#include "test_support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <stdexcept>

extern char** environ;

namespace test_support {

namespace {

// Both ends of a pipe, closed with the object unless taken.
class Pipe {
   public:
    Pipe() {
        int fds[2];
        // O_CLOEXEC keeps the pipe's own descriptors out of started programs; the copies that dup2
        // makes in the child do not carry the flag and stay open.
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        readEnd_ = fds[0];
        writeEnd_ = fds[1];
    }
    ~Pipe() {
        CloseWriteEnd();
        if (readEnd_ >= 0) close(readEnd_);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int readEnd() const { return readEnd_; }
    int writeEnd() const { return writeEnd_; }
    // Once the child holds its copy: the parent's copy must go, or reading never sees the end.
    void CloseWriteEnd() {
        if (writeEnd_ >= 0) close(writeEnd_);
        writeEnd_ = -1;
    }
    // Hands the descriptor to the caller, who must close it; the -1 keeps the destructor from
    // doing so.
    int TakeReadEnd() {
        const int fd = readEnd_;
        readEnd_ = -1;
        return fd;
    }

   private:
    int readEnd_ = -1, writeEnd_ = -1;
};

// Starts argv with its standard output on `stdoutFd` and its standard error on `stderrFd` (-1:
// inherited).
pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd, int stderrFd) {
    std::vector<char*> args;
    // The pointers lead into argv's strings, so argv must outlive the call; the list must end with
    // a null pointer.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    if (stderrFd >= 0) posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number instead of setting errno.
    if (error != 0) throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

// Appends what can be read from `fd` to `text`; false at the end of the stream.
bool ReadSome(int fd, std::string& text) {
    char buffer[4096];
    ssize_t got = 0;
    do {
        got = read(fd, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    // A read error ends the stream just as end of file does.
    if (got <= 0) return false;
    text.append(buffer, static_cast<std::size_t>(got));
    return true;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, ErrorStream errors) {
    Pipe output;
    std::optional<Pipe> errorOutput;
    if (errors == ErrorStream::Apart) errorOutput.emplace();
    // Without a separate error pipe both streams share one write end, which keeps their output in
    // the order written.
    const pid_t pid =
        Spawn(argv, output.writeEnd(), errorOutput ? errorOutput->writeEnd() : output.writeEnd());
    output.CloseWriteEnd();
    if (errorOutput) errorOutput->CloseWriteEnd();

    // Both streams are drained together, so a program that fills one pipe never blocks.
    ProgramResult result;
    pollfd watched[2] = {{output.readEnd(), POLLIN, 0},
                         {errorOutput ? errorOutput->readEnd() : -1, POLLIN, 0}};
    std::string* texts[2] = {&result.output, &result.errors};
    while (watched[0].fd >= 0 || watched[1].fd >= 0) {
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Any event leads to a read, including a hang-up without data: that read returns 0 and
        // retires the descriptor.
        for (int i = 0; i < 2; ++i)
            if (watched[i].fd >= 0 && watched[i].revents != 0 && !ReadSome(watched[i].fd, *texts[i]))
                watched[i].fd = -1;  // poll passes over negative descriptors
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status and gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    Pipe output;
    pid_ = Spawn(argv, output.writeEnd(), -1);
    output.CloseWriteEnd();
    stdout_ = output.TakeReadEnd();
}

ChildProcess::~ChildProcess() {
    if (!reaped_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        // Reaps the killed child, so no zombie remains.
        Wait();
    }
    if (stdout_ >= 0) close(stdout_);
}

std::string ChildProcess::ReadLine(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        // One read may bring several lines. With "a\nb\nc" buffered, two calls return "a" and "b"
        // without reading, and "c" waits for its newline.
        const std::size_t newline = buffered_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return line;
        }
        // Recomputed each round, so output arriving in small pieces cannot stretch the total wait.
        // On a timeout the partial line stays in buffered_ for the next call.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        pollfd watched{stdout_, POLLIN, 0};
        if (poll(&watched, 1, static_cast<int>(left.count())) <= 0) return {};
        if (!ReadSome(stdout_, buffered_)) return {};
    }
}

void ChildProcess::Signal(int signal) {
    // Once the child is reaped, the system may give its pid to another process.
    if (!reaped_) kill(pid_, signal);
}

int ChildProcess::Wait() {
    int status = 0;
    if (!reaped_) {
        waitpid(pid_, &status, 0);
        reaped_ = true;
    }
    return status;
}

}  // namespace test_support
