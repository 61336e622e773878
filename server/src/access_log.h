#pragma once
// The structured access log: one JSON object per line per answered request. It never holds
// tokens, query strings or bodies.

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace vantorra::server {

struct AccessRecord {
    std::string_view time;  // RFC 3339
    std::string_view remote;
    std::string_view method;
    std::string_view path;
    int status = 0;
    std::size_t bytes = 0;
    double milliseconds = 0;
    std::string_view playerId;  // "" when the request was not signed in
};

class AccessLog {
   public:
    // "-" for standard error, "off" for none, else a file opened for appending.
    explicit AccessLog(const std::string& destination);
    ~AccessLog();
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    bool enabled() const { return file_ != nullptr; }
    void Write(const AccessRecord& record);

   private:
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    std::mutex mutex_;
};

}  // namespace vantorra::server
