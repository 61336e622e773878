// Admission of requests from their headers, and what every endpoint shares: bodies, rate limits,
// sessions, the answer and its log line.

#include "service.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "engine/sha256.h"
#include "request_parsing.h"
#include "server/identifiers.h"
#include "server/multipart.h"

namespace vantorra::server {

namespace {

namespace error_code = protocol::error_code;
using Clock = std::chrono::steady_clock;

// Turns one HTTP request into one answer, keeping what it learns in a thread-local RequestState.
// Admit must run first: it fills in the client, endpoint, body limit, player and query, and Serve
// then relies on those fields without checking them again. Route hands back a Refusal or nothing,
// and Serve turns refusals and exceptions into error answers. Log reads the same state last. The
// limiters, session cache and store belong to the Service and are shared by its worker threads,
// while the request state needs no lock.
constexpr std::string_view kJson = "application/json";
// A sign-in body is {} or {"token": "..."}: a few dozen bytes.
constexpr std::uint64_t kMaxSignInBody = 4096;
// The session cache keeps an answer this long: a session that ends elsewhere stops within it.
constexpr std::chrono::seconds kSessionCacheAge{5};

// Each thread has its own copy, so work handed to another thread would see a different, unrelated
// request through CurrentRequest().
thread_local RequestState tRequest;

// Collects repeated header lines one by one, where a plain get_header_value gives just the first.
// ParseBodyFraming needs them all, since two Content-Length lines, for example, may disagree about
// where the body ends.
std::vector<std::string> HeaderValues(const httplib::Request& req, const char* name) {
    std::vector<std::string> values;
    const std::size_t count = req.get_header_value_count(name);
    for (std::size_t i = 0; i < count; ++i) values.push_back(req.get_header_value(name, i));
    return values;
}

// The configured folder wins, then TMPDIR, then /tmp. A TMPDIR that is set but empty counts as
// unset.
std::string TempFolder(const ServerConfig& config) {
    if (!config.uploadFolder.empty()) return config.uploadFolder;
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

}  // namespace

RequestState& CurrentRequest() { return tRequest; }

// Blocks until the bytes fit or the wait runs out. The request is first cut to the capacity,
// because a larger one could never be met: with a capacity of 64 MiB, asking for 100 MiB waits
// until nothing else is held and then takes all 64. After true, the caller owes a Release of the
// same number; after false it holds nothing.
bool MemoryBudget::Acquire(std::uint64_t bytes, std::chrono::milliseconds wait) {
    bytes = std::min(bytes, capacity_);
    std::unique_lock lock(mutex_);
    if (!freed_.wait_for(lock, wait, [&] { return used_ + bytes <= capacity_; })) return false;
    used_ += bytes;
    return true;
}

void MemoryBudget::Release(std::uint64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        // Makes the same cut as Acquire, so a caller passes its original number to both: Release
        // of 100 MiB gives back the 64 that were taken. The bound by used_ keeps the unsigned
        // counter from wrapping below zero.
        used_ -= std::min(std::min(bytes, capacity_), used_);
    }
    // Waiters may need different amounts, so all are woken and each tests its own condition.
    // Waking a single one could pick a waiter that still does not fit while another that would fit
    // sleeps on.
    freed_.notify_all();
}

void SendJson(httplib::Response& res, int status, std::string body) {
    res.status = status;
    res.body = std::move(body);
    res.set_header("Content-Type", std::string(kJson));
}

void SendRefusal(httplib::Response& res, const Refusal& refusal) {
    SendJson(res, refusal.status, protocol::WriteError({std::string(refusal.code), refusal.message}));
}

// The parameters are moved into config_ and clocks_ first, so the later initializers read the
// members and not the emptied parameters. This depends on the order in which the class declares
// its members; config_ and clocks_ must stay ahead of those built from them.
Service::Service(ServerConfig config, std::unique_ptr<ContentStore> store, ServiceClocks clocks)
    : config_(std::move(config)),
      store_(std::move(store)),
      clocks_(std::move(clocks)),
      playerLimits_(config_.ratePerPlayerPerMinute, clocks_.steady),
      addressLimits_(config_.ratePerAddressPerMinute, clocks_.steady),
      sessions_(kSessionCacheAge, 100'000, clocks_.steady),
      accessLog_(config_.accessLog),
      // Room for a few uploads of the largest size to be checked at once.
      checkMemory_(std::max<std::uint64_t>(std::uint64_t{64} << 20, config_.limits.maxDataBytes)),
      uploadFolder_(TempFolder(config_)) {
    // Stops at startup, before any request is taken, when the folder for uploads does not exist.
    if (!std::filesystem::is_directory(uploadFolder_))
        throw std::runtime_error("the upload folder " + uploadFolder_ + " is not a folder");
    store_->EnsureTags({{config_.levelTagId, std::string(protocol::kLevelTagName)},
                        {config_.levelInfoTagId, std::string(protocol::kLevelInfoTagName)}});
}

// Compares the text exactly, so an address must be listed in the same spelling in which the
// connection reports it.
bool Service::IsTrustedProxy(const std::string& address) const {
    return std::find(config_.trustedProxies.begin(), config_.trustedProxies.end(), address) !=
           config_.trustedProxies.end();
}

// X-Real-IP counts only when the peer itself is a listed proxy; from anyone else it is ignored, or
// a client could choose the address its limits are kept under. A value that is blank or gives no
// AddressKey falls back to the peer's address.
std::string Service::ClientAddress(const httplib::Request& req) const {
    if (IsTrustedProxy(req.remote_addr) && req.has_header("X-Real-IP")) {
        std::string named = req.get_header_value("X-Real-IP");
        named.erase(0, named.find_first_not_of(" \t"));
        named.erase(named.find_last_not_of(" \t") + 1);
        if (!AddressKey(named).empty()) return named;
    }
    return req.remote_addr;
}

// Reads the wall clock, not the steady one, because these seconds are handed to the store and must
// keep their meaning across restarts.
std::int64_t Service::NowSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(clocks_.wall().time_since_epoch()).count();
}

// A request costs 1 plus one for each full rateBytesPerRequest of its body. The division is on
// integers and drops the remainder: with 65536 bytes per request, a body of 200000 bytes gives 1 +
// 3 = 4.0, and one of 60000 gives 1.0.
double Service::Weight(std::uint64_t bodyBytes) const {
    return 1.0 + static_cast<double>(bodyBytes / static_cast<std::uint64_t>(config_.rateBytesPerRequest));
}

// Does nothing when there is no body or it was read to its end. Otherwise both the client (by the
// header) and the connection's own state (by closeAfter) are told that no further request follows.
void Service::CloseIfBodyUnread(httplib::Response& res) {
    if (!tRequest.framing.HasBody() || tRequest.bodyRead) return;
    res.set_header("Connection", "close");
    tRequest.closeAfter = true;
}

// The result is false every time, so that Admit can write the refusal and leave in one return
// statement.
bool Service::Reject(httplib::Response& res, const Refusal& refusal) {
    SendRefusal(res, refusal);
    CloseIfBodyUnread(res);
    return false;
}

// The checks run from the cheapest to the dearest: framing, path, method and body size need
// nothing but the headers, then come the rate limits, and the token, which may need the store, is
// looked up between the two limits. The first check that fails writes the answer, and admitted
// stays false.
bool Service::Admit(const httplib::Request& req, httplib::Response& res) {
    RequestState& state = tRequest;
    if (state.admitted) return true;  // judged already when it asked for 100 Continue
    state.method = req.method == "HEAD" ? "GET" : req.method;
    state.client = ClientAddress(req);
    state.clientKey = AddressKey(state.client);
    // The limits need some key, so an address that AddressKey cannot handle is used as it stands.
    if (state.clientKey.empty()) state.clientKey = state.client;

    // How the body is delimited comes first: without knowing that, nothing after this request on
    // the connection can be read safely.
    const FramingResult framing =
        ParseBodyFraming(HeaderValues(req, "Transfer-Encoding"), HeaderValues(req, "Content-Length"));
    if (!framing.framing) {
        state.framing = BodyFraming{BodyFraming::Kind::Chunked, 0};  // unknown: close after the answer
        return Reject(res, {400, error_code::kBadRequest, framing.problem});
    }
    state.framing = *framing.framing;
    // Absent and "identity" both mean an unencoded body; any other value is refused, as nothing
    // here unpacks one.
    if (const std::string coding = req.get_header_value("Content-Encoding");
        !coding.empty() && coding != "identity") {
        return Reject(res, {400, error_code::kBadRequest, "compressed request bodies are not accepted"});
    }

    const std::vector<std::string_view> path = Segments(req.path);
    const auto allow = [&](std::string_view methods) {
        res.set_header("Allow", std::string(methods));
        return Reject(res, {405, error_code::kMethodNotAllowed, "use " + std::string(methods)});
    };
    std::string_view methods;
    // The number of segments is compared before any segment is read, which keeps the indexing in
    // range. An {id} is not checked here: the item endpoints test its form and answer 404
    // themselves.
    if (path.size() == 1 && path[0] == "healthz") {
        state.endpoint = Endpoint::Health, methods = "GET";
    } else if (path.size() == 3 && path[0] == "v1" && path[1] == "auth" && path[2] == "anonymous") {
        state.endpoint = Endpoint::SignIn, methods = "POST";
    } else if (path.size() == 3 && path[0] == "v1" && path[1] == "auth" && path[2] == "session") {
        state.endpoint = Endpoint::Session, methods = "DELETE";
    } else if (path.size() == 2 && path[0] == "v1" && path[1] == "content") {
        state.endpoint = Endpoint::Content, methods = "GET, POST";
    } else if (path.size() == 3 && path[0] == "v1" && path[1] == "content") {
        state.endpoint = Endpoint::Item, methods = "GET, DELETE";
    } else if (path.size() == 4 && path[0] == "v1" && path[1] == "content" && path[3] == "data") {
        state.endpoint = Endpoint::Data, methods = "GET";
    } else if (path.size() == 4 && path[0] == "v1" && path[1] == "content" && path[3] == "subscription") {
        state.endpoint = Endpoint::Subscription, methods = "PUT, DELETE";
    } else if (path.size() == 2 && path[0] == "v1" && path[1] == "subscriptions") {
        state.endpoint = Endpoint::Subscriptions, methods = "GET";
    } else if (path.size() == 2 && path[0] == "v1" && path[1] == "tags") {
        state.endpoint = Endpoint::Tags, methods = "GET";
    } else {
        return Reject(res, {404, error_code::kNotFound, "no such endpoint"});
    }
    // HEAD was turned into GET above, so it passes wherever GET is listed.
    if (!Allowed(methods, state.method)) return allow(methods);
    // The segments are views into the request's path, so the state takes a copy. The auth paths
    // also have three segments and leave their last word here, which their endpoints do not read.
    if (path.size() >= 3) state.itemId = std::string(path[2]);

    // Only an upload and a sign-in carry a body; every other request that sends one is refused
    // before any of it is read, and so is a body announced longer than its endpoint takes.
    const bool upload = state.endpoint == Endpoint::Content && state.method == "POST";
    // The extra MiB leaves room for what a multipart body carries besides the data: with
    // maxDataBytes at 10 MiB, the whole body may reach 11 MiB. A limit of 0 marks a request that
    // takes no body.
    state.bodyLimit = upload                               ? config_.limits.maxDataBytes + 1024 * 1024
                      : state.endpoint == Endpoint::SignIn ? kMaxSignInBody
                                                           : 0;
    if (state.framing.HasBody() && state.bodyLimit == 0)
        return Reject(res, {413, error_code::kPayloadTooLarge, "this request takes no body"});
    // A chunked body announces no length and passes this test; the limit is handed to the
    // BodyReader, which reports TooLarge while reading.
    if (state.framing.kind == BodyFraming::Kind::Length && state.framing.length > state.bodyLimit) {
        return Reject(res, {413, error_code::kPayloadTooLarge,
                            "the request body is larger than " + std::to_string(state.bodyLimit) + " bytes"});
    }
    if (upload && !MultipartBoundary(req.get_header_value("Content-Type"))) {
        return Reject(
            res, {400, error_code::kBadRequest, "an upload is a multipart/form-data body with a boundary"});
    }

    if (state.endpoint != Endpoint::Health) {
        // A chunked body counts as 0 bytes for now and so weighs 1.0; BodyWasRead charges the
        // rest.
        const double weight =
            Weight(state.framing.kind == BodyFraming::Kind::Length ? state.framing.length : 0);
        const auto tooMany = [&](int wait) {
            res.set_header(std::string(protocol::kRetryAfterHeader), std::to_string(wait));
            return Reject(res, {429, error_code::kRateLimited,
                                "too many requests; retry after " + std::to_string(wait) + " s"});
        };
        // The address is charged before the token is looked at, so requests with a wrong token use
        // up its allowance too. The player's limit has to wait until Authenticate has set
        // playerId, and a sign-in has no player yet.
        if (const int wait = addressLimits_.Take(state.clientKey, weight); wait > 0) return tooMany(wait);
        if (state.endpoint != Endpoint::SignIn) {
            if (std::optional<Refusal> refusal = Authenticate(req, res)) return Reject(res, *refusal);
            if (const int wait = playerLimits_.Take(state.playerId, weight); wait > 0) return tooMany(wait);
        }
        state.query = ParseQueryString(QueryOf(req.target));
    }
    // Set only after all checks, so that a second call for the same request returns at the top and
    // does not charge the limits twice.
    state.admitted = true;
    // The time for the body runs from admission. Once it has passed, the stream reports timedOut
    // and BodyRefusal answers 408 instead of 400.
    if (state.stream && state.framing.HasBody())
        state.stream->SetReadDeadline(Clock::now() + std::chrono::seconds(config_.bodyTimeoutSeconds));
    return true;
}

// Nothing returned means success, with playerId and tokenHash filled in. The scheme is matched
// without regard to case, as HTTP defines it, and the cast to unsigned char keeps tolower defined
// for bytes above 127. A malformed token is turned away before it is hashed or looked up, with the
// same answer as an unknown one.
std::optional<Refusal> Service::Authenticate(const httplib::Request& req, httplib::Response& res) {
    const std::string header = req.get_header_value(std::string(protocol::kAuthorizationHeader));
    const auto unauthorized = [&](std::string message) {
        res.set_header("WWW-Authenticate", "Bearer");
        return Refusal{401, error_code::kUnauthorized, std::move(message)};
    };
    if (header.size() < protocol::kBearerPrefix.size() ||
        !std::equal(protocol::kBearerPrefix.begin(), protocol::kBearerPrefix.end(), header.begin(),
                    [](char a, char b) {
                        return std::tolower(static_cast<unsigned char>(a)) ==
                               std::tolower(static_cast<unsigned char>(b));
                    })) {
        return unauthorized("sign in and send Authorization: Bearer TOKEN");
    }
    const std::string_view token = std::string_view(header).substr(protocol::kBearerPrefix.size());
    if (!IsTokenText(token)) return unauthorized("the token is not valid");
    std::optional<std::string> found = FindPlayer(token);
    if (!found) return unauthorized("the token is not valid");
    tRequest.playerId = std::move(*found);
    tRequest.tokenHash = engine::Sha256Hex(token);
    return std::nullopt;
}

// Looks in the cache first and asks the store on a miss, remembering only tokens that were found;
// an unknown token therefore reaches the store each time. The idle limit goes along in seconds: 30
// days become 2592000.
std::optional<std::string> Service::FindPlayer(std::string_view token) {
    const std::string tokenHash = engine::Sha256Hex(token);
    if (std::optional<std::string> known = sessions_.Find(tokenHash)) return known;
    const std::int64_t idle = std::int64_t{config_.sessionIdleDays} * 86'400;
    std::optional<std::string> found = store_->FindPlayerByToken(tokenHash, NowSeconds(), idle);
    if (found) sessions_.Remember(tokenHash, *found);
    return found;
}

Refusal Service::BodyRefusal(const BodyReader& body) const {
    switch (body.state()) {
        case BodyReader::State::TooLarge:
            return {413, error_code::kPayloadTooLarge,
                    "the request body is larger than " + std::to_string(tRequest.bodyLimit) + " bytes"};
        case BodyReader::State::Malformed:
            return {400, error_code::kBadRequest, "the chunked body is malformed"};
        // Neither too large nor malformed means the bytes stopped coming. The stream tells whether
        // the deadline passed (408) or the connection ended early (400).
        default:
            if (tRequest.stream && tRequest.stream->timedOut())
                return {408, error_code::kRequestTimeout, "the request body did not arrive in time"};
            return {400, error_code::kBadRequest, "the request body broke off"};
    }
}

void Service::BodyWasRead(const BodyReader& body) {
    tRequest.bodyRead = true;
    // A chunked body's size was not known at admission: its weight is charged now.
    if (tRequest.framing.kind == BodyFraming::Kind::Chunked) {
        // Admission already took 1.0 for this request, so only the part above it is charged: a
        // weight of 4.0 adds 3.0. At a sign-in playerId is still empty, and the address alone
        // pays.
        const double extra = Weight(body.received()) - 1.0;
        addressLimits_.Charge(tRequest.clientKey, extra);
        if (!tRequest.playerId.empty()) playerLimits_.Charge(tRequest.playerId, extra);
    }
}

// On failure bodyRead stays false, which makes Serve close the connection after the refusal.
std::optional<Refusal> Service::ReadSmallBody(std::string& text) {
    if (tRequest.stream == nullptr) return Refusal{500, error_code::kInternal, "no connection"};
    BodyReader body(*tRequest.stream, tRequest.framing, tRequest.bodyLimit);
    if (!body.ReadAll(text)) return BodyRefusal(body);
    BodyWasRead(body);
    return std::nullopt;
}

// The answer for a failure stays general, while the details go to stderr. A conflict is an
// expected outcome of concurrent changes and is not logged there; a busy database also tells the
// client to retry after one second.
void Service::Serve(const httplib::Request& req, httplib::Response& res) {
    try {
        if (std::optional<Refusal> refusal = Route(req, res)) SendRefusal(res, *refusal);
    } catch (const StoreError& error) {
        const bool conflict = error.kind() == StoreError::Kind::Conflict;
        const bool unavailable = error.kind() == StoreError::Kind::Unavailable;
        if (!conflict) std::fprintf(stderr, "content server: storage failed: %s\n", error.what());
        if (unavailable) res.set_header(std::string(protocol::kRetryAfterHeader), "1");
        SendRefusal(res,
                    conflict ? Refusal{409, error_code::kConflict, "the item changed meanwhile; try again"}
                    : unavailable ? Refusal{503, error_code::kUnavailable, "the database is busy; try again"}
                                  : Refusal{500, error_code::kInternal, "internal error"});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "content server: request failed: %s\n", error.what());
        SendRefusal(res, {500, error_code::kInternal, "internal error"});
    }
    // What is left of a body that was not read must not be taken for the next request.
    CloseIfBodyUnread(res);
}

// Returns nothing when the endpoint has written its answer, or a Refusal for Serve to send. Admit
// has checked the method, so where two are allowed, "not GET" or "not PUT" can only mean the other
// one.
std::optional<Refusal> Service::Route(const httplib::Request& req, httplib::Response& res) {
    const bool get = tRequest.method == "GET";
    switch (tRequest.endpoint) {
        case Endpoint::Health:
            SendJson(res, 200, R"({"status":"ok"})");
            return std::nullopt;
        case Endpoint::SignIn:
            return SignIn(res);
        case Endpoint::Session:
            return EndSession(res);
        case Endpoint::Content:
            return get ? List(res) : Upload(req, res);
        case Endpoint::Item:
            return get ? GetItem(res) : DeleteItem(res);
        case Endpoint::Data:
            return GetData(req, res);
        case Endpoint::Subscription:
            return ChangeSubscription(res, tRequest.method == "PUT");
        case Endpoint::Subscriptions:
            return ListSubscriptions(res);
        case Endpoint::Tags:
            SendJson(res, 200, protocol::WriteTags(store_->ListTags()));
            return std::nullopt;
    }
    return Refusal{404, error_code::kNotFound, "no such endpoint"};
}

// Returns false and leaves the answer alone when it already has a body. Otherwise the library's
// status is kept, except that a timed-out stream becomes 408 whatever status the library chose.
bool Service::ShapeLibraryRefusal(httplib::Response& res) {
    if (!res.body.empty()) return false;  // a refusal of the service's own
    tRequest.closeAfter = true;
    res.set_header("Connection", "close");
    if (tRequest.stream && tRequest.stream->timedOut()) {
        SendRefusal(res, {408, error_code::kRequestTimeout, "the request did not arrive in time"});
    } else {
        SendRefusal(res, {res.status, DefaultCode(res.status), StatusText(res.status)});
    }
    return true;
}

// The method is logged as it was sent, so HEAD shows as HEAD. A request that never got a start
// time logs 0 ms, and one that never reached Admit has no client yet and logs the peer's address.
void Service::Log(const httplib::Request& req, const httplib::Response& res) {
    if (!accessLog_.enabled()) return;
    const double milliseconds =
        tRequest.start == Clock::time_point()
            ? 0.0
            : std::chrono::duration<double, std::milli>(Clock::now() - tRequest.start).count();
    const std::string time = FormatRfc3339(std::chrono::system_clock::now());
    const std::string& remote = tRequest.client.empty() ? req.remote_addr : tRequest.client;
    accessLog_.Write(
        {time, remote, req.method, req.path, res.status, res.body.size(), milliseconds, tRequest.playerId});
}

// There is no request to describe here, so method and path are "-", and the size and duration are
// zero.
void Service::LogRefusedConnection(const std::string& remote) {
    if (!accessLog_.enabled()) return;
    const std::string time = FormatRfc3339(std::chrono::system_clock::now());
    accessLog_.Write({time, remote, "-", "-", 429, 0, 0.0, ""});
}

}  // namespace vantorra::server
