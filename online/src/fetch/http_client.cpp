// The HTTP client of the web build: the browser's fetch API. Send starts a fetch and returns at
// once; the browser answers between frames, and Poll calls the completions of the answers that
// came. The browser resolves host names itself and applies its own rules (same origin, CORS,
// forbidden headers such as Expect or Content-Length).

#include "online/http_client.h"

#include <emscripten.h>

#include <random>
#include <string>
#include <unordered_map>
#include <utility>

namespace vantorra::online {
namespace {

// Every client's transfers, by transfer number, so an answer for a client already destroyed is
// dropped.
struct Answer {
    HttpResult result;
    // Set once result is complete; Poll leaves the transfer waiting until then.
    bool arrived = false;
};
// Shared by all clients, so a number identifies one transfer across the whole page. The number is
// all the browser code keeps of a transfer; it holds no pointer to a client that could go stale.
struct Transfers {
    std::unordered_map<int, std::pair<HttpClient*, Answer>> byId;
    int next = 1;
};

Transfers& All() {
    static Transfers transfers;
    return transfers;
}

// Quotes text for the header list that vantorra_fetch hands to JSON.parse. Bytes from 0x80 up pass
// unchanged, so UTF-8 stays intact.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            // Control characters are written by their two hex digits: a tab, 0x09, has the halves
            // 0 and 9 and ends in 0009.
            static const char* digits = "0123456789abcdef";
            out += "\\u00";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Starts one fetch; calls vantorra_http_answered(id, failure, status, body, size) once.
// failure: 0 none, 1 network, 2 timeout, 3 too large.
// clang-format off
EM_JS(void, vantorra_fetch,
      (int id, const char* method, const char* url, const char* headers, const char* body, int bodySize,
       int sendsBody, int timeoutMs, double maxBytes),
      {
          var controller = new AbortController();
          var timedOut = false;
          var timer = setTimeout(
              function() {
                  // An abort rejects the fetch whatever its cause, so the flag is what lets the
                  // catch below tell a timeout from a network failure.
                  timedOut = true;
                  controller.abort();
              },
              timeoutMs);
          var answer = function(failure, status, bytes) {
              // The timer runs until here, so the timeout covers reading the body as well as
              // waiting for the headers.
              clearTimeout(timer);
              var size = bytes ? bytes.length : 0;
              // The extra byte keeps the request above zero for an empty answer.
              var data = _malloc(size + 1);
              if (size) HEAPU8.set(bytes, data);
              // The C++ side copies the bytes before it returns, which is why they can be freed
              // right after.
              _vantorra_http_answered(id, failure, status, data, size);
              _free(data);
          };
          var init = {
              method : UTF8ToString(method),
              headers : JSON.parse(UTF8ToString(headers)),
              signal : controller.signal,
              credentials : 'omit',
              cache : 'no-store',
              redirect : 'follow'
          };
          if (sendsBody) init.body = HEAPU8.slice(body, body + bodySize);
          var tooLarge = false;
          fetch(UTF8ToString(url), init)
              .then(function(response) {
                  var reader = response.body ? response.body.getReader() : null;
                  var parts = [];
                  var total = 0;
                  var pump = function() {
                      // A response without a body stream counts as zero bytes and still succeeds.
                      if (!reader) return Promise.resolve();
                      return reader.read().then(function(step) {
                          if (step.done) return;
                          total += step.value.length;
                          // Checked before the chunk is kept, so no more than maxBytes is ever
                          // stored. With a limit of 10, chunks of 6 and 4 pass, while 6 and 5 make
                          // 11 and stop the transfer.
                          if (total > maxBytes) {
                              tooLarge = true;
                              controller.abort();
                              throw new Error('too large');
                          }
                          parts.push(step.value);
                          return pump();
                      });
                  };
                  return pump().then(function() {
                      // The total is known only now, so the chunks are joined in one buffer of
                      // exactly that size.
                      var bytes = new Uint8Array(total);
                      var at = 0;
                      for (var i = 0; i < parts.length; i++) {
                          bytes.set(parts[i], at);
                          at += parts[i].length;
                      }
                      answer(0, response.status, bytes);
                  });
              })
              .catch(function(error) {
                  // The size limit is asked first, since the timer can still fire between that
                  // abort and this handler.
                  var failure = tooLarge ? 3 : (timedOut ? 2 : 1);
                  // The error text travels as bytes through the same path as a body, with status
                  // 0.
                  answer(failure, 0, new TextEncoder().encode(String(error && error.message || error)));
              });
      });
// clang-format on

// A multipart/form-data body of the parts, with a boundary that none of the parts holds.
std::string FormBody(const std::vector<HttpFormPart>& form, std::string& boundary) {
    std::mt19937 random{std::random_device{}()};
    for (;;) {
        // Drawn again until no part's value holds it; otherwise the receiver would end that part
        // early.
        boundary = "vantorra-" + std::to_string(random()) + std::to_string(random());
        bool clash = false;
        for (const HttpFormPart& part : form) clash = clash || part.value.find(boundary) != std::string::npos;
        if (!clash) break;
    }
    std::string body;
    for (const HttpFormPart& part : form) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
        // Only parts with a file name get a Content-Type; the others go out as plain form fields.
        if (!part.fileName.empty()) {
            body += "; filename=\"" + part.fileName + "\"\r\nContent-Type: " +
                    (part.contentType.empty() ? std::string("application/octet-stream") : part.contentType);
        }
        body += "\r\n\r\n" + part.value + "\r\n";
    }
    return body + "--" + boundary + "--\r\n";
}

}  // namespace

struct HttpClient::Impl {
    // Holds the completions only; the answers gather in All() under the same number.
    std::vector<std::pair<int, Completion>> pending;  // in the order sent
};

bool HttpClientResolvesHostNames() { return true; }

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

// Forgets the numbers without calling the completions. The fetches themselves run on, and their
// answers find no entry and are dropped.
HttpClient::~HttpClient() {
    for (auto& [id, done] : impl_->pending) All().byId.erase(id);
}

void HttpClient::Send(HttpRequest request, Completion done) {
    const int id = All().next++;
    // Entered before the fetch starts, because the answer is matched by this number.
    All().byId.emplace(id, std::make_pair(this, Answer{}));
    impl_->pending.emplace_back(id, std::move(done));

    const bool sendsBody = request.method == "POST" || request.method == "PUT";
    std::string body = request.body;
    std::string contentType = request.contentType;
    if (sendsBody && !request.form.empty()) {
        std::string boundary;
        body = FormBody(request.form, boundary);
        contentType = "multipart/form-data; boundary=" + boundary;
    }
    std::string headers = "[";
    // Writes the headers as a list of pairs, such as [["A","1"],["B","2"]], a form fetch accepts
    // and in which a name may repeat. A length above 1 means a pair already follows the opening
    // bracket, so a comma is due.
    auto add = [&](const std::string& name, const std::string& value) {
        headers += (headers.size() > 1 ? "," : "") + std::string("[") + JsonString(name) + "," +
                   JsonString(value) + "]";
    };
    for (const std::string& header : request.headers) {
        const std::size_t colon = header.find(':');
        // A line without a colon has no name to send and is skipped.
        if (colon == std::string::npos) continue;
        std::size_t start = colon + 1;
        while (start < header.size() && header[start] == ' ') ++start;
        add(header.substr(0, colon), header.substr(start));
    }
    // For a form this is the multipart type with its boundary, which replaces the request's own
    // content type.
    if (sendsBody && !contentType.empty()) add("Content-Type", contentType);
    headers += "]";
    // The pointers are good only during this call. The browser code therefore copies the texts and
    // slices the body out of the heap before it returns.
    vantorra_fetch(id, request.method.c_str(), request.url.c_str(), headers.c_str(), body.data(),
                   static_cast<int>(body.size()), sendsBody ? 1 : 0, static_cast<int>(request.timeoutMs),
                   static_cast<double>(request.maxResponseBytes));
}

void HttpClient::Poll() {
    // Take the answered transfers out first: a completion may send again.
    std::vector<std::pair<Completion, HttpResult>> ended;
    // Walks in the order sent, so answers that came since the last Poll are delivered in that
    // order, whichever arrived first. Transfers still open stay in place.
    for (auto it = impl_->pending.begin(); it != impl_->pending.end();) {
        auto found = All().byId.find(it->first);
        if (found != All().byId.end() && found->second.second.arrived) {
            ended.emplace_back(std::move(it->second), std::move(found->second.second.result));
            All().byId.erase(found);
            it = impl_->pending.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [done, result] : ended) done(std::move(result));
}

// Includes transfers already answered but not yet handed out by Poll.
std::size_t HttpClient::pendingCount() const { return impl_->pending.size(); }

}  // namespace vantorra::online

// Called by the page's fetch code once per transfer with its answer or failure.
extern "C" EMSCRIPTEN_KEEPALIVE void vantorra_http_answered(int id, int failure, int status, const char* data,
                                                            int size) {
    using vantorra::online::HttpResult;
    auto& transfers = vantorra::online::All().byId;
    const auto found = transfers.find(id);
    if (found == transfers.end()) return;  // its client is gone
    HttpResult& result = found->second.second.result;
    // Copied because the caller frees data as soon as this returns.
    const std::string text(data, static_cast<std::size_t>(size));
    switch (failure) {
        case 0:
            result.status = status;
            result.body = text;
            break;
        case 2:
            result.failure = HttpResult::Failure::Timeout;
            result.failureMessage = "the request took too long";
            break;
        case 3:
            result.failure = HttpResult::Failure::TooLarge;
            result.failureMessage = "the answer is too large";
            break;
        default:
            result.failure = HttpResult::Failure::Network;
            result.failureMessage = "fetch: " + text;
            break;
    }
    // Only marks the answer; the completion runs later, from the client's Poll, and not inside the
    // browser's callback.
    found->second.second.arrived = true;
}
