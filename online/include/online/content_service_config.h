#pragma once
// Where the game finds the content service, and the tag identifiers it uses.
//
// The settings file is the persistent data folder + "content_service.json", a JSON object whose
// members are all optional:
//
//   {"serviceUrl": "https://10.0.0.7:8443",
//    "levelTagId": "716fff19-7c91-4aef-af20-4509807a5e4f",
//    "levelInfoTagId": "d0b7f41b-8a46-438a-bc9c-c2a7358780e2",
//    "requestTimeoutSeconds": 30, "connectTimeoutSeconds": 10}
//
// $VANTORRA_CONTENT_URL, when set and not empty, replaces serviceUrl. The defaults match the
// service's own defaults (server/API.md).

#include <optional>
#include <string>
#include <string_view>

#include "online/content_service.h"

namespace vantorra::online {

inline constexpr std::string_view kContentSettingsFileName = "content_service.json";
inline constexpr std::string_view kContentUrlVariable = "VANTORRA_CONTENT_URL";
inline constexpr std::string_view kDefaultServiceUrl = "http://127.0.0.1:8080";

struct ContentServiceConfig {
    // "https://" or "http://", an IP address (IPv6 in brackets), an optional port and an optional
    // base path. A host name is refused by the desktop's client (resolving it would start a
    // resolver thread; see HttpClientResolvesHostNames), and taken by the web page's. Plain
    // http:// only to a loopback address (127.0.0.0/8, ::1): the session token travels with every
    // call and may not cross a network unencrypted.
    std::string serviceUrl = std::string(kDefaultServiceUrl);
    ContentTagIds tags;
    // Longest time a whole request may take, and a connection attempt within it.
    int requestTimeoutMs = 30'000;
    int connectTimeoutMs = 10'000;
    // Where the anonymous account's session is kept; "" for SessionStore::DefaultPath() (not read
    // from the settings file).
    std::string sessionFile;
};

// The configuration from the settings file and the environment. A missing file gives the
// defaults; a file that is not a JSON object, or a member with a wrong type or an unusable value,
// is reported in the log as an error and that value keeps its default.
ContentServiceConfig LoadContentServiceConfig();

// Why `url` cannot be the service address ("" when it can), e.g. "uses http:// to 10.0.0.7,
// which is not this machine: ...".
// `hostNames`: whether a host name may stand for the address (the HTTP client's own rule,
// HttpClientResolvesHostNames); plain http:// to a host name only to "localhost".
std::string ServiceUrlProblem(std::string_view url, bool hostNames);
std::string ServiceUrlProblem(std::string_view url);

// A tag identifier's form: 36 characters, hexadecimal digits in groups of 8-4-4-4-12.
bool IsGuidText(std::string_view text);

}  // namespace vantorra::online
