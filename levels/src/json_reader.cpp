/*
 * Reads a record's JSON text in one forward pass and hands the members of its top-level object to
 * a visitor, along with a reader that converts the current value to the type asked for.
 * JsonObjectReader::Read picks the buffers, and ReadWith copies the text into them, starts the
 * parser and keeps one State current. The JsonValueReader overloads wrap that State in a Reading,
 * which converts, checks ranges and turns parser errors into a LevelFileError with key and line
 * where known. Values are parsed only on request, so a visitor must read its value before it
 * returns.
 */
#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "levels/json_text.h"

namespace vantorra {

namespace ondemand = simdjson::ondemand;

// What the current member's reader and the error messages share. ReadWith overwrites key and value
// for each member, so a reader kept past its visit would see a later member.
struct JsonValueReader::State {
    // Null until the parser has accepted the text; before that FailSyntaxAt has no position to ask
    // for.
    ondemand::document* document = nullptr;
    ondemand::value value;
    // Empty until the first member is reached. It views parser-owned memory, so the error paths
    // copy it into the exception.
    std::string_view key;
    const char* textBegin = nullptr;
    const char* textEnd = nullptr;
};

namespace {

// Marks a value that is not a list element; Fail then leaves out the "element N" part.
constexpr size_t kNoIndex = static_cast<size_t>(-1);

int LineAt(const char* begin, const char* end, const char* at) {
    // A missing or foreign position counts as the end of the text, so the scan below never leaves
    // the buffer.
    if (!at || at < begin || at > end) at = end;
    return 1 + static_cast<int>(std::count(begin, at, '\n'));
}

std::string_view TypeName(ondemand::value& value) {
    ondemand::json_type type;
    // This runs while an error message is being built, so an unreadable type becomes a phrase
    // instead of a second failure.
    if (value.type().get(type)) return "something that is not valid JSON";
    switch (type) {
        case ondemand::json_type::array:
            return "an array";
        case ondemand::json_type::object:
            return "an object";
        case ondemand::json_type::number:
            return "a number";
        case ondemand::json_type::string:
            return "a string";
        case ondemand::json_type::boolean:
            return "a boolean";
        case ondemand::json_type::null:
            return "null";
    }
    return "an unknown value";
}

// The key of a field without copying it, unless it holds escapes.
std::string_view KeyOf(ondemand::field& field, simdjson::error_code& error) {
    // The raw key points just past its opening quote in the padded text; the loop below stops at
    // the closing quote or at the first escape.
    const char* raw = field.key().raw();
    size_t n = 0;
    while (raw[n] != '"' && raw[n] != '\\') ++n;
    if (raw[n] == '"') return {raw, n};
    std::string_view key;
    // The unescaped key is written to the parser's string buffer, so like the raw view it must not
    // outlive the current read.
    error = field.unescaped_key().get(key);
    return key;
}

// A JSON number's double, narrowed to the 32-bit float nearest to the decimal text. Returns false
// when the number lies beyond the float range.
bool NarrowToFloat(double number, std::string_view token, float& out) {
    constexpr double kMax = std::numeric_limits<float>::max();
    // Halfway between the largest float and the next power of two: from here on a float overflows.
    constexpr double kOverflow = kMax + 0x1p103;
    double magnitude = std::fabs(number);
    if (magnitude < kOverflow) {
        // Between the largest float and the overflow point the nearest float is the largest one.
        constexpr float kLargest = std::numeric_limits<float>::max();
        // Converting a double above the largest float is undefined in C++, so such values are
        // clamped instead of cast.
        out = magnitude <= kMax ? static_cast<float>(number) : (number > 0 ? kLargest : -kLargest);
        // A double that lies exactly halfway between two floats may be the rounded image of a
        // decimal slightly off that midpoint; only the decimal text itself decides then.
        double back = static_cast<double>(out);
        if (back == number) return true;
        // The neighbouring float on the other side of the number. For 1 + 2^-24 the cast gives 1
        // and the neighbour is 1 + 2^-23; their mean equals the number, so the text must decide. A
        // decimal slightly above that midpoint can round to the same double, yet its nearest float
        // is the upper one.
        float other = std::nextafter(out, number > back ? std::numeric_limits<float>::infinity()
                                                        : -std::numeric_limits<float>::infinity());
        // The neighbour is infinite when the result is already the largest float; the number is
        // below the overflow point there, so the clamped value stands.
        if (!std::isfinite(other) || (back + static_cast<double>(other)) / 2 != number) return true;
    } else if (magnitude > kOverflow) {
        return false;
    }
    // Exactly on a midpoint: parse the decimal text directly.
    while (!token.empty() &&
           (token.back() == ' ' || token.back() == '\n' || token.back() == '\r' || token.back() == '\t'))
        token.remove_suffix(1);
    float parsed = 0;
    // Parsing straight to float rounds once, where going through double rounds twice. A text
    // exactly at the overflow point also ends here and is refused if it rounds out of range.
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), parsed);
    if (error != std::errc() || !std::isfinite(parsed)) return false;
    out = parsed;
    return true;
}

// A failure of the parser itself: the text is not valid JSON from the current position on.
[[noreturn]] void FailSyntaxAt(const JsonValueReader::State& state, simdjson::error_code error) {
    const char* at = nullptr;
    std::string problem;
    // The missing part lies past the last character, so the end of the text is the line reported.
    if (error == simdjson::INCOMPLETE_ARRAY_OR_OBJECT) {
        at = state.textEnd;
        problem = "the text ends before the JSON object is complete (is the file cut short?)";
    } else {
        if (state.document) {
            auto location = state.document->current_location();
            // With no location the line stays 0, which leaves it out of the message.
            if (!location.error()) at = location.value_unsafe();
        }
        problem = std::string("the text is not valid JSON (") + simdjson::error_message(error) + ")";
    }
    std::string where;
    // This is the last member reached. When the parser fails while moving on to the next one, the
    // bad text follows the member named here.
    if (!state.key.empty()) where = "member \"" + std::string(state.key) + "\"";
    int line = at ? LineAt(state.textBegin, state.textEnd, at) : 0;
    if (line)
        where += (where.empty() ? "line " : " (line ") + std::to_string(line) + (where.empty() ? "" : ")");
    throw LevelFileError(where.empty() ? problem : where + ": " + problem, std::string(state.key), line);
}

// Converts single values for one State and reports failures with the member, element and line they
// belong to. It holds only a reference, so it is made afresh for each read.
class Reading {
public:
    explicit Reading(JsonValueReader::State& state) : state_(state) {}

    [[noreturn]] void Fail(ondemand::value& at, size_t index, std::string_view element,
                           const std::string& problem) const {
        std::string where = "member \"" + std::string(state_.key) + "\"";
        if (index != kNoIndex) where += " element " + std::to_string(index);
        if (!element.empty()) where += " \"" + std::string(element) + "\"";
        int line = LineAt(state_.textBegin, state_.textEnd, at.raw_json_token().data());
        throw LevelFileError(where + " (line " + std::to_string(line) + "): " + problem,
                             std::string(state_.key), line);
    }

    [[noreturn]] void FailSyntax(simdjson::error_code error) const { FailSyntaxAt(state_, error); }

    [[noreturn]] void FailType(ondemand::value& at, size_t index, std::string_view element,
                               std::string_view expected) const {
        Fail(at, index, element,
             "expected " + std::string(expected) + ", found " + std::string(TypeName(at)));
    }

    // Returns only on success. A wrong type names what was found, a bad number gets its own
    // message, and any other error is treated as broken JSON at the parser's position.
    void Check(simdjson::error_code error, ondemand::value& at, size_t index, std::string_view element,
               std::string_view expected) const {
        if (!error) return;
        if (error == simdjson::INCORRECT_TYPE) FailType(at, index, element, expected);
        if (error == simdjson::NUMBER_ERROR || error == simdjson::NUMBER_OUT_OF_RANGE) {
            Fail(at, index, element, "the number is out of range or not a valid JSON number");
        }
        FailSyntax(error);
    }

    float Float(ondemand::value& value, size_t index, std::string_view element) const {
        double number = 0;
        simdjson::error_code error = value.get_double().get(number);
        // 1e400 overflows even a double, and the parser reports it with the same error as a
        // malformed number such as 01. Parsing the token again tells the two apart, so only the
        // first is called out of range here.
        if (error == simdjson::NUMBER_ERROR) {
            std::string_view token = value.raw_json_token();
            double ignored = 0;
            if (std::from_chars(token.data(), token.data() + token.size(), ignored).ec ==
                std::errc::result_out_of_range)
                Fail(value, index, element, "the number is beyond the range of a 32-bit float");
        }
        Check(error, value, index, element, "a number");
        float out = 0;
        if (!NarrowToFloat(number, value.raw_json_token(), out))
            Fail(value, index, element, "the number is beyond the range of a 32-bit float");
        return out;
    }

    int32_t Int(ondemand::value& value, size_t index) const {
        int64_t number = 0;
        simdjson::error_code error = value.get_int64().get(number);
        // The parser returns this same error for 1.5 or 2e3 as for a string. Asking for the type
        // avoids a message that says an integer was expected but a number found.
        if (error == simdjson::INCORRECT_TYPE) {
            ondemand::json_type type;
            if (!value.type().get(type) && type == ondemand::json_type::number)
                Fail(value, index, {}, "expected an integer, found a number with a fraction or exponent");
        }
        Check(error, value, index, {}, "an integer");
        // Reading through 64 bits lets 2147483648 be refused here instead of wrapping to a
        // negative value.
        if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
            Fail(value, index, {}, "the integer is beyond the 32-bit range");
        return static_cast<int32_t>(number);
    }

    bool Bool(ondemand::value& value, size_t index) const {
        bool out = false;
        Check(value.get_bool().get(out), value, index, {}, "true or false");
        return out;
    }

    std::string_view Text(ondemand::value& value, size_t index) const {
        std::string_view out;
        // The resulting view lies in the parser's string buffer; callers that keep the text must
        // copy it.
        Check(value.get_string().get(out), value, index, {}, "a string");
        return out;
    }

    // Calls `element(key, value)` for each member of the object `value`.
    template <class OnMember>
    void Members(ondemand::value& value, size_t index, std::string_view expected, OnMember element) const {
        ondemand::object object;
        Check(value.get_object().get(object), value, index, {}, expected);
        for (auto result : object) {
            ondemand::field field;
            if (auto error = std::move(result).get(field)) FailSyntax(error);
            simdjson::error_code error = simdjson::SUCCESS;
            std::string_view key = KeyOf(field, error);
            if (error) FailSyntax(error);
            // The callback may ignore a member: the iterator skips an unread value when it moves
            // on.
            element(key, field.value());
        }
    }

    engine::Color Color(ondemand::value& value, size_t index) const {
        // Channels the object lacks stay 0, alpha included: {"r":1} gives (1, 0, 0, 0). Unknown
        // members are ignored and a repeated channel takes its last value.
        engine::Color color(0, 0, 0, 0);
        Members(value, index, "a colour object", [&](std::string_view key, ondemand::value& member) {
            if (key.size() != 1) return;
            float* target = key[0] == 'r'   ? &color.r
                            : key[0] == 'g' ? &color.g
                            : key[0] == 'b' ? &color.b
                            : key[0] == 'a' ? &color.a
                                            : nullptr;
            if (target) *target = Float(member, index, key);
        });
        return color;
    }

    engine::Matrix4x4 Matrix(ondemand::value& value, size_t index) const {
        engine::Matrix4x4 matrix;
        Members(value, index, "a matrix object", [&](std::string_view key, ondemand::value& member) {
            if (key.size() != 3 || key[0] != 'e' || key[1] < '0' || key[1] > '3' || key[2] < '0' ||
                key[2] > '3')
                return;
            // The two digits are the first and second index: "e12" fills m[1][2]. Entries the
            // object lacks keep the value of a default-constructed matrix.
            matrix.m[static_cast<size_t>(key[1] - '0')][static_cast<size_t>(key[2] - '0')] =
                Float(member, index, key);
        });
        return matrix;
    }

    // Replaces `out` with the elements of the array held by the member.
    template <class Out, class ReadElement>
    void ReadList(Out& out, ReadElement read) const {
        ondemand::array array;
        Check(state_.value.get_array().get(array), state_.value, kNoIndex, {}, "an array");
        // Cleared only once the value is known to be an array, so a wrong type leaves the old list
        // intact. A bad element further on leaves the elements read before it.
        out.clear();
        size_t index = 0;
        for (auto result : array) {
            ondemand::value element;
            if (auto error = std::move(result).get(element)) FailSyntax(error);
            out.push_back(read(element, index));
            ++index;
        }
    }

private:
    JsonValueReader::State& state_;
};

}  // namespace

// In the single-value overloads the conversion finishes before the assignment, so a failed read
// leaves the target unchanged.
void JsonValueReader::Read(std::string& out) { out.assign(Reading(state_).Text(state_.value, kNoIndex)); }

void JsonValueReader::Read(int32_t& out) { out = Reading(state_).Int(state_.value, kNoIndex); }

void JsonValueReader::Read(float& out) { out = Reading(state_).Float(state_.value, kNoIndex, {}); }

void JsonValueReader::Read(bool& out) { out = Reading(state_).Bool(state_.value, kNoIndex); }

void JsonValueReader::Read(engine::Color& out) { out = Reading(state_).Color(state_.value, kNoIndex); }

void JsonValueReader::Read(engine::Matrix4x4& out) { out = Reading(state_).Matrix(state_.value, kNoIndex); }

void JsonValueReader::Read(std::vector<std::string>& out) {
    Reading reading(state_);
    // Each element is copied into a string of its own, because the view from Text does not outlive
    // the parser's buffer.
    reading.ReadList(out, [&](ondemand::value& v, size_t i) { return std::string(reading.Text(v, i)); });
}

void JsonValueReader::Read(std::vector<int32_t>& out) {
    Reading reading(state_);
    reading.ReadList(out, [&](ondemand::value& v, size_t i) { return reading.Int(v, i); });
}

void JsonValueReader::Read(std::vector<float>& out) {
    Reading reading(state_);
    reading.ReadList(out, [&](ondemand::value& v, size_t i) { return reading.Float(v, i, {}); });
}

void JsonValueReader::Read(std::vector<bool>& out) {
    Reading reading(state_);
    reading.ReadList(out, [&](ondemand::value& v, size_t i) { return reading.Bool(v, i); });
}

void JsonValueReader::Read(std::vector<engine::Color>& out) {
    Reading reading(state_);
    reading.ReadList(out, [&](ondemand::value& v, size_t i) { return reading.Color(v, i); });
}

void JsonValueReader::Read(std::vector<engine::Matrix4x4>& out) {
    Reading reading(state_);
    reading.ReadList(out, [&](ondemand::value& v, size_t i) { return reading.Matrix(v, i); });
}

int JsonValueReader::Line() const {
    // Counts newlines from the start of the text on each call, so the cost grows with the member's
    // position.
    return LineAt(state_.textBegin, state_.textEnd, state_.value.raw_json_token().data());
}

namespace {

// The parser and its padded copy of the text are kept per thread: reading many files reuses
// their memory instead of allocating it again for each.
struct ParserBuffers {
    // The parser keeps pointers into the padded text while a document is being read, so neither
    // may be reused for another text until that read ends.
    ondemand::parser parser;
    std::string padded;
    bool inUse = false;
};

[[noreturn]] void FailDocument(const std::string& problem, const char* begin, const char* end,
                               const char* at) {
    // Without a position the line is 0 and no prefix is written. The key stays empty because the
    // problem concerns the whole text.
    int line = at ? LineAt(begin, end, at) : 0;
    throw LevelFileError((line ? "line " + std::to_string(line) + ": " : std::string()) + problem, {}, line);
}

void ReadWith(ParserBuffers& buffers, std::string_view text, JsonMemberVisitor visit) {
    // simdjson reads in wide steps that may pass the end of the text, so the buffer must own that
    // many extra bytes.
    buffers.padded.resize(text.size() + simdjson::SIMDJSON_PADDING);
    std::memcpy(buffers.padded.data(), text.data(), text.size());
    // A reused buffer may still hold bytes of an earlier, longer text here.
    std::memset(buffers.padded.data() + text.size(), 0, simdjson::SIMDJSON_PADDING);

    JsonValueReader::State state;
    // Positions from the parser point into the padded copy, so lines must be counted there and not
    // in the caller's text.
    state.textBegin = buffers.padded.data();
    state.textEnd = state.textBegin + text.size();
    auto syntax = [&](simdjson::error_code error) { FailSyntaxAt(state, error); };

    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        FailDocument("the text is empty; a record file holds one JSON object", nullptr, nullptr, nullptr);
    ondemand::document document;
    if (auto error =
            buffers.parser.iterate(buffers.padded.data(), text.size(), buffers.padded.size()).get(document)) {
        if (error == simdjson::UTF8_ERROR)
            FailDocument("the text is not valid UTF-8", nullptr, nullptr, nullptr);
        syntax(error);
    }
    // Set only after the parser has started, so that an earlier syntax error does not query an
    // unopened document.
    state.document = &document;

    ondemand::object object;
    if (auto error = document.get_object().get(object)) {
        if (error == simdjson::INCORRECT_TYPE)
            FailDocument("a record file holds one JSON object; the text holds something else",
                         state.textBegin, state.textEnd, state.textBegin);
        syntax(error);
    }
    for (auto result : object) {
        ondemand::field field;
        if (auto error = std::move(result).get(field)) syntax(error);
        simdjson::error_code error = simdjson::SUCCESS;
        std::string_view key = KeyOf(field, error);
        if (error) syntax(error);
        // Set before the visit so that errors raised while reading the value name this member.
        // Repeated keys are visited each time, in file order.
        state.key = key;
        state.value = field.value();
        JsonValueReader reader(state);
        visit(key, reader);
    }
    // Past the object's closing brace the document must hold nothing more.
    if (auto location = document.current_location(); !location.error()) {
        // By now the visitor has seen all members, as with {"a":1} x, where "a" is delivered
        // before x is refused. A caller that must not keep partial data should apply it only after
        // the read returns.
        FailDocument("unexpected text after the JSON object", state.textBegin, state.textEnd,
                     location.value_unsafe());
    }
}

}  // namespace

void JsonObjectReader::Read(std::string_view text, JsonMemberVisitor visit) {
    // Only the view is shortened; the mark holds no newline, so line numbers are unaffected.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    thread_local ParserBuffers buffers;
    if (buffers.inUse) {  // read from inside a visitor: use a parser of its own
        // Sharing the thread's buffers would overwrite the text and strings that the outer,
        // unfinished read still points to.
        ParserBuffers nested;
        nested.inUse = true;
        ReadWith(nested, text, visit);
        return;
    }
    buffers.inUse = true;
    // The destructor also runs when the parser or a visitor throws. Otherwise the flag would stay
    // set and each later read on this thread would build its own parser.
    struct Release {
        ParserBuffers& buffers;
        ~Release() {
            buffers.inUse = false;
            // Keep the memory of ordinary levels for the next read, not that of a huge file.
            constexpr size_t kKeptBytes = size_t{16} << 20;
            if (buffers.padded.capacity() > kKeptBytes) {
                buffers.padded = std::string();
                buffers.parser = ondemand::parser();
            }
        }
    } release{buffers};
    ReadWith(buffers, text, visit);
}

}  // namespace vantorra
