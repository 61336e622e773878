#pragma once
// A multipart/form-data body read as it arrives, in pieces of any size: the parts' headers are
// handed over once each has arrived whole, their content as it comes, so a part of many
// megabytes never has to be held in memory.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantorra::server {

// The boundary parameter of a multipart/form-data Content-Type (token or quoted string of 1 to
// 70 characters), or nothing when the type is another or names no usable boundary.
std::optional<std::string> MultipartBoundary(std::string_view contentType);

class MultipartParser {
   public:
    struct Part {
        std::string name;      // the Content-Disposition name
        std::string fileName;  // its filename, "" for none
        std::string contentType;
    };

    // What the parser finds, in order: OnPart, any number of OnData, OnPartEnd, for each part.
    // Returning false from any of them stops the parser (Feed then returns false).
    class Handler {
       public:
        virtual ~Handler() = default;
        virtual bool OnPart(const Part& part) = 0;
        virtual bool OnData(std::string_view bytes) = 0;
        virtual bool OnPartEnd() = 0;
    };

    MultipartParser(std::string boundary, Handler& handler);

    // Takes the next bytes of the body. False once the body is malformed (problem() says how) or
    // the handler stopped the parser; nothing more may be fed then.
    bool Feed(std::string_view bytes);
    // The body has ended: true when it was complete, with its closing delimiter.
    bool Finish();

    const std::string& problem() const { return problem_; }

   private:
    enum class State { Start, AfterDelimiter, Headers, Content, Epilogue, Failed };

    bool Fail(std::string problem);
    bool ParseHeaders(std::string_view block);

    std::string delimiter_;  // "\r\n--" + boundary
    Handler& handler_;
    State state_ = State::Start;
    std::string pending_;  // bytes received but not yet passed on
    std::string problem_;
};

}  // namespace vantorra::server
