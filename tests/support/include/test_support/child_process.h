#pragma once
// Programs the tests start as child processes: the content server, the level tool, the PostgreSQL
// tools.

#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

// Where RunProgram keeps what the program writes on standard error.
enum class ErrorStream {
    WithOutput,  // in ProgramResult::output, interleaved with standard output as written
    Apart,       // in ProgramResult::errors
};

struct ProgramResult {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    std::string output;
    std::string errors;  // empty unless ErrorStream::Apart
};

// Runs a program (argv[0], looked up in PATH when it has no '/'; no shell) to its end. Throws
// std::runtime_error when it cannot be started.
ProgramResult RunProgram(const std::vector<std::string>& argv, ErrorStream errors = ErrorStream::WithOutput);

// A running program with its standard output on a pipe (standard error is inherited).
class ChildProcess {
   public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();  // kills (SIGKILL) and reaps a child that still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of its standard output without the newline; "" at end of output or after
    // timeoutMs without a whole line.
    std::string ReadLine(int timeoutMs);
    void Signal(int signal);
    // Waits for the child to end; returns its wait status.
    int Wait();
    pid_t pid() const { return pid_; }

   private:
    pid_t pid_ = -1;
    int stdout_ = -1;
    std::string buffered_;
    bool reaped_ = false;
};

}  // namespace test_support
