/*
 * Turns the program's arguments into a ServerConfig that starts from the struct's defaults and is
 * overwritten option by option. ParseCommandLine looks each option name up in a table of setters;
 * the setter checks the text, mostly through the helpers above it, and writes its field. The first
 * bad argument throws ConfigError, so a caller gets a complete configuration or none. The one rule
 * that spans two options runs after all arguments are read.
 */
#include "server/config.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstdint>
#include <functional>
#include <map>

namespace vantorra::server {

namespace {

// Both bounds are inclusive. Callers cast the result to narrower types without a further check, so
// the range they pass must fit the target field.
long long ParseNumber(const std::string& option, const std::string& value, long long smallest,
                      long long largest) {
    long long number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // from_chars stops at the first character that is not part of the number, so the end check is
    // what refuses "80x" or "64k". An empty value, a leading space or a plus sign, and a number
    // too large for long long are refused as well.
    if (error != std::errc() || end != value.data() + value.size() || number < smallest || number > largest) {
        throw ConfigError(option + " needs a whole number from " + std::to_string(smallest) + " to " +
                          std::to_string(largest) + ", not \"" + value + "\"");
    }
    return number;
}

// Accepts the 8-4-4-4-12 layout with digits in either case and without braces; the dashes sit at
// indexes 8, 13, 18 and 23.
bool IsGuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

void ParseListen(const std::string& value, ServerConfig& config) {
    std::string host;
    std::string port;
    // An IPv6 address contains colons itself, so the brackets mark where it ends. For "[::1]:8080"
    // the bracket closes at index 4, the host is the 3 characters from index 1, "::1", and the
    // port starts at index 6.
    if (!value.empty() && value.front() == '[') {  // [IPv6]:PORT
        const std::size_t close = value.find(']');
        // The size test must come before value[close + 1] is read, since "[::1]" ends at its
        // bracket.
        if (close == std::string::npos || close + 1 >= value.size() || value[close + 1] != ':') {
            throw ConfigError("--listen needs HOST:PORT, not \"" + value + "\"");
        }
        host = value.substr(1, close - 1);
        port = value.substr(close + 2);
    } else {
        // The last colon separates the port. A colon at index 0, as in ":8080", is refused because
        // it leaves no host; an empty port fails later in ParseNumber.
        const std::size_t colon = value.rfind(':');
        if (colon == std::string::npos || colon == 0)
            throw ConfigError("--listen needs HOST:PORT, not \"" + value + "\"");
        host = value.substr(0, colon);
        port = value.substr(colon + 1);
    }
    config.listenHost = host;
    config.listenPort = static_cast<int>(ParseNumber("--listen", port, 0, 65535));
}

void ParseDatabase(const std::string& value, ServerConfig& config) {
    // rfind with position 0 can match only at the start, so it is a prefix test. "sqlite:" is 7
    // characters long, hence a longer value has a path after it.
    const bool sqlite = value.rfind("sqlite:", 0) == 0 && value.size() > 7;
    const bool postgres = value.rfind("postgresql://", 0) == 0 || value.rfind("postgres://", 0) == 0;
    if (!sqlite && !postgres) {
        // This message leaves the value out, unlike those of the other helpers: a database URL can
        // carry a password.
        throw ConfigError("--database needs sqlite:PATH or a postgresql:// URL");
    }
    config.database = value;
}

// Comma-separated numeric addresses, added to those given before.
void ParseProxies(const std::string& option, const std::string& value, ServerConfig& config) {
    std::size_t start = 0;
    while (start <= value.size()) {
        const std::size_t comma = value.find(',', start);
        const std::string address =
            value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        in6_addr v6{};
        in_addr v4{};
        if (inet_pton(AF_INET, address.c_str(), &v4) != 1 && inet_pton(AF_INET6, address.c_str(), &v6) != 1)
            throw ConfigError(option + " needs numeric IP addresses, not \"" + address + "\"");
        config.trustedProxies.push_back(address);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

}  // namespace

ServerConfig ParseCommandLine(const std::vector<std::string>& arguments) {
    ServerConfig config;
    using Setter = std::function<void(const std::string& option, const std::string& value)>;
    // These four helpers build setters for the table. Each setter holds a reference to a field of
    // config, so it may run only while config exists; the table is local to this function for that
    // reason.
    const auto size = [](std::size_t& field) {
        return [&field](const std::string& option, const std::string& value) {
            field = static_cast<std::size_t>(ParseNumber(option, value, 1, INT64_C(1) << 40));
        };
    };
    // The bounds are captured by value because these parameters are gone by the time the setter
    // runs; only the field is held by reference.
    const auto integer = [](int& field, int smallest, int largest) {
        return [&field, smallest, largest](const std::string& option, const std::string& value) {
            field = static_cast<int>(ParseNumber(option, value, smallest, largest));
        };
    };
    // Zero is allowed here, unlike in size, because the quotas read it as no limit.
    const auto count = [](std::int64_t& field) {
        return [&field](const std::string& option, const std::string& value) {
            field = ParseNumber(option, value, 0, INT64_C(1) << 50);
        };
    };
    const auto tag = [](std::string& field) {
        return [&field](const std::string& option, const std::string& value) {
            if (!IsGuid(value))
                throw ConfigError(option + " needs a 36-character GUID, not \"" + value + "\"");
            field = value;
        };
    };
    // A new option needs an entry here, a field in ServerConfig and a line in CommandLineHelp.
    // Setters receive the option name so that their errors can quote it. Repeating an option
    // overwrites its earlier value, except --trusted-proxy, which adds to the list.
    const std::map<std::string, Setter> setters = {
        {"--listen", [&](const std::string&, const std::string& value) { ParseListen(value, config); }},
        {"--database", [&](const std::string&, const std::string& value) { ParseDatabase(value, config); }},
        {"--level-tag", tag(config.levelTagId)},
        {"--level-info-tag", tag(config.levelInfoTagId)},
        {"--max-data-bytes",
         [&](const std::string& option, const std::string& value) {
             // PostgreSQL holds a value of at most 1 GiB.
             config.limits.maxDataBytes =
                 static_cast<std::size_t>(ParseNumber(option, value, 1, INT64_C(1) << 30));
         }},
        {"--max-name-chars", size(config.limits.maxNameChars)},
        {"--max-description-chars", size(config.limits.maxDescriptionChars)},
        {"--max-search-chars", size(config.limits.maxSearchChars)},
        {"--rate-per-player", integer(config.ratePerPlayerPerMinute, 0, 1'000'000'000)},
        {"--rate-per-address", integer(config.ratePerAddressPerMinute, 0, 1'000'000'000)},
        {"--rate-bytes-per-request",
         [&](const std::string& option, const std::string& value) {
             // The smallest value is 1, not 0: a body is counted per started block of this many
             // bytes, so a block of zero bytes would have no meaning.
             config.rateBytesPerRequest = ParseNumber(option, value, 1, INT64_C(1) << 40);
         }},
        {"--sign-ins-per-address", integer(config.signInsPerAddressPerHour, 0, 1'000'000'000)},
        {"--max-items-per-player", count(config.maxItemsPerPlayer)},
        {"--max-bytes-per-player", count(config.maxBytesPerPlayer)},
        {"--max-stored-bytes", count(config.maxStoredBytes)},
        {"--session-idle-days", integer(config.sessionIdleDays, 0, 100'000)},
        {"--threads", integer(config.threads, 1, 4096)},
        {"--connections-per-address", integer(config.connectionsPerAddress, 0, 1'000'000)},
        {"--header-timeout", integer(config.headerTimeoutSeconds, 1, 3600)},
        {"--body-timeout", integer(config.bodyTimeoutSeconds, 1, 86'400)},
        {"--trusted-proxy",
         [&](const std::string& option, const std::string& value) { ParseProxies(option, value, config); }},
        {"--db-connections", integer(config.databaseConnections, 1, 1024)},
        {"--db-wait-ms", integer(config.databaseWaitMs, 1, 600'000)},
        {"--upload-dir", [&](const std::string&, const std::string& value) { config.uploadFolder = value; }},
        {"--access-log", [&](const std::string&, const std::string& value) { config.accessLog = value; }},
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        std::string value;
        bool hasValue = false;
        if (const std::size_t equals = option.find('='); equals != std::string::npos) {
            value = option.substr(equals + 1);
            option = option.substr(0, equals);
            hasValue = true;
        }
        const auto setter = setters.find(option);
        if (setter == setters.end()) throw ConfigError("unknown option \"" + option + "\"");
        // hasValue tells "--upload-dir=", which sets an empty value, from "--upload-dir" as the
        // last argument, which is an error.
        if (!hasValue) {
            if (i + 1 >= arguments.size()) throw ConfigError(option + " needs a value");
            // The next argument is taken whatever it looks like and is skipped by the loop. That
            // lets "--access-log -" work, and also means "--threads --listen" fails as a bad
            // number for --threads.
            value = arguments[++i];
        }
        setter->second(option, value);
    }
    // Checked after the loop because the two options may come in either order, and one given alone
    // can still equal the default of the other.
    if (config.levelTagId == config.levelInfoTagId) {
        throw ConfigError("--level-tag and --level-info-tag must differ");
    }
    return config;
}

// The defaults are typed into this text by hand, so a changed default in ServerConfig must be
// changed here too; 68719476736, for example, is the 64 * 1024 * 1024 * 1024 of maxStoredBytes.
std::string CommandLineHelp() {
    return "usage: vantorra-content-server [options]\n"
           "  --listen HOST:PORT          address to listen on (default 127.0.0.1:8080; port 0 picks one)\n"
           "  --database URL              sqlite:PATH (default sqlite:vantorra-content.db) or "
           "postgresql://...\n"
           "  --level-tag GUID            identifier of the \"level\" tag\n"
           "  --level-info-tag GUID       identifier of the \"level-info\" tag\n"
           "  --max-data-bytes N          largest item data (default 16777216)\n"
           "  --max-name-chars N          longest item name (default 128)\n"
           "  --max-description-chars N   longest description (default 2000)\n"
           "  --max-search-chars N        longest search text (default 256)\n"
           "  --rate-per-player N         requests a minute per player, 0 for no limit (default 600)\n"
           "  --rate-per-address N        requests a minute per address, 0 for no limit (default 1200)\n"
           "  --rate-bytes-per-request N  a body counts one more request per started N bytes (default "
           "65536)\n"
           "  --sign-ins-per-address N    new players an address may sign in per hour, 0 for no limit\n"
           "                              (default 60)\n"
           "  --max-items-per-player N    items a player may keep, 0 for no limit (default 1000)\n"
           "  --max-bytes-per-player N    data bytes a player may keep, 0 for no limit (default 268435456)\n"
           "  --max-stored-bytes N        data bytes of all items, 0 for no limit (default 68719476736)\n"
           "  --session-idle-days N       a session unused this long ends, 0 for never (default 90)\n"
           "  --threads N                 worker threads = connections served at once (default 128)\n"
           "  --connections-per-address N connections one address may hold, 0 for no limit (default 32)\n"
           "  --header-timeout SECONDS    time for a request's headers to arrive (default 10)\n"
           "  --body-timeout SECONDS      time for a request's body to arrive (default 120)\n"
           "  --trusted-proxy ADDR[,ADDR] proxies whose X-Real-IP header names the client\n"
           "  --db-connections N          PostgreSQL connections (default 16)\n"
           "  --db-wait-ms N              longest wait for the database before 503 (default 5000)\n"
           "  --upload-dir PATH           folder for uploads on their way in (default $TMPDIR or /tmp)\n"
           "  --access-log PATH|-|off     access log destination (default - for standard error)\n";
}

}  // namespace vantorra::server
