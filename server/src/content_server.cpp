#include "server/content_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "access_log.h"
#include "engine/sha256.h"
#include "request_parsing.h"
#include "server/identifiers.h"
#include "server/session_cache.h"
#include "server/text.h"
#include "validation.h"

namespace vantorra::server {

namespace {

namespace error_code = protocol::error_code;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kJson = "application/json";

// What the access log needs of the request that the worker thread is serving.
thread_local Clock::time_point tRequestStart;
thread_local std::string tPlayerId;

// A refusal on its way to the client: status, error code and a message for people.
struct Refusal {
    int status;
    std::string_view code;
    std::string message;
};

// What Response::set_content does, without copying the body.
void SetBody(httplib::Response& res, std::string body, const std::string& contentType) {
    res.body = std::move(body);
    res.set_header("Content-Type", contentType);
}

void SendJson(httplib::Response& res, int status, std::string body) {
    res.status = status;
    SetBody(res, std::move(body), std::string(kJson));
}

void SendRefusal(httplib::Response& res, const Refusal& refusal) {
    SendJson(res, refusal.status, protocol::WriteError({std::string(refusal.code), refusal.message}));
}

// One query parameter: absent, or its first value.
std::optional<std::string> Param(const httplib::Request& req, std::string_view name) {
    const std::string key(name);
    if (!req.has_param(key.c_str())) return std::nullopt;
    return req.get_param_value(key.c_str());
}

// The HTTP library listens with a backlog of 5: when more clients connect at once, the kernel
// drops their SYNs and they retry only after a second or more. Listening again on the bound
// socket widens the queue.
class HttpServer : public httplib::Server {
   public:
    void WidenBacklog() {
        const socket_t sock = svr_sock_;
        if (sock != INVALID_SOCKET) ::listen(sock, SOMAXCONN);
    }
};

}  // namespace

struct ContentServer::Impl {
    ServerConfig config;
    std::unique_ptr<ContentStore> store;
    RateLimiter playerLimits;
    RateLimiter addressLimits;
    SessionCache sessions;
    AccessLog accessLog;
    HttpServer http;
    std::atomic<bool> stopping{false};

    Impl(ServerConfig configIn, std::unique_ptr<ContentStore> storeIn, RateLimiter::Clock clock)
        : config(std::move(configIn)),
          store(std::move(storeIn)),
          playerLimits(config.ratePerPlayerPerMinute, clock),
          addressLimits(config.ratePerAddressPerMinute, clock),
          sessions(std::chrono::seconds(60), 100'000, clock),
          accessLog(config.accessLog) {
        store->EnsureTags({{config.levelTagId, std::string(protocol::kLevelTagName)},
                           {config.levelInfoTagId, std::string(protocol::kLevelInfoTagName)}});
        Configure();
    }

    void Configure() {
        const int threads = config.threads;
        http.new_task_queue = [threads] {
            return new httplib::ThreadPool(static_cast<std::size_t>(threads));
        };
        http.set_tcp_nodelay(true);
        http.set_keep_alive_max_count(1'000'000);
        http.set_keep_alive_timeout(5);
        http.set_read_timeout(15);
        http.set_write_timeout(15);
        // The body holds the data plus the text fields and the multipart framing; a larger body is
        // refused before it is read into memory. The data part alone is checked against its limit.
        http.set_payload_max_length(config.limits.maxDataBytes + 1024 * 1024);

        http.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
            tRequestStart = Clock::now();
            tPlayerId.clear();
            return httplib::Server::HandlerResponse::Unhandled;
        });
        const auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
            Dispatch(req, res);
        };
        http.Get(".*", dispatch);
        http.Post(".*", dispatch);
        http.Put(".*", dispatch);
        http.Delete(".*", dispatch);
        http.Patch(".*", dispatch);
        http.Options(".*", dispatch);
        // Refusals made by the HTTP library itself (malformed request, body too large, bad
        // multipart framing) get the service's error shape too. The library may refuse before it
        // has read the whole body; the rest of the body would then be read as the next request on
        // the connection. So these responses close the connection: "Connection: close" for the
        // client, and a body writer that reports failure once it has written the body, which
        // makes the library drop the connection.
        http.set_error_handler(
            httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
                if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
                auto body = std::make_shared<std::string>(
                    protocol::WriteError({std::string(DefaultCode(res.status)), StatusText(res.status)}));
                res.set_header("Connection", "close");
                res.set_content_provider(body->size(), std::string(kJson).c_str(),
                                         [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                             sink.write(body->data() + offset, length);
                                             return false;
                                         });
                return httplib::Server::HandlerResponse::Handled;
            }));
        http.set_logger([this](const httplib::Request& req, const httplib::Response& res) { Log(req, res); });
    }

    void Log(const httplib::Request& req, const httplib::Response& res) {
        if (!accessLog.enabled()) return;
        const auto now = Clock::now();
        const double milliseconds =
            tRequestStart == Clock::time_point()
                ? 0.0
                : std::chrono::duration<double, std::milli>(now - tRequestStart).count();
        const std::string time = FormatRfc3339(std::chrono::system_clock::now());
        // A refusal of the HTTP library's own has its body in a writer, not in res.body.
        const std::size_t bytes =
            res.body.empty() ? static_cast<std::size_t>(
                                   ParseCount(res.get_header_value("Content-Length"), INT64_MAX).value_or(0))
                             : res.body.size();
        accessLog.Write(
            {time, req.remote_addr, req.method, req.path, res.status, bytes, milliseconds, tPlayerId});
        tRequestStart = Clock::time_point();
        tPlayerId.clear();
    }

    void Dispatch(const httplib::Request& req, httplib::Response& res) {
        try {
            if (std::optional<Refusal> refusal = Route(req, res)) SendRefusal(res, *refusal);
        } catch (const StoreError& error) {
            const bool conflict = error.kind() == StoreError::Kind::Conflict;
            const bool unavailable = error.kind() == StoreError::Kind::Unavailable;
            if (!conflict) std::fprintf(stderr, "content server: storage failed: %s\n", error.what());
            if (unavailable) res.set_header("Retry-After", "1");
            SendRefusal(
                res, conflict ? Refusal{409, error_code::kConflict, "the item changed meanwhile; try again"}
                     : unavailable ? Refusal{503, error_code::kUnavailable, "the database is not available"}
                                   : Refusal{500, error_code::kInternal, "internal error"});
        } catch (const std::exception& error) {
            std::fprintf(stderr, "content server: request failed: %s\n", error.what());
            SendRefusal(res, {500, error_code::kInternal, "internal error"});
        }
    }

    // Finds the endpoint of the request and runs it; returns the refusal when there is one.
    std::optional<Refusal> Route(const httplib::Request& req, httplib::Response& res) {
        const std::vector<std::string_view> path = Segments(req.path);
        // HEAD is answered like GET (the library leaves the body out).
        const std::string method = req.method == "HEAD" ? "GET" : req.method;
        const auto allow = [&](std::string_view methods) {
            res.set_header("Allow", std::string(methods));
            return Refusal{405, error_code::kMethodNotAllowed, "use " + std::string(methods)};
        };

        if (path.size() == 1 && path[0] == "healthz") {
            if (method != "GET") return allow("GET");
            SendJson(res, 200, R"({"status":"ok"})");
            return std::nullopt;
        }
        if (path.empty() || path[0] != "v1") return Refusal{404, error_code::kNotFound, "no such endpoint"};

        if (const int wait = addressLimits.Take(req.remote_addr); wait > 0) return TooMany(res, wait);

        if (path.size() == 3 && path[1] == "auth" && path[2] == "anonymous") {
            if (method != "POST") return allow("POST");
            return SignIn(req, res);
        }

        // Which endpoint, before signing in, so an unknown path is a 404 whoever asks.
        enum class Endpoint { Content, Item, Data, Subscription, Subscriptions, Tags };
        Endpoint endpoint;
        std::string_view methods;
        if (path.size() == 2 && path[1] == "content") {
            endpoint = Endpoint::Content, methods = "GET, POST";
        } else if (path.size() == 3 && path[1] == "content") {
            endpoint = Endpoint::Item, methods = "GET, DELETE";
        } else if (path.size() == 4 && path[1] == "content" && path[3] == "data") {
            endpoint = Endpoint::Data, methods = "GET";
        } else if (path.size() == 4 && path[1] == "content" && path[3] == "subscription") {
            endpoint = Endpoint::Subscription, methods = "PUT, DELETE";
        } else if (path.size() == 2 && path[1] == "subscriptions") {
            endpoint = Endpoint::Subscriptions, methods = "GET";
        } else if (path.size() == 2 && path[1] == "tags") {
            endpoint = Endpoint::Tags, methods = "GET";
        } else {
            return Refusal{404, error_code::kNotFound, "no such endpoint"};
        }
        if (!Allowed(methods, method)) return allow(methods);

        std::string playerId;
        if (std::optional<Refusal> refusal = Authenticate(req, res, playerId)) return refusal;
        tPlayerId = playerId;
        if (const int wait = playerLimits.Take(playerId); wait > 0) return TooMany(res, wait);

        const std::string id = path.size() >= 3 ? std::string(path[2]) : std::string();
        switch (endpoint) {
            case Endpoint::Content:
                return method == "GET" ? List(req, res, playerId) : Upload(req, res, playerId);
            case Endpoint::Item:
                return method == "GET" ? GetItem(req, res, playerId, id) : DeleteItem(res, playerId, id);
            case Endpoint::Data:
                return GetData(req, res, playerId, id);
            case Endpoint::Subscription:
                return ChangeSubscription(res, playerId, id, method == "PUT");
            case Endpoint::Subscriptions:
                return ListSubscriptions(req, res, playerId);
            case Endpoint::Tags:
                SendJson(res, 200, protocol::WriteTags(store->ListTags()));
                return std::nullopt;
        }
        return Refusal{404, error_code::kNotFound, "no such endpoint"};
    }

    static Refusal TooMany(httplib::Response& res, int waitSeconds) {
        res.set_header(std::string(protocol::kRetryAfterHeader).c_str(), std::to_string(waitSeconds).c_str());
        return Refusal{429, error_code::kRateLimited,
                       "too many requests; retry after " + std::to_string(waitSeconds) + " s"};
    }

    std::optional<Refusal> Authenticate(const httplib::Request& req, httplib::Response& res,
                                        std::string& playerId) {
        const std::string header = req.get_header_value(std::string(protocol::kAuthorizationHeader).c_str());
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
        playerId = std::move(*found);
        return std::nullopt;
    }

    std::optional<std::string> FindPlayer(std::string_view token) {
        const std::string tokenHash = engine::Sha256Hex(token);
        if (std::optional<std::string> known = sessions.Find(tokenHash)) return known;
        std::optional<std::string> found = store->FindPlayerByToken(tokenHash);
        if (found) sessions.Remember(tokenHash, *found);
        return found;
    }

    std::optional<Refusal> SignIn(const httplib::Request& req, httplib::Response& res) {
        std::optional<std::string> keptToken;
        if (!req.body.empty()) {
            try {
                keptToken = protocol::ReadSignInRequest(req.body);
            } catch (const protocol::ProtocolError& error) {
                return Refusal{
                    400, error_code::kBadRequest,
                    std::string("the sign-in body must be {} or {\"token\": ...}: ") + error.what()};
            }
        }
        if (keptToken) {
            // The device kept its token: the same player again, with the same token.
            std::optional<std::string> playerId;
            if (IsTokenText(*keptToken)) playerId = FindPlayer(*keptToken);
            if (!playerId) {
                res.set_header("WWW-Authenticate", "Bearer");
                return Refusal{401, error_code::kUnauthorized,
                               "the kept token is not valid; sign in with {} for a new player"};
            }
            tPlayerId = *playerId;
            SendJson(res, 200, protocol::WriteSignIn({*playerId, *keptToken}));
            return std::nullopt;
        }
        const std::string playerId = NewUuid();
        const std::string token = NewSessionToken();
        store->CreatePlayer(playerId, engine::Sha256Hex(token),
                            FormatRfc3339(std::chrono::system_clock::now()));
        tPlayerId = playerId;
        SendJson(res, 200, protocol::WriteSignIn({playerId, token}));
        return std::nullopt;
    }

    // offset and limit of a listing; limit defaults to defaultLimit and may not exceed maxLimit.
    std::optional<Refusal> ParsePaging(const httplib::Request& req, std::int64_t defaultLimit,
                                       std::int64_t& offset, std::int64_t& limit) const {
        offset = 0;
        limit = defaultLimit;
        const std::int64_t maxLimit = config.limits.maxListLimit;
        if (std::optional<std::string> text = Param(req, protocol::query::kOffset)) {
            std::optional<std::int64_t> value = ParseCount(*text, INT32_MAX);
            if (!value)
                return Refusal{400, error_code::kBadRequest,
                               "offset must be a whole number from 0 to 2147483647"};
            offset = *value;
        }
        if (std::optional<std::string> text = Param(req, protocol::query::kLimit)) {
            std::optional<std::int64_t> value = ParseCount(*text, maxLimit);
            if (!value || *value < 1) {
                return Refusal{400, error_code::kBadRequest,
                               "limit must be a whole number from 1 to " + std::to_string(maxLimit)};
            }
            limit = *value;
        }
        return std::nullopt;
    }

    std::optional<Refusal> List(const httplib::Request& req, httplib::Response& res,
                                const std::string& playerId) {
        ListingQuery query;
        query.viewerId = playerId;
        if (std::optional<Refusal> refusal =
                ParsePaging(req, config.limits.defaultListLimit, query.offset, query.limit)) {
            return refusal;
        }
        if (std::optional<std::string> tags = Param(req, protocol::query::kTags)) {
            query.tagIds = protocol::SplitTagIds(*tags);
            if (query.tagIds.size() > config.limits.maxTagIds) {
                return Refusal{400, error_code::kBadRequest,
                               "at most " + std::to_string(config.limits.maxTagIds) + " tags"};
            }
            for (const std::string& tagId : query.tagIds) {
                if (!IsTagIdText(tagId, config.limits.maxTagIdChars)) {
                    return Refusal{400, error_code::kBadRequest,
                                   "tags must be comma-separated tag identifiers"};
                }
            }
            std::sort(query.tagIds.begin(), query.tagIds.end());
            query.tagIds.erase(std::unique(query.tagIds.begin(), query.tagIds.end()), query.tagIds.end());
        }
        if (std::optional<std::string> search = Param(req, protocol::query::kSearch)) {
            if (std::string problem = TextProblem(*search, config.limits.maxSearchChars); !problem.empty()) {
                return Refusal{400, error_code::kBadRequest, "search " + problem};
            }
            query.searchWords = SearchWords(*search);
        }
        SendJson(res, 200, protocol::WritePage(store->ListItems(query)));
        return std::nullopt;
    }

    std::optional<Refusal> GetItem(const httplib::Request& req, httplib::Response& res,
                                   const std::string& playerId, const std::string& id) {
        bool withStatistics = false;
        if (std::optional<std::string> statistics = Param(req, protocol::query::kStatistics)) {
            if (*statistics != "true" && *statistics != "false") {
                return Refusal{400, error_code::kBadRequest, "statistics must be true or false"};
            }
            withStatistics = *statistics == "true";
        }
        std::optional<protocol::ContentItem> item = store->GetItem(id, playerId, withStatistics);
        if (!item) return Refusal{404, error_code::kNotFound, "no such item"};
        SendJson(res, 200, protocol::WriteItem(*item));
        return std::nullopt;
    }

    std::optional<Refusal> GetData(const httplib::Request& req, httplib::Response& res,
                                   const std::string& playerId, const std::string& id) {
        const std::string ifNoneMatch = req.get_header_value("If-None-Match");
        std::optional<ItemData> data = store->GetItemData(id, playerId, [&](std::string_view etag) {
            return !ifNoneMatch.empty() && EtagMatches(ifNoneMatch, etag);
        });
        if (!data) return Refusal{404, error_code::kNotFound, "no such item"};
        res.set_header("ETag", "\"" + data->etag + "\"");
        res.set_header("Cache-Control", "private, no-cache");
        if (data->notModified) {
            res.status = 304;
            return std::nullopt;
        }
        res.status = 200;
        SetBody(res, std::move(data->bytes), "application/octet-stream");
        return std::nullopt;
    }

    std::optional<Refusal> DeleteItem(httplib::Response& res, const std::string& playerId,
                                      const std::string& id) {
        switch (store->DeleteItem(id, playerId)) {
            case DeleteOutcome::Deleted:
                res.status = 204;
                return std::nullopt;
            case DeleteOutcome::Forbidden:
                return Refusal{403, error_code::kForbidden, "only the item's creator may delete it"};
            case DeleteOutcome::NotFound:
                break;
        }
        return Refusal{404, error_code::kNotFound, "no such item"};
    }

    std::optional<Refusal> ChangeSubscription(httplib::Response& res, const std::string& playerId,
                                              const std::string& id, bool subscribe) {
        const bool found =
            subscribe ? store->Subscribe(id, playerId, FormatRfc3339(std::chrono::system_clock::now()))
                      : store->Unsubscribe(id, playerId);
        if (!found) return Refusal{404, error_code::kNotFound, "no such item"};
        res.status = 204;
        return std::nullopt;
    }

    std::optional<Refusal> ListSubscriptions(const httplib::Request& req, httplib::Response& res,
                                             const std::string& playerId) {
        std::int64_t offset = 0;
        std::int64_t limit = 0;
        if (std::optional<Refusal> refusal = ParsePaging(req, config.limits.maxListLimit, offset, limit))
            return refusal;
        SendJson(res, 200, protocol::WriteSubscriptions(store->ListSubscriptions(playerId, offset, limit)));
        return std::nullopt;
    }

    std::optional<Refusal> Upload(const httplib::Request& req, httplib::Response& res,
                                  const std::string& playerId) {
        const protocol::Limits& limits = config.limits;
        if (!req.is_multipart_form_data()) {
            return Refusal{400, error_code::kBadRequest, "an upload is a multipart/form-data body"};
        }
        // Each part at most once: a repeated part would leave it unclear which one counts.
        const auto part = [&](std::string_view name) -> std::optional<std::string> {
            const std::string key(name);
            if (req.files.count(key) == 0) return std::nullopt;
            return req.files.find(key)->second.content;
        };
        for (const std::string_view name :
             {protocol::upload::kName, protocol::upload::kDescription, protocol::upload::kCustomId,
              protocol::upload::kIsPublic, protocol::upload::kTagIds, protocol::upload::kData}) {
            if (req.files.count(std::string(name)) > 1) {
                return Refusal{400, error_code::kBadRequest,
                               "the part \"" + std::string(name) + "\" appears more than once"};
            }
        }
        std::optional<std::string> data = part(protocol::upload::kData);
        std::optional<std::string> name = part(protocol::upload::kName);
        if (!data) return Refusal{400, error_code::kBadRequest, "the upload has no \"data\" part"};
        if (!name) return Refusal{400, error_code::kBadRequest, "the upload has no \"name\" part"};
        if (data->size() > limits.maxDataBytes) {
            return Refusal{413, error_code::kPayloadTooLarge,
                           "the data is larger than " + std::to_string(limits.maxDataBytes) + " bytes"};
        }

        NewItem item;
        item.name = std::move(*name);
        item.description = part(protocol::upload::kDescription).value_or("");
        item.customId = part(protocol::upload::kCustomId).value_or("");
        const std::string isPublic = part(protocol::upload::kIsPublic).value_or("false");
        if (isPublic != "true" && isPublic != "false") {
            return Refusal{400, error_code::kBadRequest, "isPublic must be true or false"};
        }
        item.isPublic = isPublic == "true";
        if (item.name.empty()) return Refusal{422, error_code::kInvalidContent, "the name is empty"};
        const std::pair<const char*, std::pair<const std::string*, std::size_t>> texts[] = {
            {"name", {&item.name, limits.maxNameChars}},
            {"description", {&item.description, limits.maxDescriptionChars}},
            {"customId", {&item.customId, limits.maxCustomIdChars}},
        };
        for (const auto& [label, field] : texts) {
            if (std::string problem = TextProblem(*field.first, field.second); !problem.empty()) {
                return Refusal{422, error_code::kInvalidContent, std::string("the ") + label + " " + problem};
            }
        }

        item.tagIds = protocol::SplitTagIds(part(protocol::upload::kTagIds).value_or(""));
        std::sort(item.tagIds.begin(), item.tagIds.end());
        item.tagIds.erase(std::unique(item.tagIds.begin(), item.tagIds.end()), item.tagIds.end());
        if (item.tagIds.size() > limits.maxTagIds) {
            return Refusal{422, error_code::kInvalidContent,
                           "at most " + std::to_string(limits.maxTagIds) + " tags"};
        }
        const std::vector<protocol::Tag> known = store->ListTags();
        for (const std::string& tagId : item.tagIds) {
            if (std::none_of(known.begin(), known.end(),
                             [&](const protocol::Tag& tag) { return tag.id == tagId; })) {
                return Refusal{422, error_code::kInvalidContent,
                               "unknown tag " + tagId.substr(0, limits.maxTagIdChars)};
            }
        }
        const auto tagged = [&](const std::string& tagId) {
            return std::find(item.tagIds.begin(), item.tagIds.end(), tagId) != item.tagIds.end();
        };
        // The game reads level items and info items back without further checks: only accept what
        // its readers accept.
        if (tagged(config.levelTagId)) {
            if (std::string problem = LevelFileProblem(*data); !problem.empty()) {
                return Refusal{422, error_code::kInvalidContent, problem};
            }
        }
        if (tagged(config.levelInfoTagId)) {
            if (std::string problem = LevelInfoProblem(*data); !problem.empty()) {
                return Refusal{422, error_code::kInvalidContent, problem};
            }
        }

        item.id = NewUuid();
        item.creatorId = playerId;
        item.createdAt = FormatRfc3339(std::chrono::system_clock::now());
        item.etag = engine::Sha256Hex(*data);
        item.data = std::move(*data);
        store->CreateItem(item);

        protocol::ContentItem created;
        created.id = item.id;
        created.name = item.name;
        created.description = item.description;
        created.customId = item.customId;
        created.creatorAccountId = item.creatorId;
        created.createdAt = item.createdAt;
        created.isPublic = item.isPublic;
        created.tagIds = item.tagIds;
        res.set_header("Location", std::string(protocol::kContentPath) + "/" + item.id);
        SendJson(res, 201, protocol::WriteItem(created));
        return std::nullopt;
    }
};

ContentServer::ContentServer(ServerConfig config, std::unique_ptr<ContentStore> store,
                             RateLimiter::Clock clock)
    : impl_(std::make_unique<Impl>(std::move(config), std::move(store), std::move(clock))) {}

ContentServer::~ContentServer() { Stop(); }

int ContentServer::Bind() {
    const std::string& host = impl_->config.listenHost;
    const int port = impl_->config.listenPort;
    if (port == 0) {
        const int chosen = impl_->http.bind_to_any_port(host);
        if (chosen <= 0) throw std::runtime_error("cannot listen on " + host + ":0");
        impl_->http.WidenBacklog();
        return chosen;
    }
    if (!impl_->http.bind_to_port(host, port)) {
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    }
    impl_->http.WidenBacklog();
    return port;
}

void ContentServer::Run() {
    if (!impl_->stopping) impl_->http.listen_after_bind();
}

void ContentServer::Stop() {
    impl_->stopping = true;
    impl_->http.stop();
}

ContentStore& ContentServer::store() { return *impl_->store; }

}  // namespace vantorra::server
