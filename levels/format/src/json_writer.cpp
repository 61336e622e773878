/*
 * Builds JSON text in one growing string, formatting floats so that each carries a point or an
 * exponent. A write call reserves the most bytes its output can take, lets the Put helpers write
 * through a raw pointer without further checks, then commits the end pointer; used_ marks where
 * the committed text ends. hasElement_ holds one flag per open object or array, so its size is the
 * nesting depth, and afterKey_ tells the next value that its comma and line break are already
 * written. Callers pair each Begin with its End, call Key before a member's value and finish with
 * Take.
 */
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/charconv.h"
#include "file_io.h"
#include "levels/json_text.h"

namespace vantorra {
namespace {

constexpr size_t kNoIndex = static_cast<size_t>(-1);
constexpr std::string_view kColorKeys[4] = {"r", "g", "b", "a"};
constexpr std::string_view kMatrixKeys[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                              "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};

// Length of the valid UTF-8 sequence starting at `s` (at most `left` bytes), or 0 when invalid
// (truncated, overlong, a surrogate, beyond U+10FFFF).
size_t Utf8SequenceLength(const unsigned char* s, size_t left) {
    // Reads s[0] unconditionally, so `left` must be at least 1; both callers loop only while bytes
    // remain.
    unsigned char lead = s[0];
    auto continuation = [&](size_t i) { return i < left && (s[i] & 0xC0) == 0x80; };
    if (lead < 0x80) return 1;
    // Leads 0x80 to 0xC1 match no branch and give 0: they are stray continuation bytes or could
    // only start an overlong pair.
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2)) return 0;
        // E0 9F BF would decode to U+07FF, which fits in two bytes.
        if (lead == 0xE0 && s[1] < 0xA0) return 0;   // overlong
        // ED A0 80 would decode to U+D800, the first surrogate.
        if (lead == 0xED && s[1] >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if (lead == 0xF0 && s[1] < 0x90) return 0;   // overlong
        // F4 90 80 80 would decode to U+110000, one past the last code point.
        if (lead == 0xF4 && s[1] >= 0x90) return 0;  // beyond U+10FFFF
        return 4;
    }
    return 0;
}

// Worst case of PutString: every byte escaped as \u00XX, plus the quotes.
size_t StringBound(std::string_view text) { return text.size() * 6 + 2; }

// Writes `text` as a JSON string. Returns nullptr when `text` is not valid UTF-8.
char* PutString(char* p, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    *p++ = '"';
    size_t i = 0;
    while (i < n) {
        // Copy the run of bytes that need no attention in one go.
        size_t run = i;
        while (run < n && s[run] >= 0x20 && s[run] < 0x80 && s[run] != '"' && s[run] != '\\') ++run;
        std::memcpy(p, s + i, run - i);
        p += run - i;
        i = run;
        if (i == n) break;
        // The run stopped at a control character, a quote, a backslash or a byte of 0x80 and up.
        unsigned char c = s[i];
        if (c >= 0x80) {
            size_t length = Utf8SequenceLength(s + i, n - i);
            // Callers throw on nullptr before Commit, so the partial string past used_ never joins
            // the document.
            if (length == 0) return nullptr;
            std::memcpy(p, s + i, length);
            p += length;
            i += length;
            continue;
        }
        *p++ = '\\';
        switch (c) {
            case '"':
                *p++ = '"';
                break;
            case '\\':
                *p++ = '\\';
                break;
            case '\b':
                *p++ = 'b';
                break;
            case '\f':
                *p++ = 'f';
                break;
            case '\n':
                *p++ = 'n';
                break;
            case '\r':
                *p++ = 'r';
                break;
            case '\t':
                *p++ = 't';
                break;
            default:
                *p++ = 'u';
                *p++ = '0';
                *p++ = '0';
                *p++ = kHex[c >> 4];
                *p++ = kHex[c & 0xF];
        }
        ++i;
    }
    *p++ = '"';
    return p;
}

// The longest int32_t text, -2147483648, has 11 characters, so 12 bytes suffice and the error code
// needs no check.
char* PutInt(char* p, int32_t value) { return std::to_chars(p, p + 12, value).ptr; }

char* PutRaw(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

// Locates a value inside its member for an error message: index 2 with element "a" gives [ element
// 2 "a"], leading space included. kNoIndex and an empty name each add nothing.
std::string ElementText(std::string_view element, size_t index) {
    std::string where;
    if (index != kNoIndex) where += " element " + std::to_string(index);
    if (!element.empty()) where += " \"" + std::string(element) + "\"";
    return where;
}

}  // namespace

// Expects a finite value, which PutFloat checks first. Returns the end of the text and writes no
// terminating null.
char* FormatJsonFloat(float value, char* out) {
    // Zero is tested on the bits because -0.0 == 0.0, and the integer path below would lose the
    // sign.
    uint32_t bits = engine::BitCast<uint32_t>(value);
    if ((bits & 0x7FFFFFFFu) == 0)
        return PutRaw(out, bits ? std::string_view("-0.0") : std::string_view("0.0"));
    // Whole numbers below 100000 are what the shortest form spells in plain digits; they are most
    // of the numbers of a level (cell transforms and colours), so they skip the general search.
    if (std::fabs(value) < 100000.0f) {
        // The range check keeps this cast within int32_t. 7 is written as 7.0; 2.5 becomes 2,
        // fails the comparison and goes on to the general form.
        auto whole = static_cast<int32_t>(value);
        if (static_cast<float>(whole) == value) return PutRaw(PutInt(out, whole), ".0");
    }
    char* end = engine::ToChars(out, out + kJsonFloatMaxChars, value).ptr;
    // Digits alone would read as an integer, so .0 is added unless a point or exponent is present.
    for (char* c = out; c != end; ++c) {
        if (*c == '.' || *c == 'e') return end;
    }
    return PutRaw(end, ".0");
}

// Counts the UTF-16 units `text` decodes to, leaving out a leading byte order mark. Malformed
// input is counted, not rejected as in PutString.
size_t Utf16Length(std::string_view text) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    size_t units = 0;
    size_t i = 0;
    while (i < n) {
        if (s[i] < 0x80) {
            ++units;
            ++i;
            continue;
        }
        size_t length = Utf8SequenceLength(s + i, n - i);
        // Only one byte is skipped, so the truncated sequence E2 82 counts as 2 units.
        if (length == 0) {
            ++units;  // one replacement character
            ++i;
        } else {
            units += length == 4 ? 2 : 1;  // beyond the basic plane: a surrogate pair
            i += length;
        }
    }
    return units;
}

JsonTextWriter::JsonTextWriter(JsonLayout layout, size_t reserveBytes) : layout_(layout) {
    buffer_.reserve(reserveBytes < 64 ? 64 : reserveBytes);
    // Called between reserve and resize: the memory exists by then, but the zero fill of resize
    // has not yet touched it.
    file_io::AdviseHugePages(buffer_.data(), buffer_.capacity());
    // The string is kept at full size so that the whole buffer may be written through a pointer;
    // used_, not size(), is the text length.
    buffer_.resize(buffer_.capacity());
}

// Returns the write position with room for `bytes` more, without advancing used_. Growth may move
// the buffer, so pointers from earlier calls are dead afterwards. With size 64, used_ 60 and 10
// bytes wanted, the size becomes max(128, 70) = 128.
char* JsonTextWriter::Reserve(size_t bytes) {
    if (used_ + bytes > buffer_.size()) buffer_.resize(std::max(buffer_.size() * 2, used_ + bytes));
    return buffer_.data() + used_;
}

char* JsonTextWriter::NewLine(char* p, size_t depth) const {
    if (layout_ == JsonLayout::Compact) return p;
    *p++ = '\n';
    std::memset(p, ' ', depth * 4);
    return p + depth * 4;
}

// Writes the separator a value needs. After Key there is none, since Key wrote the comma and line
// break; in an array it is a comma, except before the first element, and a new line.
char* JsonTextWriter::BeforeValue(char* p) {
    if (afterKey_) {
        afterKey_ = false;
        return p;
    }
    if (hasElement_.empty()) return p;  // the root value
    if (hasElement_.back()) *p++ = ',';
    hasElement_.back() = true;
    return NewLine(p, hasElement_.size());
}

// Always throws. The message names the latest key, then the list index and the channel or matrix
// cell where there is one.
void JsonTextWriter::FailNonFinite(float value, std::string_view element, size_t index) const {
    std::string what = std::isnan(value) ? "NaN" : (value > 0 ? "infinity" : "-infinity");
    throw LevelFileError("member \"" + currentKey_ + "\"" + ElementText(element, index) + ": cannot write " +
                             what + "; a record file holds only finite numbers",
                         currentKey_);
}

char* JsonTextWriter::PutFloat(char* p, float value, std::string_view element, size_t index) {
    if (!std::isfinite(value)) FailNonFinite(value, element, index);
    return FormatJsonFloat(value, p);
}

// A colour at `depth` (its own line already indented by the caller).
char* JsonTextWriter::PutColor(char* p, const engine::Color& color, size_t depth, size_t index) {
    // `index` is the colour's place in its list, or kNoIndex, and serves only the error message.
    const float values[4] = {color.r, color.g, color.b, color.a};
    const bool indented = layout_ == JsonLayout::Indented;
    *p++ = '{';
    for (size_t i = 0; i < 4; ++i) {
        if (i) *p++ = ',';
        p = NewLine(p, depth + 1);
        *p++ = '"';
        *p++ = kColorKeys[i][0];
        *p++ = '"';
        *p++ = ':';
        if (indented) *p++ = ' ';
        p = PutFloat(p, values[i], kColorKeys[i], index);
    }
    p = NewLine(p, depth);
    *p++ = '}';
    return p;
}

// Same layout as PutColor: braces at `depth`, members one level deeper.
char* JsonTextWriter::PutMatrix(char* p, const engine::Matrix4x4& matrix, size_t depth, size_t index) {
    const bool indented = layout_ == JsonLayout::Indented;
    *p++ = '{';
    for (size_t i = 0; i < 16; ++i) {
        if (i) *p++ = ',';
        p = NewLine(p, depth + 1);
        *p++ = '"';
        p = PutRaw(p, kMatrixKeys[i]);
        *p++ = '"';
        *p++ = ':';
        if (indented) *p++ = ' ';
        // Row by row, in step with the keys: i = 6 gives m[1][2] under "e12".
        p = PutFloat(p, matrix.m[i / 4][i % 4], kMatrixKeys[i], index);
    }
    p = NewLine(p, depth);
    *p++ = '}';
    return p;
}

// Bytes a value at `depth` may need besides its own text: its line break and indentation.
static size_t LineBound(size_t depth) { return depth * 4 + 4; }

// The brace goes on a line of the enclosing depth, so the new level is pushed only after it is
// written.
void JsonTextWriter::BeginObject() {
    char* p = BeforeValue(Reserve(LineBound(hasElement_.size()) + 1));
    *p++ = '{';
    Commit(p);
    hasElement_.push_back(false);
}

void JsonTextWriter::BeginArray() {
    char* p = BeforeValue(Reserve(LineBound(hasElement_.size()) + 1));
    *p++ = '[';
    Commit(p);
    hasElement_.push_back(false);
}

void JsonTextWriter::EndObject() {
    bool any = hasElement_.back();
    // Popped first, so that the closing brace lines up with the line that opened the object. An
    // empty object stays {} on one line.
    hasElement_.pop_back();
    char* p = Reserve(LineBound(hasElement_.size()) + 1);
    if (any) p = NewLine(p, hasElement_.size());
    *p++ = '}';
    Commit(p);
}

void JsonTextWriter::EndArray() {
    bool any = hasElement_.back();
    hasElement_.pop_back();
    char* p = Reserve(LineBound(hasElement_.size()) + 1);
    if (any) p = NewLine(p, hasElement_.size());
    *p++ = ']';
    Commit(p);
}

// Valid only inside an open object, as it reads hasElement_.back(). It does the separator work for
// the value that follows and records the name for later error messages.
void JsonTextWriter::Key(std::string_view name) {
    currentKey_.assign(name);
    char* p = Reserve(LineBound(hasElement_.size()) + StringBound(name) + 3);
    if (hasElement_.back()) *p++ = ',';
    hasElement_.back() = true;
    p = NewLine(p, hasElement_.size());
    p = PutString(p, name);
    if (!p) throw LevelFileError("a member name is not valid UTF-8 text");
    *p++ = ':';
    if (layout_ == JsonLayout::Indented) *p++ = ' ';
    Commit(p);
    afterKey_ = true;
}

void JsonTextWriter::Write(std::string_view text) {
    // Reserving for the worst case up front is what lets PutString write without bounds checks.
    char* p = BeforeValue(Reserve(LineBound(hasElement_.size()) + StringBound(text)));
    p = PutString(p, text);
    if (!p) throw LevelFileError("member \"" + currentKey_ + "\": the text is not valid UTF-8", currentKey_);
    Commit(p);
}

void JsonTextWriter::Write(int32_t value) {
    char* p = BeforeValue(Reserve(LineBound(hasElement_.size()) + 12));
    Commit(PutInt(p, value));
}

void JsonTextWriter::Write(float value) {
    char* p = BeforeValue(Reserve(LineBound(hasElement_.size()) + kJsonFloatMaxChars));
    // With no index or element name, an error names the member alone.
    Commit(PutFloat(p, value, {}, kNoIndex));
}

void JsonTextWriter::Write(bool value) {
    char* p = BeforeValue(Reserve(LineBound(hasElement_.size()) + 5));
    Commit(PutRaw(p, value ? "true" : "false"));
}

void JsonTextWriter::Write(const engine::Color& color) {
    size_t depth = hasElement_.size();
    // Six line allowances cover the colour's own line, four channels and the closing brace.
    // Besides its number, a channel takes at most 4 * depth + 11 bytes (comma, line break, depth +
    // 1 indents, quoted key, colon, space); the sum grants 4 * depth + 12.
    char* p = BeforeValue(Reserve(LineBound(depth) * 6 + 4 * (8 + kJsonFloatMaxChars)));
    Commit(PutColor(p, color, depth, kNoIndex));
}

void JsonTextWriter::Write(const engine::Matrix4x4& matrix) {
    size_t depth = hasElement_.size();
    // As for a colour, with 18 lines: the matrix's own, 16 cells and the closing brace. Keys are
    // two characters longer, hence 10 instead of 8.
    char* p = BeforeValue(Reserve(LineBound(depth) * 18 + 16 * (10 + kJsonFloatMaxChars)));
    Commit(PutMatrix(p, matrix, depth, kNoIndex));
}

// Writes `list` as an array. `put(p, element, depth, index)` writes one element at `depth`;
// `bound(element)` is the most bytes its text may take.
template <class List, class Bound, class PutElement>
void JsonTextWriter::WriteList(const List& list, Bound bound, PutElement put) {
    // The list handles its own commas and indentation and pushes nothing on hasElement_, so the
    // depth is passed to `put` explicitly.
    const size_t depth = hasElement_.size();
    char* p = BeforeValue(Reserve(LineBound(depth) + 2));
    *p++ = '[';
    if (list.empty()) {
        *p++ = ']';
        Commit(p);
        return;
    }
    size_t index = 0;
    for (const auto& element : list) {
        // Must come before Reserve, which hands out the position at used_: uncommitted bytes would
        // be overwritten.
        Commit(p);
        // Reserving per element means `bound` has to hold for that element alone.
        p = Reserve(bound(element) + LineBound(depth + 1) + 1);
        if (index) *p++ = ',';
        p = NewLine(p, depth + 1);
        p = put(p, element, depth + 1, index);
        ++index;
    }
    Commit(p);
    p = Reserve(LineBound(depth) + 1);
    p = NewLine(p, depth);
    *p++ = ']';
    Commit(p);
}

void JsonTextWriter::Write(const std::vector<std::string>& list) {
    WriteList(
        list, [](const std::string& text) { return StringBound(text); },
        [this](char* p, const std::string& text, size_t, size_t index) {
            char* end = PutString(p, text);
            if (!end) {
                throw LevelFileError("member \"" + currentKey_ + "\" element " + std::to_string(index) +
                                         ": the text is not valid UTF-8",
                                     currentKey_);
            }
            return end;
        });
}

void JsonTextWriter::Write(const std::vector<int32_t>& list) {
    WriteList(
        list, [](int32_t) { return size_t{12}; },
        [](char* p, int32_t value, size_t, size_t) { return PutInt(p, value); });
}

void JsonTextWriter::Write(const std::vector<float>& list) {
    WriteList(
        list, [](float) { return kJsonFloatMaxChars; },
        [this](char* p, float value, size_t, size_t index) { return PutFloat(p, value, {}, index); });
}

void JsonTextWriter::Write(const std::vector<bool>& list) {
    WriteList(
        list, [](bool) { return size_t{5}; },
        [](char* p, bool value, size_t, size_t) { return PutRaw(p, value ? "true" : "false"); });
}

void JsonTextWriter::Write(const std::vector<engine::Color>& list) {
    // Elements sit at depth size() + 1 and their channels at size() + 2, so a bound for size() + 3
    // is ample. It is computed once because the depth stays the same throughout the list.
    size_t bytes = LineBound(hasElement_.size() + 3) * 6 + 4 * (8 + kJsonFloatMaxChars);
    WriteList(
        list, [bytes](const engine::Color&) { return bytes; },
        [this](char* p, const engine::Color& color, size_t depth, size_t index) {
            return PutColor(p, color, depth, index);
        });
}

void JsonTextWriter::Write(const std::vector<engine::Matrix4x4>& list) {
    size_t bytes = LineBound(hasElement_.size() + 3) * 18 + 16 * (10 + kJsonFloatMaxChars);
    WriteList(
        list, [bytes](const engine::Matrix4x4&) { return bytes; },
        [this](char* p, const engine::Matrix4x4& matrix, size_t depth, size_t index) {
            return PutMatrix(p, matrix, depth, index);
        });
}

// Hands over the text and resets the nesting state, so the writer can start another document; the
// buffer then grows again from empty.
std::string JsonTextWriter::Take() {
    buffer_.resize(used_);
    std::string text = std::move(buffer_);
    // A moved-from string has unspecified contents, and Reserve relies on its size.
    buffer_.clear();
    used_ = 0;
    hasElement_.clear();
    afterKey_ = false;
    return text;
}

}  // namespace vantorra
