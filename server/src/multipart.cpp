/*
 * Reads a multipart/form-data body as it arrives and hands its parts to a Handler without holding
 * the whole upload. MultipartBoundary extracts the boundary from the Content-Type header; a
 * MultipartParser built with it takes chunks through Feed, cut at arbitrary places, and Finish
 * tells whether the closing delimiter came. Unread bytes wait in pending_ while state_ moves from
 * Start through AfterDelimiter, Headers and Content, then back to AfterDelimiter, and ends in
 * Epilogue or Failed. For a complete part the handler gets OnPart, OnData zero or more times, then
 * OnPartEnd; a false from one of them fails the parse.
 */
#include "server/multipart.h"

#include <algorithm>

namespace vantorra::server {

namespace {

// The header section of one part: a few short lines in any real upload.
constexpr std::size_t kMaxPartHeaderBytes = 16384;
// Spaces and tabs a sender may put after a delimiter before its line ends.
constexpr std::size_t kMaxPadding = 64;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The size test comes first because std::equal with three iterators reads as many characters from
// b as a has.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool IsTokenChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 32 && u < 127 && std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
}

// Parameters of a header value after its first item: `; key=value` with value a token or a
// quoted string. Calls found(key, value) for each; false when the text is malformed.
template <typename Found>
bool ReadParameters(std::string_view text, const Found& found) {
    // Each round eats one parameter. As found runs right after a parameter is read, it may already
    // have been called when false comes back, so callers must drop what they gathered.
    while (true) {
        text = Trim(text);
        if (text.empty()) return true;
        if (text.front() != ';') return false;
        text = Trim(text.substr(1));
        if (text.empty()) return true;  // a trailing ';'
        std::size_t keyEnd = 0;
        while (keyEnd < text.size() && IsTokenChar(text[keyEnd])) ++keyEnd;
        if (keyEnd == 0) return false;
        const std::string_view key = text.substr(0, keyEnd);
        text = Trim(text.substr(keyEnd));
        if (text.empty() || text.front() != '=') return false;
        text = Trim(text.substr(1));
        std::string value;
        if (!text.empty() && text.front() == '"') {
            std::size_t i = 1;
            for (; i < text.size() && text[i] != '"'; ++i) {
                // A backslash makes the next character literal, so "a\"b" yields a"b and the inner
                // quote does not end the value.
                if (text[i] == '\\' && i + 1 < text.size()) ++i;
                value += text[i];
            }
            if (i >= text.size()) return false;  // no closing quote
            text.remove_prefix(i + 1);
        } else {
            // An unquoted value stops at the first non-token character, and the next round then
            // insists on ';' or the end. So boundary=a:b is refused while boundary="a:b" is
            // accepted.
            std::size_t end = 0;
            while (end < text.size() && IsTokenChar(text[end])) ++end;
            value.assign(text.substr(0, end));
            text.remove_prefix(end);
        }
        found(key, value);
    }
}

}  // namespace

std::optional<std::string> MultipartBoundary(std::string_view contentType) {
    const std::size_t semicolon = contentType.find(';');
    if (!EqualsIgnoringCase(Trim(contentType.substr(0, semicolon)), "multipart/form-data"))
        return std::nullopt;
    // Without a semicolon there is no boundary, and the substr below would throw std::out_of_range
    // for npos.
    if (semicolon == std::string_view::npos) return std::nullopt;
    std::optional<std::string> boundary;
    const bool wellFormed =
        ReadParameters(contentType.substr(semicolon), [&](std::string_view key, std::string value) {
            if (EqualsIgnoringCase(key, "boundary") && !boundary) boundary = std::move(value);
        });
    if (!wellFormed || !boundary || boundary->empty() || boundary->size() > 70) return std::nullopt;
    // The characters RFC 2046 allows in a boundary; CR and LF would let it span lines.
    const bool allowed = std::all_of(boundary->begin(), boundary->end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               std::string_view("'()+_,-./:=? ").find(c) != std::string_view::npos;
    });
    if (!allowed || boundary->back() == ' ') return std::nullopt;
    return boundary;
}

// The leading CRLF belongs to the delimiter, so the line break before a boundary does not become
// part data.
MultipartParser::MultipartParser(std::string boundary, Handler& handler)
    : delimiter_("\r\n--" + boundary), handler_(handler) {}

// Keeps the first problem and makes Failed final. It returns false so that callers can fail and
// return in one statement.
bool MultipartParser::Fail(std::string problem) {
    if (state_ != State::Failed) problem_ = std::move(problem);
    state_ = State::Failed;
    pending_.clear();
    return false;
}

// True means the bytes were taken, false that the parse has failed for good. A state that lacks
// bytes returns and leaves them in pending_ for the next call.
bool MultipartParser::Feed(std::string_view bytes) {
    if (state_ == State::Failed) return false;
    if (state_ == State::Epilogue) return true;  // what follows the closing delimiter is ignored
    pending_.append(bytes);
    while (true) {
        switch (state_) {
            case State::Start: {
                // The body opens with the first delimiter, without the CRLF before it.
                const std::string_view opening = std::string_view(delimiter_).substr(2);
                // Only what has arrived is compared, so a wrong body fails early. With the opening
                // --ab, the chunk --a waits and --x fails.
                const std::size_t have = std::min(pending_.size(), opening.size());
                if (pending_.compare(0, have, opening, 0, have) != 0)
                    return Fail("the body does not start with its boundary");
                if (have < opening.size()) return true;
                pending_.erase(0, opening.size());
                state_ = State::AfterDelimiter;
                break;
            }
            case State::AfterDelimiter: {
                // "--" closes the body; otherwise optional padding, then CRLF and a part's headers.
                if (pending_.size() < 2) return true;
                if (pending_.compare(0, 2, "--") == 0) {
                    state_ = State::Epilogue;
                    pending_.clear();
                    return true;
                }
                std::size_t padding = 0;
                while (padding < pending_.size() && (pending_[padding] == ' ' || pending_[padding] == '\t'))
                    ++padding;
                // Tested before waiting for more bytes, so an endless run of spaces cannot grow
                // pending_.
                if (padding > kMaxPadding) return Fail("a boundary line is malformed");
                if (pending_.size() < padding + 2) return true;
                if (pending_.compare(padding, 2, "\r\n") != 0) return Fail("a boundary line is malformed");
                pending_.erase(0, padding + 2);
                state_ = State::Headers;
                break;
            }
            case State::Headers: {
                // The header section ends with an empty line; it may be empty itself.
                std::size_t end = std::string::npos;
                std::size_t skip = 0;
                // An empty section has no CRLFCRLF, as the delimiter line's CRLF is already
                // erased. It passes here as an empty block, which ParseHeaders refuses for want of
                // a Content-Disposition.
                if (pending_.compare(0, 2, "\r\n") == 0) {
                    end = 0;
                    skip = 2;
                } else if (const std::size_t found = pending_.find("\r\n\r\n"); found != std::string::npos) {
                    // The block keeps the CRLF of its last line while skip also drops the empty
                    // line. For "A: b\r\n\r\nxy" found is 4, end 6 and skip 8, which leaves xy as
                    // content.
                    end = found + 2;
                    skip = found + 4;
                }
                if (end == std::string::npos) {
                    if (pending_.size() > kMaxPartHeaderBytes) return Fail("a part's headers are too long");
                    return true;
                }
                // Tested again because one large chunk can bring an oversized section complete
                // with its end.
                if (end > kMaxPartHeaderBytes) return Fail("a part's headers are too long");
                const std::string block = pending_.substr(0, end);
                pending_.erase(0, skip);
                if (!ParseHeaders(block)) return false;
                state_ = State::Content;
                break;
            }
            case State::Content: {
                const std::size_t found = pending_.find(delimiter_);
                if (found == std::string::npos) {
                    // Everything but a tail that could be the start of the delimiter goes on now.
                    const std::size_t safe =
                        pending_.size() >= delimiter_.size() ? pending_.size() - (delimiter_.size() - 1) : 0;
                    // With a 6-byte delimiter and 10 pending bytes, 5 go out and 5 stay, since up
                    // to 5 bytes may be the beginning of a delimiter split between chunks.
                    if (safe > 0) {
                        if (!handler_.OnData(std::string_view(pending_).substr(0, safe)))
                            return Fail("the upload was refused");
                        pending_.erase(0, safe);
                    }
                    return true;
                }
                // An empty part skips OnData but still gets OnPartEnd. The erase has to wait for
                // OnData, whose view points into pending_.
                if (found > 0 && !handler_.OnData(std::string_view(pending_).substr(0, found)))
                    return Fail("the upload was refused");
                if (!handler_.OnPartEnd()) return Fail("the upload was refused");
                pending_.erase(0, found + delimiter_.size());
                state_ = State::AfterDelimiter;
                break;
            }
            case State::Epilogue:
                return true;
            case State::Failed:
                return false;
        }
    }
}

// To be called after the last Feed. Only a closing delimiter counts as success, and an earlier
// failure keeps its own problem text. A part cut off by the end of the body has had OnPart but
// gets no OnPartEnd.
bool MultipartParser::Finish() {
    if (state_ == State::Epilogue) return true;
    if (state_ != State::Failed) Fail("the body ends before its closing boundary");
    return false;
}

// Calls OnPart only after the whole header section has been accepted. Headers other than
// Content-Disposition and Content-Type are checked for form and then ignored.
bool MultipartParser::ParseHeaders(std::string_view block) {
    Part part;
    bool disposition = false;
    while (!block.empty()) {
        const std::size_t end = block.find("\r\n");
        const std::string_view line = block.substr(0, end);
        block.remove_prefix(end == std::string_view::npos ? block.size() : end + 2);
        const std::size_t colon = line.find(':');
        // No folded lines, no lines without a name.
        if (colon == std::string_view::npos || colon == 0 || line.front() == ' ' || line.front() == '\t')
            return Fail("a part's header line is malformed");
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = Trim(line.substr(colon + 1));
        if (EqualsIgnoringCase(name, "Content-Disposition")) {
            if (disposition) return Fail("a part has two Content-Disposition headers");
            disposition = true;
            const std::size_t semicolon = value.find(';');
            if (!EqualsIgnoringCase(Trim(value.substr(0, semicolon)), "form-data"))
                return Fail("a part is not form-data");
            // Tracked apart from part.name so that name="" counts as present. When name or
            // filename repeats, the last one wins, whereas MultipartBoundary keeps the first
            // boundary.
            bool hasName = false;
            const bool wellFormed =
                semicolon != std::string_view::npos &&
                ReadParameters(value.substr(semicolon), [&](std::string_view key, std::string v) {
                    if (EqualsIgnoringCase(key, "name")) {
                        part.name = std::move(v);
                        hasName = true;
                    } else if (EqualsIgnoringCase(key, "filename")) {
                        part.fileName = std::move(v);
                    }
                });
            if (!wellFormed || !hasName) return Fail("a part's Content-Disposition names no field");
        } else if (EqualsIgnoringCase(name, "Content-Type")) {
            part.contentType.assign(value);
        }
    }
    if (!disposition) return Fail("a part has no Content-Disposition");
    if (!handler_.OnPart(part)) return Fail("the upload was refused");
    return true;
}

}  // namespace vantorra::server
