// The service's multipart/form-data reader on any body. The first line of the input is the
// Content-Type's boundary, the first byte the size of the pieces the rest arrives in; read whole
// or in pieces, a body must give the same parts, the same content and the same end.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "server/multipart.h"

namespace {

// Writes down what the parser finds, and checks that it comes in order.
class Recorder final : public vantorra::server::MultipartParser::Handler {
   public:
    bool OnPart(const vantorra::server::MultipartParser::Part& part) override {
        vantorra::fuzz::Check(!inPart_, "a part starts after the last one ended");
        inPart_ = true;
        log += "part[" + part.name + "|" + part.fileName + "|" + part.contentType + "]";
        return true;
    }
    bool OnData(std::string_view bytes) override {
        vantorra::fuzz::Check(inPart_, "content belongs to a part");
        content[log.size()].append(bytes);
        return true;
    }
    bool OnPartEnd() override {
        vantorra::fuzz::Check(inPart_, "a part ends after it started");
        inPart_ = false;
        log += "end;";
        return true;
    }
    std::string Summary() const {
        std::string summary = log;
        for (const auto& [at, bytes] : content) summary += "@" + std::to_string(at) + ":" + bytes;
        return summary;
    }

    std::string log;
    std::map<std::size_t, std::string> content;  // by the log's length when it came

   private:
    bool inPart_ = false;
};

struct Outcome {
    std::string summary;
    bool fed = false;
    bool finished = false;
};

Outcome Parse(const std::string& boundary, std::string_view body, std::size_t step) {
    Recorder recorder;
    vantorra::server::MultipartParser parser(boundary, recorder);
    Outcome outcome;
    outcome.fed = true;
    for (std::size_t at = 0; at < body.size() && outcome.fed; at += step)
        outcome.fed = parser.Feed(body.substr(at, step));
    if (outcome.fed) outcome.finished = parser.Finish();
    outcome.summary = recorder.Summary();
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorra;
    if (size == 0) return 0;
    const std::size_t step = 1 + data[0] % 23;
    std::string_view text = fuzz::Text(data + 1, size - 1);
    const std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos) return 0;
    const std::optional<std::string> boundary =
        server::MultipartBoundary("multipart/form-data; boundary=" + std::string(text.substr(0, newline)));
    if (!boundary) return 0;
    fuzz::Check(!boundary->empty() && boundary->size() <= 70, "a boundary has 1 to 70 characters");
    const std::string_view body = text.substr(newline + 1);
    const Outcome whole = Parse(*boundary, body, body.size() + 1);
    const Outcome pieces = Parse(*boundary, body, step);
    fuzz::Check(whole.fed == pieces.fed && whole.finished == pieces.finished,
                "the pieces a body arrives in do not change its end");
    if (whole.fed)
        fuzz::Check(whole.summary == pieces.summary, "the pieces a body arrives in do not change its parts");
    return 0;
}
