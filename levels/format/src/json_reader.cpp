// Reading record files.
//
// The text is parsed with simdjson's DOM parser, which picks the fastest kernel of the CPU at run
// time (simdjson's On-Demand front end is compiled for the baseline CPU of the build only), into a
// tape of all values; the members are taken from the tape (TapeReading).
//
// The tape keeps neither where a value stands in the text nor a number's own text. The few reads
// that need either go to the text through an On-Demand parse of the same buffer, walked forward
// to the value (TapeText), and read the value there with Reading (json_reader_on_demand.cpp):
// - a value of the wrong type, out of range or otherwise refused (the error names its line);
// - a number on the midpoint between two floats, or the integer 0 where -0 may stand (-0 reads
//   as the float -0.0);
// - JsonValueReader::Line.
// Text the DOM parser refuses as a whole (broken JSON, a number beyond the double range even in
// an unknown member, ...) is read with Reading alone (ReadOnDemand): a member the record does not
// read may hold anything On-Demand can skip, and the errors are the same either way.

#include <simdjson.h>

#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>

#include "file_io.h"
#include "json_reader_on_demand.h"
#include "levels/json_text.h"

namespace vantorra {

using json_reading::kNoIndex;
using json_reading::LineAt;
using json_reading::Narrow;
using json_reading::Narrowing;
using json_reading::Reading;

namespace {

// Where a value stands in the object: the ordinal of its member among all members of the text,
// the element of a list (or kNoIndex) and the ordinal of a member of a colour or matrix object
// (or kNoIndex).
struct Spot {
    size_t member = 0;
    size_t element = kNoIndex;
    size_t field = kNoIndex;

    // In text order; a value comes before what it holds (kNoIndex + 1 wraps to 0).
    auto Order() const { return std::tuple(member, element + 1, field + 1); }
    bool Holds(const Spot& inner) const {
        return member == inner.member && (element == kNoIndex || element == inner.element) &&
               (field == kNoIndex || field == inner.field);
    }
};

}  // namespace

// The text side of a read from the tape: an On-Demand parse of the same buffer, made on first
// use and walked forward to the values asked for (the tape is read in text order, so a whole read
// walks the text at most once unless a value is asked for twice).
class TapeText {
   public:
    TapeText(const char* text, size_t length, size_t capacity)
        : text_(text), length_(length), capacity_(capacity) {}

    ondemand::document* document() { return &document_; }

    // The value at `spot`. `consume`: the caller reads it, so asking for it again starts over.
    ondemand::value& Seek(const Spot& spot, bool consume) {
        bool forward =
            started_ && (last_.Order() < spot.Order() || (last_.Order() == spot.Order() && !lastConsumed_));
        if (forward && lastConsumed_ && last_.Holds(spot)) forward = false;
        if (!forward) Start();
        ondemand::value* at = &ToMember(spot.member);
        if (spot.element != kNoIndex) at = &ToElement(*at, spot.element);
        if (spot.field != kNoIndex) at = &ToField(*at, spot.field);
        last_ = spot;
        lastConsumed_ = consume;
        return *at;
    }

    // Whether the text may hold the integer -0 (which the tape keeps as 0): any "-0" that is not
    // followed by a fraction or an exponent.
    bool MayHoldMinusZero() {
        if (!minusZero_) {
            minusZero_ = false;
            std::string_view text(text_, length_);
            for (size_t at = text.find("-0"); at != std::string_view::npos; at = text.find("-0", at + 2)) {
                char next = at + 2 < text.size() ? text[at + 2] : ' ';
                if (next != '.' && next != 'e' && next != 'E') {
                    minusZero_ = true;
                    break;
                }
            }
        }
        return *minusZero_;
    }

   private:
    // The tape was built from this very text, so walking it again cannot fail.
    static void Check(simdjson::error_code error) {
        if (error)
            throw LevelFileError(std::string("the text could not be walked again (") +
                                 simdjson::error_message(error) + ")");
    }

    void Start() {
        if (!started_) {
            Check(parser_.iterate(text_, length_, capacity_).get(document_));
            started_ = true;
        } else {
            document_.rewind();
        }
        Check(document_.get_object().get(root_));
        Check(root_.begin().get(memberAt_));
        Check(root_.end().get(memberEnd_));
        member_ = kNoIndex;
    }

    ondemand::value& ToMember(size_t member) {
        while (member_ != member) {
            if (member_ != kNoIndex) ++memberAt_;
            if (!(memberAt_ != memberEnd_)) Check(simdjson::TAPE_ERROR);
            Check((*memberAt_).get(memberField_));
            member_ = member_ == kNoIndex ? 0 : member_ + 1;
            element_ = kNoIndex;
            field_ = kNoIndex;
        }
        return memberField_.value();
    }

    ondemand::value& ToElement(ondemand::value& list, size_t element) {
        while (element_ != element) {
            if (element_ == kNoIndex) {
                ondemand::array array;
                Check(list.get_array().get(array));
                Check(array.begin().get(elementAt_));
                Check(array.end().get(elementEnd_));
            } else {
                ++elementAt_;
            }
            if (!(elementAt_ != elementEnd_)) Check(simdjson::TAPE_ERROR);
            Check((*elementAt_).get(elementValue_));
            element_ = element_ == kNoIndex ? 0 : element_ + 1;
            field_ = kNoIndex;
        }
        return elementValue_;
    }

    ondemand::value& ToField(ondemand::value& object, size_t field) {
        while (field_ != field) {
            if (field_ == kNoIndex) {
                ondemand::object members;
                Check(object.get_object().get(members));
                Check(members.begin().get(fieldAt_));
                Check(members.end().get(fieldEnd_));
            } else {
                ++fieldAt_;
            }
            if (!(fieldAt_ != fieldEnd_)) Check(simdjson::TAPE_ERROR);
            Check((*fieldAt_).get(fieldField_));
            field_ = field_ == kNoIndex ? 0 : field_ + 1;
        }
        return fieldField_.value();
    }

    const char* text_;
    size_t length_;
    size_t capacity_;
    std::optional<bool> minusZero_;
    ondemand::parser parser_;
    ondemand::document document_;
    bool started_ = false;
    Spot last_;
    bool lastConsumed_ = false;
    ondemand::object root_;
    ondemand::object_iterator memberAt_, memberEnd_;
    size_t member_ = kNoIndex;
    ondemand::field memberField_;
    ondemand::array_iterator elementAt_, elementEnd_;
    size_t element_ = kNoIndex;
    ondemand::value elementValue_;
    ondemand::object_iterator fieldAt_, fieldEnd_;
    size_t field_ = kNoIndex;
    ondemand::field fieldField_;
};

namespace {

// Reads values from the tape, with the same functions as Reading. What the tape cannot settle
// goes to Reading at the value's place in the text.
class TapeReading {
   public:
    explicit TapeReading(JsonValueReader::State& state) : state_(state) {}

    std::string_view Text(dom::element value, size_t index) const {
        std::string_view out;
        if (!value.get_string().get(out)) return out;
        return AtText({state_.member, index},
                      [&](Reading& r, ondemand::value& v) { return r.Text(v, index); });
    }

    int32_t Int(dom::element value, size_t index) const {
        int64_t number = 0;
        if (!value.get_int64().get(number) && number >= std::numeric_limits<int32_t>::min() &&
            number <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(number);
        return AtText({state_.member, index},
                      [&](Reading& r, ondemand::value& v) { return r.Int(v, index); });
    }

    bool Bool(dom::element value, size_t index) const {
        bool out = false;
        if (!value.get_bool().get(out)) return out;
        return AtText({state_.member, index},
                      [&](Reading& r, ondemand::value& v) { return r.Bool(v, index); });
    }

    float Float(dom::element value, size_t index) const { return Float(value, {state_.member, index}, {}); }

    engine::Color Color(dom::element value, size_t index) const {
        dom::object object;
        if (value.get_object().get(object))
            return AtText({state_.member, index},
                          [&](Reading& r, ondemand::value& v) { return r.Color(v, index); });
        engine::Color color(0, 0, 0, 0);
        Members(object, index, [&](std::string_view key, dom::element member, const Spot& spot) {
            if (float* target = Reading::ColorElement(color, key)) *target = Float(member, spot, key);
        });
        return color;
    }

    engine::Matrix4x4 Matrix(dom::element value, size_t index) const {
        dom::object object;
        if (value.get_object().get(object))
            return AtText({state_.member, index},
                          [&](Reading& r, ondemand::value& v) { return r.Matrix(v, index); });
        engine::Matrix4x4 matrix;
        Members(object, index, [&](std::string_view key, dom::element member, const Spot& spot) {
            if (float* target = Reading::MatrixElement(matrix, key)) *target = Float(member, spot, key);
        });
        return matrix;
    }

    template <class Out, class ReadElement>
    void List(dom::element value, Out& out, ReadElement read) const {
        dom::array array;
        if (value.get_array().get(array)) {
            AtText({state_.member}, [&](Reading& r, ondemand::value& v) {
                r.List(v, out, read);
                return 0;
            });
            return;
        }
        out.clear();
        out.reserve(array.size());
        size_t index = 0;
        for (dom::element element : array) out.push_back(read(*this, element, index++));
    }

   private:
    // Calls `element(key, value, spot)` for each member of a colour or matrix object.
    template <class OnMember>
    void Members(dom::object object, size_t index, OnMember element) const {
        Spot spot{state_.member, index, 0};
        for (dom::key_value_pair member : object) {
            element(member.key, member.value, spot);
            ++spot.field;
        }
    }

    float Float(dom::element value, const Spot& spot, std::string_view element) const {
        double number = 0;
        bool numeric = true;
        switch (value.type()) {
            case dom::element_type::DOUBLE:
                number = value.get_double().value_unsafe();
                break;
            case dom::element_type::INT64: {
                int64_t whole = value.get_int64().value_unsafe();
                // 0 and -0 share the tape's integer 0, but -0 reads as the float -0.0.
                numeric = whole != 0 || !state_.text->MayHoldMinusZero();
                number = static_cast<double>(whole);
                break;
            }
            case dom::element_type::UINT64:
                number = static_cast<double>(value.get_uint64().value_unsafe());
                break;
            default:
                numeric = false;
        }
        float out = 0;
        if (numeric && Narrow(number, out) == Narrowing::Done) return out;
        return AtText(spot,
                      [&](Reading& r, ondemand::value& v) { return r.Float(v, spot.element, element); });
    }

    // `read(reading, value)` on the value at `spot` in the text.
    template <class Read>
    auto AtText(const Spot& spot, Read read) const
        -> std::invoke_result_t<Read&, Reading&, ondemand::value&> {
        ondemand::value& value = state_.text->Seek(spot, true);
        JsonValueReader::State textState = state_;
        textState.document = state_.text->document();
        Reading reading(textState);
        return read(reading, value);
    }

    JsonValueReader::State& state_;
};

// Runs `read(reading, value)` with the reader of the current member: the tape's or On-Demand's.
template <class Read>
void ReadMember(JsonValueReader::State& state, Read read) {
    if (state.value) {
        Reading reading(state);
        read(reading, *state.value);
    } else {
        TapeReading reading(state);
        read(reading, state.element);
    }
}

template <class Out, class ReadElement>
void ReadList(JsonValueReader::State& state, Out& out, ReadElement read) {
    ReadMember(state, [&](auto& reading, auto& value) { reading.List(value, out, read); });
}

}  // namespace

void JsonValueReader::Read(std::string& out) {
    ReadMember(state_, [&](auto& reading, auto& value) { out.assign(reading.Text(value, kNoIndex)); });
}

void JsonValueReader::Read(int32_t& out) {
    ReadMember(state_, [&](auto& reading, auto& value) { out = reading.Int(value, kNoIndex); });
}

void JsonValueReader::Read(float& out) {
    ReadMember(state_, [&](auto& reading, auto& value) { out = reading.Float(value, kNoIndex); });
}

void JsonValueReader::Read(bool& out) {
    ReadMember(state_, [&](auto& reading, auto& value) { out = reading.Bool(value, kNoIndex); });
}

void JsonValueReader::Read(engine::Color& out) {
    ReadMember(state_, [&](auto& reading, auto& value) { out = reading.Color(value, kNoIndex); });
}

void JsonValueReader::Read(engine::Matrix4x4& out) {
    ReadMember(state_, [&](auto& reading, auto& value) { out = reading.Matrix(value, kNoIndex); });
}

void JsonValueReader::Read(std::vector<std::string>& out) {
    ReadList(state_, out, [](auto& reading, auto& v, size_t i) { return std::string(reading.Text(v, i)); });
}

void JsonValueReader::Read(std::vector<int32_t>& out) {
    ReadList(state_, out, [](auto& reading, auto& v, size_t i) { return reading.Int(v, i); });
}

void JsonValueReader::Read(std::vector<float>& out) {
    ReadList(state_, out, [](auto& reading, auto& v, size_t i) { return reading.Float(v, i); });
}

void JsonValueReader::Read(std::vector<bool>& out) {
    ReadList(state_, out, [](auto& reading, auto& v, size_t i) { return reading.Bool(v, i); });
}

void JsonValueReader::Read(std::vector<engine::Color>& out) {
    ReadList(state_, out, [](auto& reading, auto& v, size_t i) { return reading.Color(v, i); });
}

void JsonValueReader::Read(std::vector<engine::Matrix4x4>& out) {
    ReadList(state_, out, [](auto& reading, auto& v, size_t i) { return reading.Matrix(v, i); });
}

int JsonValueReader::Line() const {
    ondemand::value& value = state_.value ? *state_.value : state_.text->Seek({state_.member}, false);
    return LineAt(state_.textBegin, state_.textEnd, value.raw_json_token().data());
}

namespace {

// A copy of the text followed by the zero bytes simdjson may read past its end.
class PaddedText {
   public:
    const char* data() const { return bytes_.get(); }
    size_t capacity() const { return capacity_; }

    void Assign(std::string_view text) {
        size_t needed = text.size() + simdjson::SIMDJSON_PADDING;
        if (needed > capacity_) {
            bytes_.reset();  // the old copy is not needed: give its memory back before asking for more
            bytes_.reset(new char[needed]);
            capacity_ = needed;
            file_io::AdviseHugePages(bytes_.get(), capacity_);
        }
        std::memcpy(bytes_.get(), text.data(), text.size());
        std::memset(bytes_.get() + text.size(), 0, simdjson::SIMDJSON_PADDING);
    }

    void Release() {
        bytes_.reset();
        capacity_ = 0;
    }

   private:
    std::unique_ptr<char[]> bytes_;
    size_t capacity_ = 0;
};

// The parser and its padded copy of the text are kept per thread: reading many files reuses
// their memory instead of allocating it again for each. Fresh memory is costly: the system clears
// every page of it, and a huge level takes almost three times its size in parser memory.
struct ParserBuffers {
    dom::parser parser;
    PaddedText padded;
    bool inUse = false;

    // Called before reading `length` bytes of text. Memory sized for a huge text (over 16 MB) is kept
    // until an ordinary text is read, so reading the same huge level again (another attempt, the
    // editor's test play) reuses it, and reading the usual small files gives it back.
    void Prepare(size_t length) {
        constexpr size_t kOrdinaryBytes = size_t{16} << 20;
        if (parser.capacity() > kOrdinaryBytes && length <= kOrdinaryBytes) {
            padded.Release();
            parser = dom::parser();
        }
    }
};

void ReadWith(ParserBuffers& buffers, std::string_view text, JsonMemberVisitor visit) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        json_reading::FailDocument("the text is empty; a record file holds one JSON object", nullptr, nullptr,
                                   nullptr);
    buffers.Prepare(text.size());
    buffers.padded.Assign(text);

    JsonValueReader::State state;
    state.textBegin = buffers.padded.data();
    state.textEnd = state.textBegin + text.size();

    dom::element root;
    dom::object object;
    if (buffers.parser.parse(buffers.padded.data(), text.size(), false).get(root) ||
        root.get_object().get(object)) {
        json_reading::ReadOnDemand(state, buffers.padded.data(), text.size(), buffers.padded.capacity(),
                                   visit);
        return;
    }
    TapeText tapeText(buffers.padded.data(), text.size(), buffers.padded.capacity());
    state.text = &tapeText;
    size_t member = 0;
    for (dom::key_value_pair pair : object) {
        state.key = pair.key;
        state.element = pair.value;
        state.member = member++;
        JsonValueReader reader(state);
        visit(pair.key, reader);
    }
}

}  // namespace

void JsonObjectReader::Read(std::string_view text, JsonMemberVisitor visit) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    thread_local ParserBuffers buffers;
    if (buffers.inUse) {  // read from inside a visitor: use a parser of its own
        ParserBuffers nested;
        nested.inUse = true;
        ReadWith(nested, text, visit);
        return;
    }
    buffers.inUse = true;
    struct Release {
        bool& inUse;
        ~Release() { inUse = false; }
    } release{buffers.inUse};
    ReadWith(buffers, text, visit);
}

}  // namespace vantorra
