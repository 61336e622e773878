/*
 * Builds the content service's settings in layers: the defaults of ContentServiceConfig, then a
 * JSON file in the persistent data folder, then an environment variable for the address alone. A
 * later layer replaces only the values it holds in valid form; a bad value is logged and the
 * earlier one stays. Addresses from both sources pass through ServiceUrlProblem, which returns an
 * empty text for a usable address and otherwise the reason, worded to follow the setting's name.
 */
#include "online/content_service_config.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/paths.h"
#include "online/http_client.h"

namespace vantorra::online {

namespace {

// Labels of letters, digits and '-' (not at either end of a label), 1 to 63 characters each,
// separated by single dots.
bool IsHostName(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = host.find('.', start);
        const std::string_view label = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
        // The empty-label test catches a leading, doubled or trailing dot: for "a." the second
        // round starts at 2, the end of the text, and gets a label without characters.
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (const char c : label) {
            const bool letterOrDigit =
                (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            if (!letterOrDigit && c != '-') return false;
        }
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

void ReportProblem(const std::string& path, const std::string& problem) {
    engine::Log::Error("Content service settings " + path + ": " + problem + "; the default is used");
}

// Seconds from the file as whole milliseconds, 0.1 s to one hour.
std::optional<int> Milliseconds(const nlohmann::json& value) {
    if (!value.is_number()) return std::nullopt;
    const double seconds = value.get<double>();
    // The negated range also turns away NaN, for which both comparisons are false. The upper bound
    // keeps the result at 3,600,000 or less, well inside an int.
    if (!(seconds >= 0.1 && seconds <= 3600.0)) return std::nullopt;
    // Adding 0.5 before the cast rounds to the nearest millisecond: 1.0006 s gives 1001.1, which
    // is cut to 1001.
    return static_cast<int>(seconds * 1000.0 + 0.5);
}

// Checks the known keys one by one, so a bad value costs only its own setting. Absent keys leave
// config as it was, and unknown keys are ignored.
void ApplyFile(const std::string& path, ContentServiceConfig& config) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) return;  // no settings file: the defaults
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // With exceptions switched off, malformed text comes back as a discarded value instead of a
    // throw.
    const nlohmann::json settings = nlohmann::json::parse(text, nullptr, false);
    if (settings.is_discarded() || !settings.is_object()) {
        ReportProblem(path, "not a JSON object");
        return;
    }
    if (const auto it = settings.find("serviceUrl"); it != settings.end()) {
        if (!it->is_string()) {
            ReportProblem(path, "serviceUrl is not a text");
        } else if (std::string problem = ServiceUrlProblem(it->get<std::string>()); !problem.empty()) {
            ReportProblem(path, "serviceUrl " + problem);
        } else {
            config.serviceUrl = it->get<std::string>();
        }
    }
    const std::pair<const char*, std::string*> tags[] = {{"levelTagId", &config.tags.level},
                                                         {"levelInfoTagId", &config.tags.levelInfo}};
    for (const auto& [key, target] : tags) {
        const auto it = settings.find(key);
        if (it == settings.end()) continue;
        if (!it->is_string() || !IsGuidText(it->get<std::string>())) {
            ReportProblem(path, std::string(key) + " is not a GUID text of 36 characters");
        } else {
            *target = it->get<std::string>();
        }
    }
    const std::pair<const char*, int*> timeouts[] = {{"requestTimeoutSeconds", &config.requestTimeoutMs},
                                                     {"connectTimeoutSeconds", &config.connectTimeoutMs}};
    for (const auto& [key, target] : timeouts) {
        const auto it = settings.find(key);
        if (it == settings.end()) continue;
        if (std::optional<int> milliseconds = Milliseconds(*it)) {
            *target = *milliseconds;
        } else {
            ReportProblem(path, std::string(key) + " is not a number of seconds from 0.1 to 3600");
        }
    }
}

}  // namespace

// Accepts 32 hex digits of either case with dashes at 8, 13, 18 and 23; a form in braces fails on
// its length.
bool IsGuidText(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !IsHexDigit(text[i])) return false;
    }
    return true;
}

// Host names are accepted only where this build's HTTP client can resolve them; otherwise the
// address must be a literal IP.
std::string ServiceUrlProblem(std::string_view url) {
    return ServiceUrlProblem(url, HttpClientResolvesHostNames());
}

std::string ServiceUrlProblem(std::string_view url, bool hostNames) {
    std::string_view rest;
    const bool plain = url.starts_with("http://");
    bool loopback = false;
    if (plain) {
        rest = url.substr(7);
    } else if (url.starts_with("https://")) {
        rest = url.substr(8);
    } else {
        return "must start with http:// or https://";
    }
    // Runs over the whole address before it is cut up, so what stands before the first '/' can
    // only be a host and an optional port.
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f) return "holds a space, a control or a non-ASCII character";
        if (c == '?' || c == '#' || c == '@') return "may not hold a query, a fragment or a user name";
    }
    const std::string_view authority = rest.substr(0, rest.find('/'));
    std::string_view host = authority;
    std::string_view port;
    bool hasPort = false;
    // IPv6 addresses need brackets because they hold colons themselves: "[::1]:8080/api" gives
    // host "::1" and port "8080".
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return "has an unclosed [ in its address";
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return "has text after its address";
            hasPort = true;
            port = after.substr(1);
        }
        in6_addr address{};
        // inet_pton needs a terminated string, which a view into the address is not, hence the
        // copy.
        if (inet_pton(AF_INET6, std::string(host).c_str(), &address) != 1)
            return "must name the service by an IP address";
        const bool mappedLoopback = IN6_IS_ADDR_V4MAPPED(&address) && address.s6_addr[12] == 127;
        loopback = IN6_IS_ADDR_LOOPBACK(&address) || mappedLoopback;
    } else {
        if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            hasPort = true;
            port = authority.substr(colon + 1);
        }
        in_addr address{};
        if (inet_pton(AF_INET, std::string(host).c_str(), &address) == 1) {
            loopback = (ntohl(address.s_addr) >> 24) == 127;
        } else if (!hostNames) {
            return "must name the service by an IP address";
        } else if (!IsHostName(host)) {
            return "has no valid host name";
        } else {
            loopback = host == "localhost";
        }
    }
    if (hasPort) {
        // Five digits at most keep the sum below at 99999 or less, so it cannot overflow. An empty
        // port, as in "host:", stays 0 and fails the range check.
        if (port.size() > 5) return "has a port outside 1 to 65535";
        int number = 0;
        for (const char c : port) {
            if (c < '0' || c > '9') return "has a port that is not a number";
            number = number * 10 + (c - '0');
        }
        if (number < 1 || number > 65535) return "has a port outside 1 to 65535";
    }
    // Every call carries the player's session token: unencrypted it may only go to this machine.
    if (plain && !loopback)
        return "uses http:// to " + std::string(host) +
               ", which is not this machine: the session token would cross the network unencrypted; "
               "use https://, or http:// only to a loopback address (127.0.0.1, [::1])";
    return {};
}

ContentServiceConfig LoadContentServiceConfig() {
    ContentServiceConfig config;
    ApplyFile(engine::paths::PersistentDataPath() + std::string(kContentSettingsFileName), config);
    // A variable that is set but empty counts as not set.
    if (const char* url = std::getenv(std::string(kContentUrlVariable).c_str());
        url != nullptr && *url != '\0') {
        if (std::string problem = ServiceUrlProblem(url); !problem.empty()) {
            engine::Log::Error(std::string(kContentUrlVariable) + ": the service address " + problem +
                               "; it is not used");
        } else {
            config.serviceUrl = url;
        }
    }
    return config;
}

}  // namespace vantorra::online
