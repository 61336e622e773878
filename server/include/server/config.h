#pragma once
// Configuration of the content service, from its command line.

#include <cstdint>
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
    // the limit off. A request with a body counts as one more request for every started
    // rateBytesPerRequest bytes of it, so big uploads weigh more than small reads.
    int ratePerPlayerPerMinute = 600;
    int ratePerAddressPerMinute = 1200;
    std::int64_t rateBytesPerRequest = 64 * 1024;
    // New players one client address may sign in per hour (0 = no limit).
    int signInsPerAddressPerHour = 60;
    // Storage quotas (0 = no limit): items and data bytes per player, data bytes of the service.
    std::int64_t maxItemsPerPlayer = 1000;
    std::int64_t maxBytesPerPlayer = std::int64_t{256} * 1024 * 1024;
    std::int64_t maxStoredBytes = std::int64_t{64} * 1024 * 1024 * 1024;
    // A session not used for this many days ends (0 = never).
    int sessionIdleDays = 90;
    // Worker threads. Each open keep-alive connection occupies one while it stays open, so this is
    // also the number of connections served at once.
    int threads = 128;
    // Connections one client address may hold open at once (0 = no limit), and never more than a
    // quarter of the worker threads; connections from a trusted proxy do not count, the proxy
    // limits per client itself.
    int connectionsPerAddress = 32;
    // All of a request's headers must arrive within headerTimeout seconds of its first byte, all
    // of its body within bodyTimeout seconds of the headers.
    int headerTimeoutSeconds = 10;
    int bodyTimeoutSeconds = 120;
    // Addresses of proxies in front (nginx): their X-Real-IP header names the client.
    std::vector<std::string> trustedProxies;
    int databaseConnections = 16;  // PostgreSQL connections per server process (SQLite: per thread)
    // The longest a request waits for the database (a free connection, the write lock) before
    // it is answered 503.
    int databaseWaitMs = 5000;
    // Where uploads wait, in unnamed files, until they are checked and stored ("" = $TMPDIR or
    // /tmp).
    std::string uploadFolder;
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
