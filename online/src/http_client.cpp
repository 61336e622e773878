/*
 * Runs HTTP requests on libcurl's multi interface without blocking the caller. Send configures a
 * transfer and adds it to the client's set; Poll moves the set forward, collects the ended
 * transfers and calls their completions. A request that cannot start takes the same way out,
 * through a list that the next Poll empties. Completions therefore run inside Poll and not inside
 * Send, and progress depends on Poll being called again and again.
 */
#include "online/http_client.h"

#include <curl/curl.h>

#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace vantorra::online {

namespace {

// When the start fails the exception leaves the once flag unset, so the next client tries again.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl cannot start");
    });
}

// Curl keeps raw pointers to this object, its error buffer and its body, so it must not move while
// the transfer lives; it is held by unique_ptr for that reason.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    std::string body;  // the request body (curl reads it in place)
    std::string response;
    std::size_t maxResponseBytes = 0;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};
    HttpClient::Completion done;

    // The easy handle goes first, because it still refers to the form and the header list.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (mime) curl_mime_free(mime);
        if (headers) curl_slist_free_all(headers);
    }
};

std::size_t Receive(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // An answer of exactly the limit passes: with a limit of 10 and 8 bytes stored, 2 more fit,
    // while 3 more make 11 and end the transfer.
    if (transfer->response.size() + bytes > transfer->maxResponseBytes) {
        transfer->tooLarge = true;
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    transfer->response.append(data, bytes);
    return bytes;
}

void Check(CURLcode code) {
    if (code != CURLE_OK) throw std::runtime_error(std::string("libcurl: ") + curl_easy_strerror(code));
}

}  // namespace

// ServiceUrlProblem reads this and then accepts literal IP addresses only.
bool HttpClientResolvesHostNames() { return false; }

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;
    std::vector<std::pair<HttpClient::Completion, HttpResult>> refused;  // could not start

    // Throws on the first option curl refuses; Send turns that into a failed result, and the
    // Transfer's destructor frees what was already set up.
    void Configure(Transfer& transfer, const HttpRequest& request) {
        CURL* easy = transfer.easy;
        Check(curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()));
        Check(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
        // Keeps curl from using signals for its timeouts, which would act on the whole process.
        Check(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
        // A proxy would be named by host name, whose resolution starts a thread.
        Check(curl_easy_setopt(easy, CURLOPT_PROXY, ""));
        // Limits the whole transfer, connecting included; the next option limits the connecting
        // part alone.
        Check(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, request.timeoutMs));
        Check(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs));
        Check(curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L));
        Check(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error));
        Check(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Receive));
        Check(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer));
        Check(curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer));

        for (const std::string& header : request.headers)
            transfer.headers = curl_slist_append(transfer.headers, header.c_str());
        const bool sendsBody = request.method == "POST" || request.method == "PUT";
        if (sendsBody) {
            // Without this curl waits up to a second for "100 Continue" before a larger body.
            transfer.headers = curl_slist_append(transfer.headers, "Expect:");
            // For a form curl writes this header itself, since only curl knows the boundary it
            // picks.
            if (request.form.empty() && !request.contentType.empty())
                transfer.headers =
                    curl_slist_append(transfer.headers, ("Content-Type: " + request.contentType).c_str());
        }
        if (transfer.headers) Check(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers));

        if (sendsBody && !request.form.empty()) {
            transfer.mime = curl_mime_init(easy);
            for (const HttpFormPart& field : request.form) {
                curl_mimepart* part = curl_mime_addpart(transfer.mime);
                Check(curl_mime_name(part, field.name.c_str()));
                // The length is passed along, so binary data with zero bytes arrives whole.
                Check(curl_mime_data(part, field.value.data(), field.value.size()));
                if (!field.fileName.empty()) {
                    Check(curl_mime_filename(part, field.fileName.c_str()));
                    Check(curl_mime_type(part, field.contentType.empty() ? "application/octet-stream"
                                                                         : field.contentType.c_str()));
                }
            }
            Check(curl_easy_setopt(easy, CURLOPT_MIMEPOST, transfer.mime));
        } else if (sendsBody) {
            // CURLOPT_POSTFIELDS does not copy, and the request is gone once Send returns, so the
            // transfer keeps the body. The size is set as well, because curl would otherwise stop
            // at the first zero byte.
            transfer.body = request.body;
            Check(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                   static_cast<curl_off_t>(transfer.body.size())));
            Check(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.body.data()));
        }
        // Replaces only the method word: a PUT is set up like a POST, with its body, and then
        // renamed.
        if (request.method != "GET" && request.method != "POST")
            Check(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str()));
    }

    static HttpResult Finish(Transfer& transfer, CURLcode code) {
        HttpResult result;
        // This means the exchange completed, not that the service agreed: a 404 lands here too,
        // with its status and body.
        if (code == CURLE_OK) {
            curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &result.status);
            result.body = std::move(transfer.response);
            return result;
        }
        // Asked before the code, because curl reports the stop made by Receive as a mere write
        // error.
        if (transfer.tooLarge) {
            result.failure = HttpResult::Failure::TooLarge;
            result.failureMessage =
                "the answer is larger than " + std::to_string(transfer.maxResponseBytes) + " bytes";
        } else {
            result.failure = code == CURLE_OPERATION_TIMEDOUT ? HttpResult::Failure::Timeout
                                                              : HttpResult::Failure::Network;
            // The buffer usually says more than the general text, but curl may leave it empty.
            result.failureMessage = transfer.error[0] != '\0' ? transfer.error : curl_easy_strerror(code);
        }
        return result;
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    GlobalInit();
    impl_->multi = curl_multi_init();
    if (!impl_->multi) throw std::runtime_error("libcurl: cannot create a transfer set");
}

// Handles must leave the set before they are freed, and the set goes last. Completions of open
// transfers are dropped without a call.
HttpClient::~HttpClient() {
    for (auto& [easy, transfer] : impl_->transfers) curl_multi_remove_handle(impl_->multi, easy);
    impl_->transfers.clear();
    curl_multi_cleanup(impl_->multi);
}

void HttpClient::Send(HttpRequest request, Completion done) {
    auto transfer = std::make_unique<Transfer>();
    try {
        transfer->easy = curl_easy_init();
        if (!transfer->easy) throw std::runtime_error("libcurl: cannot create a transfer");
        transfer->maxResponseBytes = request.maxResponseBytes;
        impl_->Configure(*transfer, request);
        if (curl_multi_add_handle(impl_->multi, transfer->easy) != CURLM_OK)
            throw std::runtime_error("libcurl: cannot start a transfer");
    } catch (const std::exception& error) {
        // Reported like any failed transfer, from the next Poll.
        HttpResult failed;
        failed.failure = HttpResult::Failure::Network;
        failed.failureMessage = error.what();
        impl_->refused.emplace_back(std::move(done), std::move(failed));
        return;
    }
    transfer->done = std::move(done);
    // Read out while transfer still owns the handle; it is the key by which Poll finds the
    // transfer again.
    CURL* easy = transfer->easy;
    impl_->transfers.emplace(easy, std::move(transfer));
}

void HttpClient::Poll() {
    std::vector<std::pair<Completion, HttpResult>> refused;
    // Swapped out first, so a request refused during these completions waits for the next Poll
    // instead of changing the list being walked.
    refused.swap(impl_->refused);
    for (auto& [done, result] : refused) done(std::move(result));
    if (impl_->transfers.empty()) return;
    int running = 0;
    // Does what is possible at the moment and returns without waiting for the network.
    curl_multi_perform(impl_->multi, &running);
    // Take the ended transfers out first: a completion may start new ones.
    std::vector<std::pair<std::unique_ptr<Transfer>, CURLcode>> ended;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(impl_->multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        const auto it = impl_->transfers.find(message->easy_handle);
        if (it == impl_->transfers.end()) continue;
        // Copied before the handle is removed, because removing it invalidates the message.
        const CURLcode code = message->data.result;
        curl_multi_remove_handle(impl_->multi, message->easy_handle);
        ended.emplace_back(std::move(it->second), code);
        impl_->transfers.erase(it);
    }
    for (auto& [transfer, code] : ended) {
        HttpResult result = Impl::Finish(*transfer, code);
        // The completion is moved out so that the transfer and its curl handle are freed before it
        // runs.
        Completion done = std::move(transfer->done);
        transfer.reset();
        done(std::move(result));
    }
}

std::size_t HttpClient::pendingCount() const { return impl_->transfers.size() + impl_->refused.size(); }

}  // namespace vantorra::online
