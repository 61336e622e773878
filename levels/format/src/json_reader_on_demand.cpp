// The record reader's On-Demand side: Reading reads a value at its place in the text, with the
// error that names its member and line, and ReadOnDemand reads a whole text the DOM parser
// refuses (json_reader.cpp).

#include "json_reader_on_demand.h"

#include <charconv>

#include "engine/charconv.h"

namespace vantorra::json_reading {

namespace {

// The phrases carry their article because FailType puts them straight after "found ". A value
// whose first character starts no JSON type makes type() fail and gets the "not valid JSON"
// wording.
std::string_view TypeName(ondemand::value& value) {
    ondemand::json_type type;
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

// A number's token without the whitespace that follows it.
std::string_view NumberText(std::string_view token) {
    while (!token.empty() &&
           (token.back() == ' ' || token.back() == '\n' || token.back() == '\r' || token.back() == '\t'))
        token.remove_suffix(1);
    return token;
}

// `token` is the number's text (NumberText).
bool NarrowToFloat(double number, std::string_view token, float& out) {
    // Rounding text to a double and then to a float can pick the wrong neighbour.
    // 1.00000005960464477539062500001 becomes the double 1 + 2^-24, exactly between the floats 1
    // and 1 + 2^-23, and a cast would give 1 although the text lies nearer the upper one. Narrow
    // answers TextDecides there, and the text is parsed directly as a float.
    Narrowing narrowing = Narrow(number, out);
    if (narrowing != Narrowing::TextDecides) return narrowing == Narrowing::Done;
    float parsed = 0;
    auto [end, error] = engine::FromChars(token.data(), token.data() + token.size(), parsed);
    // At the overflow point this decides too: text that rounds down to the largest float is
    // accepted, while an error or an infinity counts as beyond the range.
    if (error != std::errc() || !std::isfinite(parsed)) return false;
    out = parsed;
    return true;
}

}  // namespace

std::string_view KeyOf(ondemand::field& field, simdjson::error_code& error) {
    // raw() points just past the opening quote, inside the text buffer. A key without a backslash
    // is returned as a view of that buffer; one with escapes is unescaped into the parser's own
    // memory. `error` is written only on the escaped path, so callers must set it to SUCCESS
    // first.
    const char* raw = field.key().raw();
    size_t n = 0;
    while (raw[n] != '"' && raw[n] != '\\') ++n;
    if (raw[n] == '"') return {raw, n};
    std::string_view key;
    error = field.unescaped_key().get(key);
    return key;
}

void FailSyntaxAt(const JsonValueReader::State& state, simdjson::error_code error) {
    const char* at = nullptr;
    std::string problem;
    if (error == simdjson::INCOMPLETE_ARRAY_OR_OBJECT) {
        // The fault is what is absent at the end, so the last line is reported instead of the
        // parser's position.
        at = state.textEnd;
        problem = "the text ends before the JSON object is complete (is the file cut short?)";
    } else {
        // The document is still null when iterate itself failed. Then, or when the parser has no
        // current position, `at` stays null and the message names no line.
        if (state.document) {
            auto location = state.document->current_location();
            if (!location.error()) at = location.value_unsafe();
        }
        problem = std::string("the text is not valid JSON (") + simdjson::error_message(error) + ")";
    }
    std::string where;
    if (!state.key.empty()) where = "member \"" + std::string(state.key) + "\"";
    int line = at ? LineAt(state.textBegin, state.textEnd, at) : 0;
    if (line)
        where += (where.empty() ? "line " : " (line ") + std::to_string(line) + (where.empty() ? "" : ")");
    throw LevelFileError(where.empty() ? problem : where + ": " + problem, std::string(state.key), line);
}

// `begin` and `end` are used only when `at` is set, so callers without a position may pass null
// for all three.
void FailDocument(const std::string& problem, const char* begin, const char* end, const char* at) {
    int line = at ? LineAt(begin, end, at) : 0;
    throw LevelFileError((line ? "line " + std::to_string(line) + ": " : std::string()) + problem, {}, line);
}

void Reading::Fail(ondemand::value& at, size_t index, std::string_view element,
                   const std::string& problem) const {
    std::string where = "member \"" + std::string(state_.key) + "\"";
    if (index != kNoIndex) where += " element " + std::to_string(index);
    if (!element.empty()) where += " \"" + std::string(element) + "\"";
    int line = LineAt(state_.textBegin, state_.textEnd, at.raw_json_token().data());
    throw LevelFileError(where + " (line " + std::to_string(line) + "): " + problem, std::string(state_.key),
                         line);
}

void Reading::FailType(ondemand::value& at, size_t index, std::string_view element,
                       std::string_view expected) const {
    Fail(at, index, element, "expected " + std::string(expected) + ", found " + std::string(TypeName(at)));
}

void Reading::Check(simdjson::error_code error, ondemand::value& at, size_t index, std::string_view element,
                    std::string_view expected) const {
    // Returns only on success, so callers may use what they read right after it. Errors that are
    // neither about type nor about a number mean broken JSON and are reported at the parser's
    // position.
    if (!error) return;
    if (error == simdjson::INCORRECT_TYPE) FailType(at, index, element, expected);
    if (error == simdjson::NUMBER_ERROR || error == simdjson::NUMBER_OUT_OF_RANGE) {
        Fail(at, index, element, "the number is out of range or not a valid JSON number");
    }
    FailSyntax(error);
}

float Reading::Float(ondemand::value& value, size_t index, std::string_view element) const {
    double number = 0;
    simdjson::error_code error = value.get_double().get(number);
    std::string_view token = NumberText(value.raw_json_token());
    // On-Demand reports the same error for a malformed number and for one too large for a double.
    // Parsing the token again tells them apart: 1e400 gets the range message, and a malformed
    // number goes on to Check.
    if (error == simdjson::NUMBER_ERROR) {
        double ignored = 0;
        if (engine::FromChars(token.data(), token.data() + token.size(), ignored).ec ==
            std::errc::result_out_of_range)
            Fail(value, index, element, "the number is beyond the range of a 32-bit float");
    }
    Check(error, value, index, element, "a number");
    // On-Demand's own parse misreads some long decimals (0.00000005960464477539062500001 gives
    // 2.2e-11); the tape's parse and from_chars give the nearest double.
    double exact = 0;
    // If this parse reports an error, On-Demand's number is kept.
    if (engine::FromChars(token.data(), token.data() + token.size(), exact).ec == std::errc()) number = exact;
    float out = 0;
    if (!NarrowToFloat(number, token, out))
        Fail(value, index, element, "the number is beyond the range of a 32-bit float");
    return out;
}

int32_t Reading::Int(ondemand::value& value, size_t index) const {
    int64_t number = 0;
    simdjson::error_code error = value.get_int64().get(number);
    // A number can fail with the type error because of its form: 1.5 does, and so does 1e3
    // although its value is whole. Without this case the message would say "expected an integer,
    // found a number".
    if (error == simdjson::INCORRECT_TYPE) {
        ondemand::json_type type;
        if (!value.type().get(type) && type == ondemand::json_type::number)
            Fail(value, index, {}, "expected an integer, found a number with a fraction or exponent");
    }
    Check(error, value, index, {}, "an integer");
    // Must come before the cast: 2147483648 fits in 64 bits but would turn into another value as
    // an int32_t.
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
        Fail(value, index, {}, "the integer is beyond the 32-bit range");
    return static_cast<int32_t>(number);
}

bool Reading::Bool(ondemand::value& value, size_t index) const {
    bool out = false;
    Check(value.get_bool().get(out), value, index, {}, "true or false");
    return out;
}

std::string_view Reading::Text(ondemand::value& value, size_t index) const {
    std::string_view out;
    // The view points into the parser's string memory, which is reused when the document is
    // rewound, so callers copy it before reading on.
    Check(value.get_string().get(out), value, index, {}, "a string");
    return out;
}

engine::Color Reading::Color(ondemand::value& value, size_t index) const {
    // Members absent from the object stay 0, alpha included: {"r": 1} gives (1, 0, 0, 0). Unknown
    // keys are passed over without reading their value, and the last of repeated keys wins.
    engine::Color color(0, 0, 0, 0);
    Members(value, index, "a colour object", [&](std::string_view key, ondemand::value& member) {
        if (float* target = ColorElement(color, key)) *target = Float(member, index, key);
    });
    return color;
}

engine::Matrix4x4 Reading::Matrix(ondemand::value& value, size_t index) const {
    engine::Matrix4x4 matrix;
    Members(value, index, "a matrix object", [&](std::string_view key, ondemand::value& member) {
        // Keys run from e00 to e33, the first digit choosing the row index of `m`: e12 fills
        // m[1][2]. Elements without a key keep what the default constructor gave them.
        if (float* target = MatrixElement(matrix, key)) *target = Float(member, index, key);
    });
    return matrix;
}

void ReadOnDemand(JsonValueReader::State& state, const char* data, size_t length, size_t capacity,
                  JsonMemberVisitor visit) {
    // Holds `state` by reference, so a later failure sees the document and key set by then. It
    // always throws, so the code after a call runs only on success.
    auto syntax = [&](simdjson::error_code error) { FailSyntaxAt(state, error); };
    ondemand::parser parser;
    ondemand::document document;
    if (auto error = parser.iterate(data, length, capacity).get(document)) {
        if (error == simdjson::UTF8_ERROR)
            FailDocument("the text is not valid UTF-8", nullptr, nullptr, nullptr);
        syntax(error);
    }
    // Lets FailSyntaxAt ask for the current position. It points to a local, so `state` must not be
    // used for reading after this function returns.
    state.document = &document;

    ondemand::object object;
    if (auto error = document.get_object().get(object)) {
        if (error == simdjson::INCORRECT_TYPE)
            FailDocument("a record file holds one JSON object; the text holds something else",
                         state.textBegin, state.textEnd, state.textBegin);
        syntax(error);
    }
    // The text is checked only as the loop walks it, so a syntax error may be thrown after earlier
    // members were already visited.
    for (auto result : object) {
        ondemand::field field;
        if (auto error = std::move(result).get(field)) syntax(error);
        simdjson::error_code error = simdjson::SUCCESS;
        std::string_view key = KeyOf(field, error);
        if (error) syntax(error);
        // Set before the visitor runs, so errors thrown while it reads name this member. `value`
        // points into the loop's own `field`, so the reader is valid only during the visit.
        state.key = key;
        state.value = &field.value();
        JsonValueReader reader(state);
        visit(key, reader);
    }
    // Past the object's closing brace the document must hold nothing more.
    if (auto location = document.current_location(); !location.error()) {
        // A position exists only while tokens remain: `{} x` fails here at the x, after all
        // members were visited.
        FailDocument("unexpected text after the JSON object", state.textBegin, state.textEnd,
                     location.value_unsafe());
    }
}

}  // namespace vantorra::json_reading
