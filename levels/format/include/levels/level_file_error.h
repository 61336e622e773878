#pragma once
// The one error kind of the level data and storage code: a record file that cannot be read or
// written (bad JSON, a member of the wrong type, a number a 32-bit float cannot hold, a refused
// level name, a failed file system call).

#include <stdexcept>
#include <string>
#include <utility>

namespace vantorra {

class LevelFileError : public std::runtime_error {
   public:
    // `member` is the record member the error is about ("" when none), `line` the 1-based line of
    // the text where it was found (0 when unknown). Both are already part of what().
    explicit LevelFileError(const std::string& message, std::string member = {}, int line = 0)
        : std::runtime_error(message), member_(std::move(member)), line_(line) {}

    const std::string& member() const { return member_; }
    int line() const { return line_; }

   private:
    std::string member_;
    int line_ = 0;
};

}  // namespace vantorra
