#include "server/config.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <map>

namespace vantorra::server {

namespace {

long long ParseNumber(const std::string& option, const std::string& value, long long smallest,
                      long long largest) {
    long long number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || number < smallest || number > largest) {
        throw ConfigError(option + " needs a whole number from " + std::to_string(smallest) + " to " +
                          std::to_string(largest) + ", not \"" + value + "\"");
    }
    return number;
}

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
    if (!value.empty() && value.front() == '[') {  // [IPv6]:PORT
        const std::size_t close = value.find(']');
        if (close == std::string::npos || close + 1 >= value.size() || value[close + 1] != ':') {
            throw ConfigError("--listen needs HOST:PORT, not \"" + value + "\"");
        }
        host = value.substr(1, close - 1);
        port = value.substr(close + 2);
    } else {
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
    const bool sqlite = value.rfind("sqlite:", 0) == 0 && value.size() > 7;
    const bool postgres = value.rfind("postgresql://", 0) == 0 || value.rfind("postgres://", 0) == 0;
    if (!sqlite && !postgres) {
        throw ConfigError("--database needs sqlite:PATH or a postgresql:// URL");
    }
    config.database = value;
}

}  // namespace

ServerConfig ParseCommandLine(const std::vector<std::string>& arguments) {
    ServerConfig config;
    using Setter = std::function<void(const std::string& option, const std::string& value)>;
    const auto size = [](std::size_t& field) {
        return [&field](const std::string& option, const std::string& value) {
            field = static_cast<std::size_t>(ParseNumber(option, value, 1, INT64_C(1) << 40));
        };
    };
    const auto integer = [](int& field, int smallest, int largest) {
        return [&field, smallest, largest](const std::string& option, const std::string& value) {
            field = static_cast<int>(ParseNumber(option, value, smallest, largest));
        };
    };
    const auto tag = [](std::string& field) {
        return [&field](const std::string& option, const std::string& value) {
            if (!IsGuid(value))
                throw ConfigError(option + " needs a 36-character GUID, not \"" + value + "\"");
            field = value;
        };
    };
    const std::map<std::string, Setter> setters = {
        {"--listen", [&](const std::string&, const std::string& value) { ParseListen(value, config); }},
        {"--database", [&](const std::string&, const std::string& value) { ParseDatabase(value, config); }},
        {"--level-tag", tag(config.levelTagId)},
        {"--level-info-tag", tag(config.levelInfoTagId)},
        {"--max-data-bytes", size(config.limits.maxDataBytes)},
        {"--max-name-chars", size(config.limits.maxNameChars)},
        {"--max-description-chars", size(config.limits.maxDescriptionChars)},
        {"--max-search-chars", size(config.limits.maxSearchChars)},
        {"--rate-per-player", integer(config.ratePerPlayerPerMinute, 0, 1'000'000'000)},
        {"--rate-per-address", integer(config.ratePerAddressPerMinute, 0, 1'000'000'000)},
        {"--threads", integer(config.threads, 1, 4096)},
        {"--db-connections", integer(config.databaseConnections, 1, 1024)},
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
        if (!hasValue) {
            if (i + 1 >= arguments.size()) throw ConfigError(option + " needs a value");
            value = arguments[++i];
        }
        setter->second(option, value);
    }
    if (config.levelTagId == config.levelInfoTagId) {
        throw ConfigError("--level-tag and --level-info-tag must differ");
    }
    return config;
}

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
           "  --threads N                 worker threads = connections served at once (default 128)\n"
           "  --db-connections N          PostgreSQL connections (default 16)\n"
           "  --access-log PATH|-|off     access log destination (default - for standard error)\n";
}

}  // namespace vantorra::server
