#pragma once
// Building blocks of the game's JSON record files: the level file, the upload information record
// and the object save files are all written and read through these, so one set of layout rules
// holds for all of them.
//
// Layout rules of the writer:
// - Indented: 4 spaces per level, one member per line, one array element per line, an empty
//   array as [], `"name": value` with one space after the colon, no trailing newline.
//   Compact: the same tokens with no whitespace at all.
// - A float is written as the shortest decimal text that reads back to the same 32-bit value;
//   when that text has neither a decimal point nor an exponent ".0" is appended (1.0, -0.0,
//   1e-07). NaN and infinity are refused with LevelFileError before anything is returned.
// - Integers as integers, booleans as true/false, text as a JSON string (UTF-8, only '"', '\\'
//   and control characters escaped; text that is not valid UTF-8 is refused).
// - A colour is an object with "r", "g", "b", "a"; a matrix an object with "e00" .. "e33" where
//   eRC is row R, column C (the translation is e03, e13, e23), in row order.
//
// Reading rules: the text (a leading UTF-8 byte-order mark dropped) must be exactly one JSON
// object; members are matched by their whole name, an unknown member is ignored, a missing one
// keeps the record's value, the last of repeated members wins. A member of the wrong JSON type,
// an integer outside the 32-bit range or a number beyond the 32-bit float range is a
// LevelFileError naming the member and the line. Inside a colour or matrix object a missing
// element reads as 0.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/math.h"
#include "levels/level_file_error.h"

namespace vantorra {

enum class JsonLayout { Indented, Compact };

// Pointer to one member of a record, of one of the value kinds a record file can hold.
template <class Record>
using JsonFieldPointer =
    std::variant<std::string Record::*, int32_t Record::*, float Record::*, bool Record::*,
                 engine::Color Record::*, engine::Matrix4x4 Record::*, std::vector<std::string> Record::*,
                 std::vector<int32_t> Record::*, std::vector<float> Record::*, std::vector<bool> Record::*,
                 std::vector<engine::Color> Record::*, std::vector<engine::Matrix4x4> Record::*>;

// One member of a record file: its JSON name and the field it holds.
template <class Record>
struct JsonField {
    std::string_view name;
    JsonFieldPointer<Record> pointer;
};

// A record that knows its file members: `static std::span<const JsonField<T>> JsonFields()`
// lists them in the order they are written.
template <class T>
concept JsonRecord = std::default_initializable<T> && requires {
    { T::JsonFields() } -> std::convertible_to<std::span<const JsonField<T>>>;
};

// Room FormatJsonFloat needs at most.
inline constexpr size_t kJsonFloatMaxChars = 24;

// Writes the file text of a finite `value` at `out` (which has kJsonFloatMaxChars of room) and
// returns the end. Non-finite values must be refused by the caller.
char* FormatJsonFloat(float value, char* out);

// Length of `text` in UTF-16 code units, as a UTF-16 string holding the decoded text would
// have; a leading byte-order mark is not counted. Each byte that cannot start a valid UTF-8
// sequence counts as one unit (the replacement character a decoder puts there).
size_t Utf16Length(std::string_view text);

// An append-only JSON text writer with the layout rules above. Calls must form one valid value:
// members of an object are `Key` followed by exactly one value (a scalar, a list or a nested
// Begin/End pair). A float that is NaN or infinite throws LevelFileError naming the member.
class JsonTextWriter {
   public:
    explicit JsonTextWriter(JsonLayout layout, size_t reserveBytes = 256);

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view name);

    void Write(std::string_view text);
    void Write(const char* text) { Write(std::string_view(text)); }
    void Write(int32_t value);
    void Write(float value);
    void Write(bool value);
    void Write(const engine::Color& color);
    void Write(const engine::Matrix4x4& matrix);
    void Write(const std::vector<std::string>& list);
    void Write(const std::vector<int32_t>& list);
    void Write(const std::vector<float>& list);
    void Write(const std::vector<bool>& list);
    void Write(const std::vector<engine::Color>& list);
    void Write(const std::vector<engine::Matrix4x4>& list);

    // The text written so far; the writer is empty afterwards.
    std::string Take();

   private:
    char* Reserve(size_t bytes);  // room for `bytes` more; returns the write position
    void Commit(char* end) { used_ = static_cast<size_t>(end - buffer_.data()); }
    char* BeforeValue(char* p);  // separator and indentation before the next value
    char* NewLine(char* p, size_t depth) const;
    char* PutFloat(char* p, float value, std::string_view element, size_t index);
    char* PutColor(char* p, const engine::Color& color, size_t depth, size_t index);
    char* PutMatrix(char* p, const engine::Matrix4x4& matrix, size_t depth, size_t index);
    template <class List, class Bound, class PutElement>
    void WriteList(const List& list, Bound bound, PutElement put);
    [[noreturn]] void FailNonFinite(float value, std::string_view element, size_t index) const;

    JsonLayout layout_;
    std::string buffer_;
    size_t used_ = 0;
    // One entry per open object/array: whether it already holds an element.
    std::vector<bool> hasElement_;
    bool afterKey_ = false;
    std::string currentKey_;
};

// Gives access to one member value while a record is read. Each Read overload takes the JSON
// value into `out` or throws LevelFileError (member name and line in the message); a Read call
// may be made at most once per value.
class JsonValueReader {
   public:
    void Read(std::string& out);
    void Read(int32_t& out);
    void Read(float& out);
    void Read(bool& out);
    void Read(engine::Color& out);
    void Read(engine::Matrix4x4& out);
    void Read(std::vector<std::string>& out);
    void Read(std::vector<int32_t>& out);
    void Read(std::vector<float>& out);
    void Read(std::vector<bool>& out);
    void Read(std::vector<engine::Color>& out);
    void Read(std::vector<engine::Matrix4x4>& out);

    // 1-based line of the value in the text.
    int Line() const;

    struct State;  // the parser's position, known only to the reader
    explicit JsonValueReader(State& state) : state_(state) {}

   private:
    State& state_;
};

// Called once per member of the object, in text order.
class JsonMemberVisitor {
   public:
    template <class F>
    requires(!std::same_as<std::remove_cv_t<F>, JsonMemberVisitor>)
        JsonMemberVisitor(F& function)  // NOLINT: built implicitly from a lambda
        : context_(&function), call_([](void* context, std::string_view key, JsonValueReader& value) {
              (*static_cast<F*>(context))(key, value);
          }) {}
    void operator()(std::string_view key, JsonValueReader& value) const { call_(context_, key, value); }

   private:
    void* context_;
    void (*call_)(void*, std::string_view, JsonValueReader&);
};

class JsonObjectReader {
   public:
    // Parses `text` as exactly one JSON object (a leading byte-order mark dropped) and calls
    // `visit` for each member. Throws LevelFileError for text that is not one JSON object and for
    // what `visit` reports.
    static void Read(std::string_view text, JsonMemberVisitor visit);
};

// The whole text of `record` with `fields` in their order.
template <class Record>
std::string WriteJsonRecord(const Record& record, std::span<const JsonField<Record>> fields,
                            JsonLayout layout, size_t reserveBytes = 256) {
    JsonTextWriter writer(layout, reserveBytes);
    writer.BeginObject();
    for (const JsonField<Record>& field : fields) {
        writer.Key(field.name);
        std::visit([&](auto pointer) { writer.Write(record.*pointer); }, field.pointer);
    }
    writer.EndObject();
    return writer.Take();
}

// Reads `text` into `record`: members named by `fields` are taken, others ignored.
template <class Record>
void ReadJsonRecord(std::string_view text, Record& record, std::span<const JsonField<Record>> fields) {
    size_t expected = 0;  // members usually come in field order: try the next field first
    auto visit = [&](std::string_view key, JsonValueReader& value) {
        size_t found = fields.size();
        if (expected < fields.size() && fields[expected].name == key) {
            found = expected;
        } else {
            for (size_t i = 0; i < fields.size(); ++i) {
                if (fields[i].name == key) {
                    found = i;
                    break;
                }
            }
        }
        if (found == fields.size()) return;
        expected = found + 1;
        std::visit([&](auto pointer) { value.Read(record.*pointer); }, fields[found].pointer);
    };
    JsonObjectReader::Read(text, visit);
}

template <JsonRecord Record>
std::string WriteJsonRecord(const Record& record, JsonLayout layout) {
    return WriteJsonRecord(record, Record::JsonFields(), layout);
}

template <JsonRecord Record>
Record ReadJsonRecord(std::string_view text) {
    Record record{};
    ReadJsonRecord(text, record, Record::JsonFields());
    return record;
}

}  // namespace vantorra
