#pragma once
// Configuration of the content service, from its command line.

#include <stdexcept>
#include <string>
#include <vector>

#include "online/protocol.h"

namespace vantorra::server {

struct ServerConfig {
    std::string listenHost = "127.0.0.1";  // loopback unless told otherwise
    int listenPort = 8080;                 // 0 picks a free port
    // "sqlite:PATH" or a PostgreSQL URL ("postgresql://..." or "postgres://...").
    std::string database = "sqlite:vantorra-content.db";
    std::string levelTagId = std::string(protocol::kDefaultLevelTagId);
    std::string levelInfoTagId = std::string(protocol::kDefaultLevelInfoTagId);
    protocol::Limits limits;
    // Token buckets: each holds this many requests and refills at this rate per minute; 0 turns
    // the limit off.
    int ratePerPlayerPerMinute = 600;
    int ratePerAddressPerMinute = 1200;
    // Worker threads. Each open keep-alive connection occupies one while it stays open, so this is
    // also the number of connections served at once.
    int threads = 128;
    int databaseConnections = 16;  // PostgreSQL connections per server process (SQLite: per thread)
    // "-" for standard error, "off", or a file to append to.
    std::string accessLog = "-";
};

class ConfigError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
};

// Parses the arguments after the program name. Throws ConfigError with a readable message on an
// unknown option or a bad value.
ServerConfig ParseCommandLine(const std::vector<std::string>& arguments);

std::string CommandLineHelp();

}  // namespace vantorra::server
