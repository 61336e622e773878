#include "server/http_body.h"

#include <algorithm>
#include <limits>

namespace vantorra::server {

namespace {

// A chunk-size line with its extensions, and the whole trailer section, are small; anything
// longer is an attempt to make the reader hold text it has no use for.
constexpr std::size_t kMaxChunkLine = 1024;
constexpr std::size_t kMaxTrailerBytes = 8192;

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

// A decimal Content-Length value; UINT64_MAX for one too large to hold.
std::optional<std::uint64_t> DecimalLength(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::numeric_limits<std::uint64_t>::max();
        value = value * 10 + digit;
    }
    return value;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

FramingResult ParseBodyFraming(const std::vector<std::string>& transferEncodings,
                               const std::vector<std::string>& contentLengths) {
    FramingResult result;
    if (!transferEncodings.empty()) {
        // Only "chunked" alone: any other coding would have to be undone by the service, and a
        // list the service reads differently from a proxy in front is how requests are smuggled.
        if (transferEncodings.size() != 1 ||
            !EqualsIgnoringCase(Trim(transferEncodings.front()), "chunked")) {
            result.problem = "the only transfer coding accepted is \"chunked\"";
            return result;
        }
        if (!contentLengths.empty()) {
            result.problem = "a request may not have both Transfer-Encoding and Content-Length";
            return result;
        }
        result.framing = BodyFraming{BodyFraming::Kind::Chunked, 0};
        return result;
    }
    if (contentLengths.empty()) {
        result.framing = BodyFraming{};
        return result;
    }
    if (contentLengths.size() != 1) {
        result.problem = "a request may have only one Content-Length";
        return result;
    }
    const std::optional<std::uint64_t> length = DecimalLength(contentLengths.front());
    if (!length) {
        result.problem = "Content-Length must be a whole number of bytes";
        return result;
    }
    result.framing = BodyFraming{BodyFraming::Kind::Length, *length};
    return result;
}

BodyReader::BodyReader(ByteSource& source, BodyFraming framing, std::uint64_t limit)
    : source_(source), framing_(framing), limit_(limit) {
    if (framing_.kind == BodyFraming::Kind::None ||
        (framing_.kind == BodyFraming::Kind::Length && framing_.length == 0)) {
        state_ = State::Done;
    } else if (framing_.kind == BodyFraming::Kind::Length && framing_.length > limit_) {
        state_ = State::TooLarge;
    }
}

std::size_t BodyReader::Read(char* buffer, std::size_t capacity) {
    if (state_ != State::Reading || capacity == 0) return 0;
    return framing_.kind == BodyFraming::Kind::Length ? ReadLength(buffer, capacity)
                                                      : ReadChunked(buffer, capacity);
}

bool BodyReader::ReadAll(std::string& text) {
    char buffer[4096];
    while (const std::size_t got = Read(buffer, sizeof buffer)) text.append(buffer, got);
    return state_ == State::Done;
}

std::size_t BodyReader::ReadLength(char* buffer, std::size_t capacity) {
    const std::uint64_t left = framing_.length - received_;
    const std::ptrdiff_t got =
        source_.Read(buffer, static_cast<std::size_t>(std::min<std::uint64_t>(capacity, left)));
    if (got <= 0) {
        Fail(State::Broken);
        return 0;
    }
    received_ += static_cast<std::uint64_t>(got);
    if (received_ == framing_.length) state_ = State::Done;
    return static_cast<std::size_t>(got);
}

bool BodyReader::TakeLine(std::string& line, std::size_t maxLength) {
    // Byte by byte: reading ahead could take bytes of the next request on the connection.
    line.clear();
    char c = 0;
    while (true) {
        if (source_.Read(&c, 1) != 1) {
            Fail(State::Broken);
            return false;
        }
        if (c == '\n' && !line.empty() && line.back() == '\r') {
            line.pop_back();
            return true;
        }
        if (line.size() > maxLength) break;
        line.push_back(c);
    }
    Fail(State::Malformed);
    return false;
}

std::size_t BodyReader::ReadChunked(char* buffer, std::size_t capacity) {
    std::string line;
    while (state_ == State::Reading) {
        switch (step_) {
            case Step::Size: {
                if (!TakeLine(line, kMaxChunkLine)) return 0;
                // chunk-size [ ";" extensions ]: the extensions carry nothing the service uses.
                const std::string_view size = Trim(std::string_view(line).substr(0, line.find(';')));
                if (size.empty()) {
                    Fail(State::Malformed);
                    return 0;
                }
                std::uint64_t value = 0;
                for (const char c : size) {
                    const int digit = HexDigit(c);
                    if (digit < 0) {
                        Fail(State::Malformed);
                        return 0;
                    }
                    // Past the limit already: no need to read further digits.
                    if (value > limit_ || value > (std::numeric_limits<std::uint64_t>::max() >> 4)) {
                        value = std::numeric_limits<std::uint64_t>::max();
                        break;
                    }
                    value = value * 16 + static_cast<std::uint64_t>(digit);
                }
                if (value > limit_ - received_) {
                    Fail(State::TooLarge);
                    return 0;
                }
                chunkLeft_ = value;
                step_ = value == 0 ? Step::Trailer : Step::Data;
                break;
            }
            case Step::Data: {
                const std::size_t want =
                    static_cast<std::size_t>(std::min<std::uint64_t>(capacity, chunkLeft_));
                const std::ptrdiff_t read = source_.Read(buffer, want);
                if (read <= 0) {
                    Fail(State::Broken);
                    return 0;
                }
                const auto got = static_cast<std::size_t>(read);
                chunkLeft_ -= got;
                received_ += got;
                if (chunkLeft_ == 0) step_ = Step::DataEnd;
                return got;
            }
            case Step::DataEnd:
                if (!TakeLine(line, 0)) return 0;
                step_ = Step::Size;
                break;
            case Step::Trailer:
                // Trailer fields are read and dropped; an empty line ends the body.
                if (!TakeLine(line, kMaxTrailerBytes)) return 0;
                trailerBytes_ += line.size() + 2;
                if (trailerBytes_ > kMaxTrailerBytes) {
                    Fail(State::Malformed);
                    return 0;
                }
                if (line.empty()) state_ = State::Done;
                break;
        }
    }
    return 0;
}

}  // namespace vantorra::server
