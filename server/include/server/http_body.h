#pragma once
// Request bodies as the service reads them itself: the framing the headers announce
// (Content-Length or chunked transfer coding) and a reader that undoes it and counts the bytes
// against a limit as they arrive, so no body is ever taken whole before it is judged.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorra::server {

// Where a body's bytes come from (the connection). Read copies at least one byte and returns how
// many, or returns 0 at the end of the stream and -1 on an error or a timeout.
class ByteSource {
   public:
    virtual ~ByteSource() = default;
    virtual std::ptrdiff_t Read(char* buffer, std::size_t capacity) = 0;
};

struct BodyFraming {
    enum class Kind {
        None,     // no body (neither header): length 0
        Length,   // Content-Length bytes
        Chunked,  // Transfer-Encoding: chunked
    };
    Kind kind = Kind::None;
    // Kind::Length: the announced size; a number too large for 64 bits reads as UINT64_MAX.
    std::uint64_t length = 0;

    bool HasBody() const { return kind == Kind::Chunked || (kind == Kind::Length && length > 0); }
};

// The framing that the values of every Transfer-Encoding and Content-Length header of a request
// announce, or the reason (in `problem`) why the body cannot be delimited safely: a transfer
// coding other than chunked, both headers at once, several Content-Length values or one that is
// not a plain decimal number. Such a request must be refused and its connection closed.
struct FramingResult {
    std::optional<BodyFraming> framing;
    std::string problem;
};
FramingResult ParseBodyFraming(const std::vector<std::string>& transferEncodings,
                               const std::vector<std::string>& contentLengths);

// Reads one body from a source, undoing the chunked coding. Each Read gives decoded bytes until
// the body ends or fails; state() then tells which. A chunk that would take the body past the
// limit fails it before its bytes are read.
class BodyReader {
   public:
    enum class State {
        Reading,
        Done,       // the whole body was read
        TooLarge,   // the body is longer than the limit
        Malformed,  // the chunked coding is broken
        Broken,     // the source ended or failed before the body did
    };

    BodyReader(ByteSource& source, BodyFraming framing, std::uint64_t limit);

    // Decoded bytes (at least one), or 0 once the body has ended or failed.
    std::size_t Read(char* buffer, std::size_t capacity);
    // Reads the rest of the body into `text`; false (with state() saying why) when it fails.
    bool ReadAll(std::string& text);

    State state() const { return state_; }
    std::uint64_t received() const { return received_; }

   private:
    enum class Step { Size, Data, DataEnd, Trailer };

    std::size_t ReadLength(char* buffer, std::size_t capacity);
    std::size_t ReadChunked(char* buffer, std::size_t capacity);
    // One line of the chunked framing without its CRLF; false (state set) when it is longer than
    // maxLength or the source ends first.
    bool TakeLine(std::string& line, std::size_t maxLength);
    void Fail(State state) { state_ = state; }

    ByteSource& source_;
    BodyFraming framing_;
    std::uint64_t limit_;
    State state_ = State::Reading;
    std::uint64_t received_ = 0;

    // Chunked decoding.
    Step step_ = Step::Size;
    std::uint64_t chunkLeft_ = 0;
    std::size_t trailerBytes_ = 0;
};

}  // namespace vantorra::server
