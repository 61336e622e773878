#pragma once
// Programs the server tests start: the PostgreSQL tools and the content server itself.

#include <sys/types.h>

#include <string>
#include <vector>

namespace vantorra::server::testing {

// Runs a program to its end (no shell); returns its exit status and what it wrote on standard
// output and standard error together.
struct ProgramResult {
    int status = -1;
    std::string output;
};
ProgramResult RunProgram(const std::vector<std::string>& argv);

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

}  // namespace vantorra::server::testing
