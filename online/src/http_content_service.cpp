/*
 * Carries out the content service's operations as HTTP requests and turns the answers into typed
 * results or a ServiceError. The public operations build a request and pass it to Call, which goes
 * through Authorized: the request is sent at once when a player is signed in, and otherwise waits
 * in a queue while one sign-in runs. signIn_, token_ and playerId_ are shared by all calls.
 * Answers arrive through the HTTP client's completions, which capture this object, so it has to
 * outlive their delivery.
 */
#include "online/http_content_service.h"

#include <istream>
#include <utility>

#include "engine/log.h"
#include "online/session_store.h"
#include "stream_data.h"

namespace vantorra::online {

namespace {

// Percent-encodes everything but the unreserved characters, so a value can never end a path
// segment or a query parameter early.
std::string Encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Plain char may be signed; as an unsigned byte the shifts below stay within the 16
        // digits. A space, 0x20, becomes "%20", and the two UTF-8 bytes 0xC3 0xA9 become "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0f];
        }
    }
    return out;
}

std::string ItemPath(const std::string& contentId) {
    return std::string(protocol::kContentPath) + "/" + Encode(contentId);
}

// The ServiceError of an ended request that did not succeed, or nothing for a 2xx answer.
std::optional<ServiceError> Failure(const HttpResult& result, const ContentServiceConfig& config) {
    // Transport failures are sorted out first, because without a complete answer there is no
    // status to judge.
    switch (result.failure) {
        case HttpResult::Failure::Timeout:
            return ServiceError(std::string(client_error::kTimeout),
                                "the content service did not answer within " +
                                    std::to_string(config.requestTimeoutMs) + " ms (" +
                                    result.failureMessage + ")");
        case HttpResult::Failure::Network:
            return ServiceError(std::string(client_error::kNetwork),
                                "cannot reach the content service: " + result.failureMessage);
        case HttpResult::Failure::TooLarge:
            return ServiceError(std::string(client_error::kBadResponse), result.failureMessage);
        case HttpResult::Failure::None:
            break;
    }
    if (result.status >= 200 && result.status < 300) return std::nullopt;
    const int status = static_cast<int>(result.status);
    try {
        // The service's own code and message are preferred. When the body is not in the protocol's
        // error form, as with a page from a proxy, the status makes the code: 502 gives
        // "http_502".
        protocol::ErrorBody body = protocol::ReadError(result.body);
        return ServiceError(std::move(body.code), std::move(body.message), status);
    } catch (const protocol::ProtocolError&) {
        return ServiceError("http_" + std::to_string(status),
                            "the content service refused the request (HTTP " + std::to_string(status) + ")",
                            status);
    }
}

ServiceError Unreadable(const std::exception& error) {
    return ServiceError(std::string(client_error::kBadResponse),
                        std::string("the content service's answer cannot be read: ") + error.what());
}

// Identifiers of items are UUIDs. Anything but a short run of unreserved characters names no
// item: it is refused here, so that no identifier (an empty one, or one with a '/' that the
// service would decode) ever addresses the collection or another endpoint.
template <class T>
std::optional<engine::Async<T>> NoSuchItem(const std::string& contentId) {
    // Text that encodes to itself holds only unreserved characters. Callers return the failure at
    // once, so such an identifier causes neither a request nor a sign-in.
    const bool plain = !contentId.empty() && contentId.size() <= 128 && Encode(contentId) == contentId;
    if (plain) return std::nullopt;
    return engine::Async<T>::Failed(
        std::make_exception_ptr(ServiceError(std::string(protocol::error_code::kNotFound), "no such item")));
}

engine::Async<void> Done() {
    engine::AsyncSource<void> source;
    source.Resolve();
    return source.GetAsync();
}

// What is wrong with the configured address, naming the setting that holds it ("" when usable).
std::string ConfigurationProblem(const std::string& serviceUrl) {
    // Checked again here because a config can also reach the constructor without passing through
    // LoadContentServiceConfig.
    const std::string problem = ServiceUrlProblem(serviceUrl);
    if (problem.empty()) return {};
    return "(serviceUrl in " + std::string(kContentSettingsFileName) + ", or $" +
           std::string(kContentUrlVariable) + ") " + problem;
}

}  // namespace

// configurationProblem_ is computed from config_, so config_ must stay declared before it in the
// class. A bad address does not throw here; it is kept and fails the calls made later.
HttpContentService::HttpContentService(ContentServiceConfig config)
    : config_(std::move(config)), configurationProblem_(ConfigurationProblem(config_.serviceUrl)) {
    baseUrl_ = config_.serviceUrl;
    while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
}

HttpRequest HttpContentService::Request(std::string method, const std::string& path) const {
    HttpRequest request;
    request.method = std::move(method);
    request.url = baseUrl_ + path;
    request.timeoutMs = config_.requestTimeoutMs;
    request.connectTimeoutMs = config_.connectTimeoutMs;
    return request;
}

// Sends nothing; it only reports whether the configured address is usable.
engine::Async<void> HttpContentService::InitializeServices() {
    if (!configurationProblem_.empty()) {
        return engine::Async<void>::Failed(std::make_exception_ptr(ServiceError(
            std::string(client_error::kBadConfiguration), "the service address " + configurationProblem_)));
    }
    return Done();
}

// Has three cases: a signed-in player is answered from memory, a running sign-in is shared by
// further callers, and otherwise a new one starts with the token kept on this device, if there is
// one.
engine::Async<std::string> HttpContentService::SignInAnonymously() {
    if (!configurationProblem_.empty()) {
        return engine::Async<std::string>::Failed(std::make_exception_ptr(ServiceError(
            std::string(client_error::kBadConfiguration), "the service address " + configurationProblem_)));
    }
    if (signIn_ == SignInState::SignedIn) return engine::Async<std::string>::Resolved(playerId_);
    if (signIn_ == SignInState::Pending) return signInSource_.GetAsync();
    signIn_ = SignInState::Pending;
    // Each attempt gets a fresh source, since the one of an earlier attempt is already settled.
    signInSource_ = engine::AsyncSource<std::string>();
    engine::Async<std::string> result = signInSource_.GetAsync();
    SendSignIn(SessionStore(config_.sessionFile).Load(baseUrl_));
    return result;
}

// Sends one sign-in request, with the kept token or without any. SignInAnonymously has set the
// state to Pending before, and each path through the completion ends in FinishSignIn or in one
// more request.
void HttpContentService::SendSignIn(std::optional<std::string> keptToken) {
    HttpRequest request = Request("POST", std::string(protocol::kSignInPath));
    request.body = protocol::WriteSignInRequest(keptToken);
    request.contentType = "application/json";
    http_.Send(std::move(request), [this, keptToken](HttpResult result) {
        // The service no longer knows the kept session: the device starts over as a new player.
        if (keptToken && result.failure == HttpResult::Failure::None && result.status == 401) {
            // The repeat carries no token, so the condition above cannot hold again: a second 401
            // ends as an ordinary failure and not in a loop.
            SendSignIn(std::nullopt);
            return;
        }
        if (std::optional<ServiceError> failure = Failure(result, config_)) {
            FinishSignIn(failure);
            return;
        }
        protocol::SignInResult signIn;
        try {
            signIn = protocol::ReadSignIn(result.body);
        } catch (const protocol::ProtocolError& error) {
            FinishSignIn(Unreadable(error));
            return;
        }
        // Checked before anything is stored, so an unusable answer overwrites neither the kept
        // session nor the current one.
        if (signIn.playerId.empty() || !SessionStore::IsTokenText(signIn.token)) {
            FinishSignIn(ServiceError(std::string(client_error::kBadResponse),
                                      "the content service's sign-in answer has no usable session"));
            return;
        }
        // Writes only when the token changed; with no kept token the comparison is unequal for any
        // new one. A failed write is logged and the sign-in still counts for this run.
        if (keptToken != signIn.token) {
            try {
                SessionStore(config_.sessionFile).Save(baseUrl_, signIn.token);
            } catch (const std::exception& error) {
                engine::Log::Error(
                    std::string("Content service: the session cannot be kept, so the next start "
                                "signs in as a new player: ") +
                    error.what());
            }
        }
        playerId_ = std::move(signIn.playerId);
        token_ = std::move(signIn.token);
        // Player, token and state are set before FinishSignIn, because the callbacks it runs send
        // their requests with them.
        signIn_ = SignInState::SignedIn;
        FinishSignIn(std::nullopt);
    });
}

// Ends the attempt for everyone involved: first the callers of SignInAnonymously, then the calls
// that queued up in Authorized, which all receive the same failure or none.
void HttpContentService::FinishSignIn(const std::optional<ServiceError>& failure) {
    // Works on a copy, because a callback may start another sign-in, which replaces signInSource_.
    engine::AsyncSource<std::string> source = signInSource_;
    if (failure) {
        // Back to None before the callbacks run, so a later call can try again.
        signIn_ = SignInState::None;
        source.Fail(std::make_exception_ptr(*failure));
    } else {
        source.Resolve(playerId_);
    }
    // Swapped out before the loop, so a call queued by one of these callbacks goes into the
    // emptied member and does not disturb the walk.
    std::deque<std::function<void(std::optional<ServiceError>)>> waiting;
    waiting.swap(waitingForSignIn_);
    for (auto& send : waiting) send(failure);
}

// Calls send once, with an error when the request must not go out and with nothing when token_ is
// ready. That can happen before this returns or later, when the sign-in ends.
void HttpContentService::Authorized(std::function<void(std::optional<ServiceError>)> send) {
    if (!configurationProblem_.empty()) {
        send(ServiceError(std::string(client_error::kBadConfiguration),
                          "the service address " + configurationProblem_));
    } else if (signIn_ == SignInState::SignedIn) {
        send(std::nullopt);
    } else {
        // Signed in on demand: the call goes out once the device's player is signed in.
        waitingForSignIn_.push_back(std::move(send));
        // Only the first waiting call starts the sign-in; the rest find it Pending and just queue.
        // The returned result can be ignored, as FinishSignIn reports to the queue.
        if (signIn_ == SignInState::None) SignInAnonymously();
    }
}

// The common path of the authorised operations: waits for a session, adds the token, sends, and
// settles the result. T is what the caller gets, and read makes it from the body of a 2xx answer.
template <class T, class Read>
engine::Async<T> HttpContentService::Call(HttpRequest request, Read read) {
    engine::AsyncSource<T> source;
    Authorized(
        [this, source, request = std::move(request), read](std::optional<ServiceError> refused) mutable {
            if (refused) {
                source.Fail(std::make_exception_ptr(*refused));
                return;
            }
            // The token is read now and not when Call was made, since the sign-in this call waited
            // for may just have supplied it.
            request.headers.push_back(std::string(protocol::kAuthorizationHeader) + ": " +
                                      std::string(protocol::kBearerPrefix) + token_);
            // sent remembers the token this request used. If two calls go out with token A and the
            // first 401 leads to a new sign-in with token B, the late 401 of the second compares A
            // with B and leaves the new session alone.
            http_.Send(std::move(request), [this, source, read, sent = token_](HttpResult result) mutable {
                // The session ended (revoked, or expired): this call fails, the next one signs in
                // again, as a new player when the service refuses the kept token as well.
                if (result.failure == HttpResult::Failure::None && result.status == 401 &&
                    signIn_ == SignInState::SignedIn && token_ == sent) {
                    signIn_ = SignInState::None;
                    token_.clear();
                }
                if (std::optional<ServiceError> failure = Failure(result, config_)) {
                    source.Fail(std::make_exception_ptr(*failure));
                    return;
                }
                try {
                    // The branch is chosen at compile time, so operations without a result can
                    // pass nullptr as read.
                    if constexpr (std::is_void_v<T>) {
                        static_cast<void>(read);  // a call with no answer reads nothing
                        source.Resolve();
                    } else {
                        source.Resolve(read(result.body));
                    }
                } catch (const protocol::ProtocolError& error) {
                    // An answer that came but does not parse fails this call only; the session is
                    // kept.
                    source.Fail(std::make_exception_ptr(Unreadable(error)));
                }
            });
        });
    return source.GetAsync();
}

engine::Async<protocol::ContentPage> HttpContentService::ListContentItems(const ListContentOptions& options) {
    std::string query;
    // The first option that is set follows a '?' and the later ones an '&', so any subset gives a
    // valid query. Options left out are not sent at all.
    const auto add = [&query](std::string_view name, const std::string& value) {
        query += query.empty() ? '?' : '&';
        query += std::string(name) + "=" + Encode(value);
    };
    if (options.offset) add(protocol::query::kOffset, std::to_string(*options.offset));
    if (options.limit) add(protocol::query::kLimit, std::to_string(*options.limit));
    if (options.tagIds) add(protocol::query::kTags, protocol::JoinTagIds(*options.tagIds));
    if (options.search) add(protocol::query::kSearch, *options.search);
    return Call<protocol::ContentPage>(Request("GET", std::string(protocol::kContentPath) + query),
                                       [](const std::string& body) { return protocol::ReadPage(body); });
}

engine::Async<protocol::ContentItem> HttpContentService::GetContentItem(const std::string& contentId,
                                                                        bool includeStatistics) {
    if (auto missing = NoSuchItem<protocol::ContentItem>(contentId)) return *missing;
    const std::string path = ItemPath(contentId) + "?" + std::string(protocol::query::kStatistics) + "=" +
                             (includeStatistics ? "true" : "false");
    return Call<protocol::ContentItem>(Request("GET", path),
                                       [](const std::string& body) { return protocol::ReadItem(body); });
}

engine::Async<protocol::ContentItem> HttpContentService::CreateContentItem(const NewContentItem& item,
                                                                           std::istream& data) {
    HttpRequest request = Request("POST", std::string(protocol::kContentPath));
    // The fields are name, value, file name and content type. Only the data part has a file name,
    // so it alone is sent as a file. The stream is read here, before the call returns, and need
    // not stay open for the upload.
    request.form = {
        {std::string(protocol::upload::kName), item.name, "", ""},
        {std::string(protocol::upload::kDescription), item.description, "", ""},
        {std::string(protocol::upload::kCustomId), item.customId, "", ""},
        {std::string(protocol::upload::kIsPublic), item.isPublic ? "true" : "false", "", ""},
        {std::string(protocol::upload::kTagIds), protocol::JoinTagIds(item.tagIds), "", ""},
        {std::string(protocol::upload::kData), ReadStreamData(data), "data", "application/octet-stream"},
    };
    return Call<protocol::ContentItem>(std::move(request),
                                       [](const std::string& body) { return protocol::ReadItem(body); });
}

engine::Async<std::string> HttpContentService::DownloadContentData(const protocol::ContentItem& item) {
    if (auto missing = NoSuchItem<std::string>(item.id)) return *missing;
    // The body is handed on as it came; no protocol reader touches the bytes.
    return Call<std::string>(Request("GET", ItemPath(item.id) + "/data"),
                             [](const std::string& body) { return body; });
}

engine::Async<void> HttpContentService::DeleteContentItem(const std::string& contentId) {
    if (auto missing = NoSuchItem<void>(contentId)) return *missing;
    return Call<void>(Request("DELETE", ItemPath(contentId)), nullptr);
}

engine::Async<void> HttpContentService::CreateSubscription(const std::string& contentId) {
    if (auto missing = NoSuchItem<void>(contentId)) return *missing;
    // Sent as a PUT without a body; the item's path says all there is to say.
    return Call<void>(Request("PUT", ItemPath(contentId) + "/subscription"), nullptr);
}

engine::Async<void> HttpContentService::DeleteSubscription(const std::string& contentId) {
    if (auto missing = NoSuchItem<void>(contentId)) return *missing;
    return Call<void>(Request("DELETE", ItemPath(contentId) + "/subscription"), nullptr);
}

engine::Async<std::vector<protocol::Subscription>> HttpContentService::ListSubscriptions() {
    return Call<std::vector<protocol::Subscription>>(
        Request("GET", std::string(protocol::kSubscriptionsPath)),
        [](const std::string& body) { return protocol::ReadSubscriptions(body); });
}

engine::Async<std::vector<protocol::Tag>> HttpContentService::ListTags() {
    return Call<std::vector<protocol::Tag>>(Request("GET", std::string(protocol::kTagsPath)),
                                            [](const std::string& body) { return protocol::ReadTags(body); });
}

}  // namespace vantorra::online
