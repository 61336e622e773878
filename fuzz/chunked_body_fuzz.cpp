// The service's request body reader on any bytes, chunked or sized. The first byte chooses the
// framing and the sizes the connection delivers and the reader asks for; the same body read in
// other pieces must give the same bytes and the same end, never more bytes than the limit.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "server/http_body.h"

namespace {

constexpr std::uint64_t kLimit = 4096;

// The connection: hands out the bytes at most `step` at a time.
class Source final : public vantorra::server::ByteSource {
   public:
    Source(std::string_view bytes, std::size_t step) : bytes_(bytes), step_(step) {}
    std::ptrdiff_t Read(char* buffer, std::size_t capacity) override {
        std::size_t n = std::min({capacity, step_, bytes_.size()});
        std::copy_n(bytes_.data(), n, buffer);
        bytes_.remove_prefix(n);
        return static_cast<std::ptrdiff_t>(n);
    }

   private:
    std::string_view bytes_;
    std::size_t step_;
};

struct Outcome {
    std::string bytes;
    vantorra::server::BodyReader::State state;
};

Outcome ReadBody(std::string_view bytes, vantorra::server::BodyFraming framing, std::size_t sourceStep,
                 std::size_t readSize) {
    Source source(bytes, sourceStep);
    vantorra::server::BodyReader reader(source, framing, kLimit);
    Outcome outcome;
    char buffer[256];
    while (std::size_t n = reader.Read(buffer, readSize)) {
        vantorra::fuzz::Check(n <= readSize, "a read stays in its buffer");
        outcome.bytes.append(buffer, n);
        vantorra::fuzz::Check(outcome.bytes.size() <= kLimit, "a body never passes its limit");
    }
    outcome.state = reader.state();
    vantorra::fuzz::Check(outcome.state != vantorra::server::BodyReader::State::Reading, "a read body ends");
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorra;
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    const std::string_view bytes = fuzz::Text(data + 1, size - 1);
    server::BodyFraming framing;
    if (choice & 1) {
        framing.kind = server::BodyFraming::Kind::Chunked;
    } else {
        framing.kind = server::BodyFraming::Kind::Length;
        framing.length = (choice >> 1) * 67u;
    }
    const Outcome whole = ReadBody(bytes, framing, bytes.size() + 1, sizeof(char[256]));
    const Outcome pieces = ReadBody(bytes, framing, 1 + (choice >> 4), 1 + ((choice >> 1) & 7));
    fuzz::Check(whole.state == pieces.state, "the pieces a body arrives in do not change its end");
    fuzz::Check(whole.bytes == pieces.bytes, "the pieces a body arrives in do not change its bytes");
    if (framing.kind == server::BodyFraming::Kind::Length && whole.state == server::BodyReader::State::Done)
        fuzz::Check(whole.bytes.size() == framing.length, "a sized body has its size");
    return 0;
}
