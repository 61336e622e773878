#pragma once
// The record reader's parser state and its On-Demand side (json_reader_on_demand.cpp), shared with
// the tape reading of json_reader.cpp. Reading reads one value at its place in the text: the whole
// text when the DOM parser refuses it, and the values the tape cannot settle otherwise.

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "levels/json_text.h"

namespace vantorra {

namespace ondemand = simdjson::ondemand;
namespace dom = simdjson::dom;

class TapeText;

struct JsonValueReader::State {
    std::string_view key;
    const char* textBegin = nullptr;
    const char* textEnd = nullptr;
    // Reading with On-Demand: the member's value and its document.
    ondemand::document* document = nullptr;
    ondemand::value* value = nullptr;
    // Reading from the tape (when `value` is null): the member's element, its ordinal among the
    // object's members and the way to its text.
    dom::element element;
    size_t member = 0;
    TapeText* text = nullptr;
};

namespace json_reading {

inline constexpr size_t kNoIndex = static_cast<size_t>(-1);

inline int LineAt(const char* begin, const char* end, const char* at) {
    if (!at || at < begin || at > end) at = end;
    return 1 + static_cast<int>(std::count(begin, at, '\n'));
}

// The key of a field without copying it, unless it holds escapes.
std::string_view KeyOf(ondemand::field& field, simdjson::error_code& error);

enum class Narrowing { Done, Beyond, TextDecides };

// A JSON number's double narrowed to the 32-bit float nearest to the decimal text. The double
// alone cannot tell when it lies exactly on the midpoint between two floats: it may be the
// rounded image of a decimal slightly off that midpoint, and only the text decides then.
inline Narrowing Narrow(double number, float& out) {
    constexpr double kMax = std::numeric_limits<float>::max();
    // Halfway between the largest float and the next power of two: from here on a float overflows.
    constexpr double kOverflow = kMax + 0x1p103;
    double magnitude = std::fabs(number);
    if (magnitude > kOverflow) return Narrowing::Beyond;
    if (magnitude == kOverflow) return Narrowing::TextDecides;
    // Between the largest float and the overflow point the nearest float is the largest one.
    constexpr float kLargest = std::numeric_limits<float>::max();
    out = magnitude <= kMax ? static_cast<float>(number) : (number > 0 ? kLargest : -kLargest);
    double back = static_cast<double>(out);
    if (back == number) return Narrowing::Done;
    // On a midpoint the float on the other side lies as far away, at 2 * number - back (exact
    // then). Elsewhere that sum may round onto a float too: the text is asked needlessly then.
    double other = 2 * number - back;
    if (std::fabs(other) > kMax || static_cast<double>(static_cast<float>(other)) != other)
        return Narrowing::Done;
    return Narrowing::TextDecides;
}

// A failure of the parser itself: the text is not valid JSON from the current position on.
[[noreturn]] void FailSyntaxAt(const JsonValueReader::State& state, simdjson::error_code error);

// A failure of the text as a whole, at `at` in [begin, end] (no line when `at` is null).
[[noreturn]] void FailDocument(const std::string& problem, const char* begin, const char* end,
                               const char* at);

// Reads values with the On-Demand parser. Each function takes the value (and the list index it
// holds, or kNoIndex) and throws LevelFileError naming the member, index and line.
class Reading {
   public:
    explicit Reading(const JsonValueReader::State& state) : state_(state) {}

    [[noreturn]] void Fail(ondemand::value& at, size_t index, std::string_view element,
                           const std::string& problem) const;
    [[noreturn]] void FailSyntax(simdjson::error_code error) const { FailSyntaxAt(state_, error); }
    [[noreturn]] void FailType(ondemand::value& at, size_t index, std::string_view element,
                               std::string_view expected) const;
    void Check(simdjson::error_code error, ondemand::value& at, size_t index, std::string_view element,
               std::string_view expected) const;

    float Float(ondemand::value& value, size_t index, std::string_view element = {}) const;
    int32_t Int(ondemand::value& value, size_t index) const;
    bool Bool(ondemand::value& value, size_t index) const;
    std::string_view Text(ondemand::value& value, size_t index) const;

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
            element(key, field.value());
        }
    }

    engine::Color Color(ondemand::value& value, size_t index) const;
    engine::Matrix4x4 Matrix(ondemand::value& value, size_t index) const;

    // Replaces `out` with the elements of the array `value`; `read(*this, element, index)`
    // reads one.
    template <class Out, class ReadElement>
    void List(ondemand::value& value, Out& out, ReadElement read) const {
        ondemand::array array;
        Check(value.get_array().get(array), value, kNoIndex, {}, "an array");
        out.clear();
        size_t index = 0;
        for (auto result : array) {
            ondemand::value element;
            if (auto error = std::move(result).get(element)) FailSyntax(error);
            out.push_back(read(*this, element, index));
            ++index;
        }
    }

    // The element of a colour or matrix object that member `key` holds, or nullptr.
    static float* ColorElement(engine::Color& color, std::string_view key) {
        if (key.size() != 1) return nullptr;
        return key[0] == 'r'   ? &color.r
               : key[0] == 'g' ? &color.g
               : key[0] == 'b' ? &color.b
               : key[0] == 'a' ? &color.a
                               : nullptr;
    }
    static float* MatrixElement(engine::Matrix4x4& matrix, std::string_view key) {
        if (key.size() != 3 || key[0] != 'e' || key[1] < '0' || key[1] > '3' || key[2] < '0' || key[2] > '3')
            return nullptr;
        return &matrix.m[static_cast<size_t>(key[1] - '0')][static_cast<size_t>(key[2] - '0')];
    }

   private:
    const JsonValueReader::State& state_;
};

// Reads the `length` bytes of text at `data` (padded to `capacity` bytes) with On-Demand alone,
// `state` holding the text's bounds.
void ReadOnDemand(JsonValueReader::State& state, const char* data, size_t length, size_t capacity,
                  JsonMemberVisitor visit);

}  // namespace json_reading

}  // namespace vantorra
