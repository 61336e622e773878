// The record file building blocks: number text, layout, escapes and reading errors.

#include "levels/json_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace vantorra {
namespace {

// A small record of every value kind a record file can hold.
struct Sample {
    std::string text;
    int32_t count = 0;
    float value = 0.0f;
    bool flag = false;
    // Alpha starts at 0 here, unlike engine::Color::black(), whose alpha is 1, so a colour that
    // was never set can be told from a black one in the written text.
    engine::Color color{0, 0, 0, 0};
    engine::Matrix4x4 matrix;
    std::vector<int32_t> numbers;
    std::vector<std::string> names;
    std::vector<float> floats;
    std::vector<bool> flags;
    std::vector<engine::Color> colors;

    // Float members compare by value, so -0.0f equals 0.0f here. Tests that care about the sign of
    // zero compare bits, the sign bit or the written text instead.
    bool operator==(const Sample&) const = default;

    // The rows tie a key to a member, and their order is the order of members in the written text
    // that the layout tests spell out. A new member needs a row here to take part in writing and
    // reading. The array is static because the returned span merely points at it and must outlive
    // the call.
    static std::span<const JsonField<Sample>> JsonFields() {
        static const JsonField<Sample> kFields[] = {
            {"text", &Sample::text},       {"count", &Sample::count},   {"value", &Sample::value},
            {"flag", &Sample::flag},       {"color", &Sample::color},   {"matrix", &Sample::matrix},
            {"numbers", &Sample::numbers}, {"names", &Sample::names},   {"floats", &Sample::floats},
            {"flags", &Sample::flags},     {"colors", &Sample::colors},
        };
        return kFields;
    }
};
// Stops the build here, with a short message, if Sample no longer meets what the record functions
// ask of a type.
static_assert(JsonRecord<Sample>);

// The string's extent comes from what FormatJsonFloat returns, so the buffer needs no terminating
// zero.
std::string FloatText(float value) {
    char buffer[kJsonFloatMaxChars];
    return std::string(buffer, FormatJsonFloat(value, buffer));
}

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

TEST(JsonFloatText, IsTheShortestRoundTripFormWithAPointOrExponent) {
    struct Case {
        float value;
        const char* text;
    };
    // Fixed or exponent form is chosen by length before ".0" is added: 99999 takes five characters
    // and stays fixed, while 100000 takes six against five for 1e+05. 16777216 stays fixed too,
    // since its exponent form, 1.6777216e+07, is longer.
    const Case cases[] = {
        {1.0f, "1.0"},
        {-5.0f, "-5.0"},
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {0.1f, "0.1"},
        {1e-7f, "1e-07"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {99999.0f, "99999.0"},
        {100000.0f, "1e+05"},
        {16777216.0f, "16777216.0"},
        {12345.678f, "12345.678"},
        {-4.371139e-08f, "-4.371139e-08"},
        {0.5019608f, "0.5019608"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatText(c.value), c.text) << c.text;
}

// The whole-number shortcut must spell exactly what the general shortest form spells.
TEST(JsonFloatText, AgreesWithTheGeneralShortestFormEverywhere) {
    // The reference is std::to_chars without a precision, which gives the shortest text that reads
    // back to the same float. That text may be a bare integer, so 7 becomes "7" and then "7.0",
    // while 1e+05 already has an exponent and is left alone. It suits finite values alone:
    // infinity would come out as "inf.0".
    auto expected = [](float value) {
        char buffer[64];
        char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        std::string text(buffer, end);
        if (text.find_first_of(".e") == std::string::npos) text += ".0";
        return text;
    };
    // The range crosses 100000 on both sides of zero, where round numbers start to use an
    // exponent: 200000 is 2e+05 but 123456 is 123456.0. These integers are far below 2^24, so the
    // conversion to float is exact.
    for (int whole = -200000; whole <= 200000; ++whole) {
        float value = static_cast<float>(whole);
        ASSERT_EQ(FloatText(value), expected(value)) << whole;
    }
    // A fixed seed makes the sequence the same in each run, so a failure can be repeated. Random
    // bit patterns spread over the exponents, which random decimal values would not do.
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i) {
        float value = std::bit_cast<float>(static_cast<uint32_t>(random()));
        if (!std::isfinite(value)) continue;
        ASSERT_EQ(FloatText(value), expected(value)) << Bits(value);
    }
}

// Every written float reads back to the same 32 bits, sign of zero included.
TEST(JsonFloatText, ReadsBackToTheSameBits) {
    Sample sample;
    // Stepping through bit patterns visits small and large magnitudes of both signs. The bound
    // stays well below 2^32, so adding the last step of 0x1F3B cannot wrap the unsigned counter
    // around and make the loop endless.
    for (uint32_t bits = 0; bits < 0xFF000000u; bits += 0x1F3Bu) {
        float value = std::bit_cast<float>(bits);
        if (std::isfinite(value)) sample.floats.push_back(value);
    }
    std::mt19937 random(11);
    for (int i = 0; i < 100000; ++i) {
        float value = std::bit_cast<float>(static_cast<uint32_t>(random()));
        if (std::isfinite(value)) sample.floats.push_back(value);
    }
    // Added by hand because the stepping loop skips it: 0x80000000 is a power of two and so not a
    // multiple of the odd step 0x1F3B.
    sample.floats.push_back(-0.0f);
    Sample back = ReadJsonRecord<Sample>(WriteJsonRecord(sample, JsonLayout::Compact));
    // Must stop the test on a mismatch, because the loop below indexes back.floats by the size of
    // the other list.
    ASSERT_EQ(back.floats.size(), sample.floats.size());
    for (size_t i = 0; i < sample.floats.size(); ++i)
        ASSERT_EQ(Bits(back.floats[i]), Bits(sample.floats[i])) << i;
}

TEST(JsonFloatReading, DecimalsNextToAFloatMidpointRoundByTheirOwnValue) {
    // 1 + 2^-24 lies exactly halfway between 1 and the next float; a double cannot tell a decimal
    // a hair above it from the midpoint itself.
    const float next = std::nextafter(1.0f, 2.0f);
    struct Case {
        const char* text;
        float expected;
    };
    // The largest float is about 3.40282347e38 and values are refused from about 3.40282357e38,
    // halfway to the next step, so 3.40282356e38 still rounds down to the maximum. At the small
    // end nothing is refused: 1e-50 lies below half the smallest float and 1e-400 below the double
    // range, yet both read as zero, with the sign kept.
    const Case cases[] = {
        {"1.000000059604644775390625", 1.0f},  // the midpoint: ties to even
        {"1.00000005960464477539062500001", next},
        {"1.00000005960464477539062499999", 1.0f},
        {"3.4028235e38", std::numeric_limits<float>::max()},
        {"3.40282356e38", std::numeric_limits<float>::max()},
        {"-3.40282356e38", -std::numeric_limits<float>::max()},
        {"1e-50", 0.0f},
        {"1e-400", 0.0f},
        {"-1e-50", -0.0f},
        {"7", 7.0f},
    };
    for (const Case& c : cases) {
        // The literal is pasted in unquoted, so the reader sees the exact decimal digits of the
        // case; going through a float or double first would lose the difference under test.
        Sample sample = ReadJsonRecord<Sample>(std::string("{\"value\": ") + c.text + "}");
        EXPECT_EQ(Bits(sample.value), Bits(c.expected)) << c.text;
    }
}

TEST(JsonTextWriter, IndentedLayoutIsFourSpacesOneMemberPerLine) {
    Sample sample;
    sample.text = "hi";
    sample.count = -3;
    sample.value = 2.0f;
    sample.flag = true;
    sample.color = {1.0f, 0.5f, 0.0f, 1.0f};
    // Keys are the row and then the column. The off-diagonal 7.5 set next exposes a swap of the
    // two, which would put it under e30 instead of e03; the identity alone is symmetric and would
    // not.
    sample.matrix = engine::Matrix4x4::identity();
    sample.matrix(0, 3) = 7.5f;  // translation X is e03
    sample.numbers = {1, 2};
    sample.flags = {false};
    sample.colors = {engine::Color::white()};
    // Lists left unset, names and floats, must stay as [] on one line, while a list with elements
    // opens over several lines. The text ends at the closing brace without a final line break.
    const std::string expected = R"({
    "text": "hi",
    "count": -3,
    "value": 2.0,
    "flag": true,
    "color": {
        "r": 1.0,
        "g": 0.5,
        "b": 0.0,
        "a": 1.0
    },
    "matrix": {
        "e00": 1.0,
        "e01": 0.0,
        "e02": 0.0,
        "e03": 7.5,
        "e10": 0.0,
        "e11": 1.0,
        "e12": 0.0,
        "e13": 0.0,
        "e20": 0.0,
        "e21": 0.0,
        "e22": 1.0,
        "e23": 0.0,
        "e30": 0.0,
        "e31": 0.0,
        "e32": 0.0,
        "e33": 1.0
    },
    "numbers": [
        1,
        2
    ],
    "names": [],
    "floats": [],
    "flags": [
        false
    ],
    "colors": [
        {
            "r": 1.0,
            "g": 1.0,
            "b": 1.0,
            "a": 1.0
        }
    ]
})";
    // Text and record are checked in both directions, so a layout mistake shared by writer and
    // reader cannot pass as a successful round trip.
    EXPECT_EQ(WriteJsonRecord(sample, JsonLayout::Indented), expected);
    EXPECT_EQ(ReadJsonRecord<Sample>(expected), sample);
}

TEST(JsonTextWriter, CompactLayoutHasNoWhitespace) {
    Sample sample;
    sample.text = "a b";
    sample.numbers = {4};
    sample.colors = {engine::Color::black()};
    std::string text = WriteJsonRecord(sample, JsonLayout::Compact);
    EXPECT_TRUE(text.starts_with(
        R"({"text":"a b","count":0,"value":0.0,"flag":false,"color":{"r":0.0,"g":0.0,"b":0.0,"a":0.0},)"
        R"("matrix":{"e00":0.0,"e01":0.0,)"))
        << text;
    EXPECT_NE(text.find(R"("numbers":[4],"names":[],)"), std::string::npos);
    EXPECT_NE(text.find(R"("colors":[{"r":0.0,"g":0.0,"b":0.0,"a":1.0}]})"), std::string::npos);
    // The search is for line breaks and not for spaces, since the space inside "a b" is content
    // and has to survive.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(ReadJsonRecord<Sample>(text), sample);
}

TEST(JsonTextWriter, EscapesQuotesBackslashesAndControlCharactersOnly) {
    Sample sample;
    // The space after \x01 is needed by C++: a hex escape swallows the hex digits that follow it.
    // The bytes cover a two-byte letter, a four-byte character and 0x7F, which stays as it is
    // because JSON demands escapes just below 0x20.
    sample.text = "q\"b\\n\nt\tc\x01 \xC3\xA9 \xF0\x9F\x8F\xB0 \x7F";
    sample.names = {"", "\r\b\f"};
    std::string text = WriteJsonRecord(sample, JsonLayout::Compact);
    // The expected text is two joined literals because a raw string keeps backslashes as
    // characters. The first half needs that for the JSON escapes, while the second needs real
    // bytes from its hex escapes.
    EXPECT_NE(text.find(R"("text":"q\"b\\n\nt\tc\u0001 )"
                        "\xC3\xA9 \xF0\x9F\x8F\xB0 \x7F\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("names":["","\r\b\f"])"), std::string::npos) << text;
    EXPECT_EQ(ReadJsonRecord<Sample>(text), sample);
}

TEST(JsonTextWriter, RefusesNonFiniteNumbersAndBrokenTextNamingTheMember) {
    struct Case {
        const char* label;
        Sample sample;
        const char* member;
    };
    // The size has to match the number of cases filled in below; a spare slot would hold a valid
    // record and a null member name.
    std::vector<Case> cases(5);
    cases[0] = {"nan value", {}, "value"};
    cases[0].sample.value = std::numeric_limits<float>::quiet_NaN();
    cases[1] = {"infinite list element", {}, "floats"};
    cases[1].sample.floats = {1.0f, -std::numeric_limits<float>::infinity()};
    cases[2] = {"infinite colour", {}, "colors"};
    // A number nested in a colour or matrix is still reported under the record's member, here
    // "colors", so a caller can name the field without knowing the inner layout.
    cases[2].sample.colors = {{0, std::numeric_limits<float>::infinity(), 0, 1}};
    cases[3] = {"nan matrix element", {}, "matrix"};
    cases[3].sample.matrix(2, 1) = std::numeric_limits<float>::quiet_NaN();
    cases[4] = {"truncated UTF-8", {}, "text"};
    // E2 announces a three-byte sequence, and the text ends after two of its bytes.
    cases[4].sample.text = "ab\xE2\x82";
    for (const Case& c : cases) {
        try {
            WriteJsonRecord(c.sample, JsonLayout::Indented);
            // Records the failure and goes on, so one case that is written does not hide the
            // results of the others.
            ADD_FAILURE() << c.label << ": written";
        } catch (const LevelFileError& error) {
            EXPECT_EQ(error.member(), c.member) << c.label;
            EXPECT_NE(std::string(error.what()).find(c.member), std::string::npos)
                << c.label << ": " << error.what();
        }
    }
    // member() stops at "matrix", so the message has to say which element was refused: row 2,
    // column 1 gives e21.
    Sample nanMatrix = cases[3].sample;
    try {
        WriteJsonRecord(nanMatrix, JsonLayout::Indented);
    } catch (const LevelFileError& error) {
        EXPECT_NE(std::string(error.what()).find("\"e21\""), std::string::npos) << error.what();
    }
}

TEST(Utf16Length, CountsCodeUnitsOfTheDecodedText) {
    EXPECT_EQ(Utf16Length(""), 0u);
    EXPECT_EQ(Utf16Length("Tower"), 5u);
    EXPECT_EQ(Utf16Length("\xC3\xA9t\xC3\xA9"), 3u);  // été: two-byte letters count one
    EXPECT_EQ(Utf16Length("\xE5\xA1\x94"), 1u);       // 塔
    // The literal is split so that the b is not taken as another hex digit of \xB0. The count is
    // one for a, two for the pair and one for b, which makes 4.
    EXPECT_EQ(Utf16Length("a\xF0\x9F\x8F\xB0"
                          "b"),
              4u);                                 // an emoji is a surrogate pair
    EXPECT_EQ(Utf16Length("\xEF\xBB\xBF{}"), 2u);  // the byte-order mark is not counted
    EXPECT_EQ(Utf16Length("x\xEF\xBB\xBF"), 2u);   // only a leading one is dropped
    EXPECT_EQ(Utf16Length("a\xFF"
                          "b"),
              3u);  // a bad byte decodes to one replacement
}

struct ReadErrorCase {
    const char* label;
    std::string text;
    std::string member;  // "" when the error concerns the whole text
    int line;            // 0: not checked
    // A piece of what() that has to appear somewhere, not the whole message, so the wording around
    // it can change freely.
    std::string fragment;
};

TEST(JsonObjectReader, ReportsTheMemberAndLineOfABadValue) {
    const ReadErrorCase cases[] = {
        {"text given a number", "{\n    \"text\": 5\n}", "text", 2, "expected a string, found a number"},
        {"integer given a fraction", "{\n\n  \"count\": 2.5}", "count", 3, "integer"},
        {"integer beyond 32 bits", "{\"count\": 2147483648}", "count", 1, "32-bit"},
        {"float beyond the float range", "{\"value\":\n 3.4028236e38}", "value", 2, "32-bit float"},
        {"float beyond the double range", "{\"value\": 1e400}", "value", 1, "32-bit float"},
        {"boolean given a string", "{\"flag\": \"true\"}", "flag", 1, "expected true or false"},
        {"colour given an array", "{\"color\": [1, 2]}", "color", 1, "colour object"},
        {"colour element given text", "{\"color\": {\"r\": 1,\n \"g\": \"x\"}}", "color", 2, "\"g\""},
        {"matrix element given null", "{\"matrix\": {\"e32\": null}}", "matrix", 1, "\"e32\""},
        {"list given an object", "{\"numbers\": {}}", "numbers", 1, "expected an array"},
        {"list element of another type", "{\"numbers\": [\n1,\n\"2\"]}", "numbers", 3, "element 1"},
        {"list of colours with a number", "{\"colors\": [7]}", "colors", 1, "element 0"},
        {"not an object", "[1, 2]", "", 1, "one JSON object"},
        {"empty text", "  \n", "", 0, "empty"},
        {"text after the object", "{\"count\": 1}\n{}", "", 2, "after the JSON object"},
        {"unclosed string", "{\"text\": \"abc}", "", 0, "not valid JSON"},
        {"invalid UTF-8", "{\"text\": \"a\xFF\"}", "", 0, "UTF-8"},
        {"missing value", "{\"count\": }", "count", 0, ""},
        {"unbalanced", "{\"numbers\": [1, 2}", "numbers", 0, ""},
        {"cut short in a list", "{\"numbers\": [1,\n2,\n", "", 3, "ends before"},
        {"cut short after a member", "{\"count\": 1,\n\n", "", 3, "ends before"},
    };
    for (const ReadErrorCase& c : cases) {
        try {
            ReadJsonRecord<Sample>(c.text);
            ADD_FAILURE() << c.label << ": read without error";
        } catch (const LevelFileError& error) {
            std::string what = error.what();
            EXPECT_EQ(error.member(), c.member) << c.label << ": " << what;
            // Zero stands for a case that leaves the line open, since reported lines start at 1.
            if (c.line) {
                EXPECT_EQ(error.line(), c.line) << c.label << ": " << what;
                EXPECT_NE(what.find("line " + std::to_string(c.line)), std::string::npos) << what;
            }
            EXPECT_NE(what.find(c.fragment), std::string::npos) << c.label << ": " << what;
        }
    }
}

TEST(JsonObjectReader, KeepsMissingMembersIgnoresUnknownOnesAndDropsAByteOrderMark) {
    // "counts" and "texts" extend real member names, so a match by prefix would store 9 in count
    // or "no" in text. The unknown member holds nested arrays and objects, which the reader must
    // step over whole to find the members after it.
    Sample sample = ReadJsonRecord<Sample>(
        "\xEF\xBB\xBF{\"unknown\": {\"deep\": [1, {\"x\": null}]}, \"counts\": 9, \"count\": 4, \"texts\": "
        "\"no\"}");
    Sample expected;
    expected.count = 4;
    EXPECT_EQ(sample, expected);

    Sample colour =
        ReadJsonRecord<Sample>(R"({"color": {"g": 0.5, "alpha": 3}, "matrix": {"e11": 2, "e4": 1}})");
    EXPECT_EQ(colour.color, engine::Color(0, 0.5f, 0, 0));  // members of a colour default to 0
    // A matrix that is read starts from zeros and not from the identity, so giving e11 alone
    // leaves the rest of the diagonal at 0. "e4" is not an element name and changes nothing.
    engine::Matrix4x4 matrix;
    matrix(1, 1) = 2;
    EXPECT_EQ(colour.matrix, matrix);
}

TEST(JsonObjectReader, MatchesEscapedKeysByTheirText) {
    Sample sample = ReadJsonRecord<Sample>(R"({"c\u006funt": 6, "t\"ext": 1})");
    EXPECT_EQ(sample.count, 6);
}

// The record, or the error, that reading `text` gives; floats by their text, so -0.0 is not 0.0.
std::string Outcome(const std::string& text) {
    // Folding a record or an error into one string lets a single comparison cover the members, the
    // error's member, its line and its message.
    try {
        return "read " + WriteJsonRecord(ReadJsonRecord<Sample>(text), JsonLayout::Compact);
    } catch (const LevelFileError& error) {
        return "error [" + error.member() + "] line " + std::to_string(error.line()) + ": " + error.what();
    }
}

// `text` with one more member, which the record ignores but which holds a number beyond the
// double range: a parser that checks every number refuses that text, so it is read differently.
std::string WithUnreadableMember(const std::string& text) {
    std::string changed = text;
    // The last brace is the one that closes the record, so the member goes in at the end without a
    // line break, and the lines of the earlier values do not move. The text needs a closing brace
    // and at least one member, because the insertion begins with a comma.
    changed.insert(changed.rfind('}'), ", \"unknown\": 1e400");
    return changed;
}

// Some values cannot be told from their parsed number alone: -0 (a float -0.0, but an integer 0),
// decimals on or next to the midpoint between two floats, and where in the text a refused value
// stands. They read the same in lists, colours and matrices as in plain members, and the same in
// text with an ignored member beyond the double range.
TEST(JsonObjectReader, ValuesThatNeedTheirTextReadTheSameEverywhere) {
    const float next = std::nextafter(1.0f, 2.0f);
    struct Case {
        const char* label;
        std::string text;
        Sample expected;
    };
    std::vector<Case> cases(4);
    cases[0] = {"floats",
                R"({"floats": [0, -0, 1.000000059604644775390625, 1.00000005960464477539062500001,
        16777217, -0.0, 2]})",
                {}};
    // 16777217 is 2^24 + 1, halfway between the floats 16777216 and 16777218, and the tie goes to
    // the even one, 16777216. The list mixes such values with plain ones to show that positions
    // are kept.
    cases[0].expected.floats = {0.0f, -0.0f, 1.0f, next, 16777216.0f, -0.0f, 2.0f};
    cases[1] = {"colours",
                R"({"colors": [{"r": -0, "g": 1.00000005960464477539062500001},
        {"a": -0, "b": 0.5}], "value": -0, "count": -0})",
                {}};
    cases[1].expected.colors = {{-0.0f, next, 0.0f, 0.0f}, {0.0f, 0.0f, 0.5f, -0.0f}};
    // The same text -0 gives two results in this case: the float member becomes -0.0f, while the
    // integer member count stays 0.
    cases[1].expected.value = -0.0f;
    cases[2] = {
        "matrix", R"({"matrix": {"e00": -0, "e11": 16777217, "e23": 1.000000059604644775390625}})", {}};
    cases[2].expected.matrix(0, 0) = -0.0f;
    cases[2].expected.matrix(1, 1) = 16777216.0f;
    cases[2].expected.matrix(2, 3) = 1.0f;
    // Many digits after leading zeros (a parser's shortcut once read this as 2.2e-11).
    cases[3] = {"long decimal", R"({"value": 0.00000005960464477539062500001})", {}};
    // The decimal is a hair above 2^-24, far less than half a float step away, so the nearest
    // float is exactly 2^-24.
    cases[3].expected.value = 0x1p-24f;
    for (const Case& c : cases) {
        std::string expected = "read " + WriteJsonRecord(c.expected, JsonLayout::Compact);
        EXPECT_EQ(Outcome(c.text), expected) << c.label;
        EXPECT_EQ(Outcome(WithUnreadableMember(c.text)), expected) << c.label;
    }

    const ReadErrorCase errors[] = {
        {"after text-decided floats", "{\"floats\": [1.000000059604644775390625,\n-0,\n\"x\"]}", "floats", 3,
         "element 2"},
        {"in a colour after others",
         "{\"colors\": [{\"r\": -0},\n{\"g\": 1.000000059604644775390625, \"b\": true}]}", "colors", 2,
         "element 1 \"b\""},
        {"after a -0 member", "{\"value\": -0,\n\"count\": 1.5}", "count", 2, "fraction"},
        {"beyond the float range in a matrix", "{\"matrix\": {\"e00\": -0,\n\n\"e31\": 1e39}}", "matrix", 3,
         "\"e31\""},
    };
    for (const ReadErrorCase& c : errors) {
        std::string outcome = Outcome(c.text);
        EXPECT_TRUE(outcome.starts_with("error [" + c.member + "] line " + std::to_string(c.line) + ": "))
            << c.label << ": " << outcome;
        EXPECT_NE(outcome.find(c.fragment), std::string::npos) << c.label << ": " << outcome;
        // The added number lies beyond the double range but is ignored, so the report must still
        // be about the original value.
        EXPECT_EQ(Outcome(WithUnreadableMember(c.text)), outcome) << c.label;
    }
}

TEST(JsonValueReader, LineIsWhereTheMembersValueStandsBeforeAndAfterItIsRead) {
    const std::string text = "{\"count\": 1,\n\"floats\": [-0,\n 2],\n\n\"text\":\n \"x\"}";
    for (const std::string& variant : {text, WithUnreadableMember(text)}) {
        Sample sample;
        std::string lines;
        auto visit = [&](std::string_view key, JsonValueReader& value) {
            lines += std::string(key) + " " + std::to_string(value.Line());
            if (key == "floats") value.Read(sample.floats);
            if (key == "text") value.Read(sample.text);
            lines += " " + std::to_string(value.Line()) + "; ";
        };
        JsonObjectReader::Read(variant, visit);
        std::string expected = "count 1 1; floats 2 2; text 6 6; ";
        if (variant != text) expected += "unknown 6 6; ";
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(sample.floats, (std::vector<float>{-0.0f, 2.0f}));
        // The vector comparison above accepts 0.0f in place of -0.0f, so the sign needs its own
        // check.
        EXPECT_TRUE(std::signbit(sample.floats[0]));
        EXPECT_EQ(sample.text, "x");
    }
}

// Parser memory sized for a huge text is kept for the next read and given back by an ordinary one.
TEST(JsonObjectReader, ReadsHugeAndSmallTextsInAnyOrder) {
    const size_t kHugeText = size_t{17} << 20;
    const std::string huge = "{\"text\": \"" + std::string(kHugeText, 'a') + "\", \"count\": 3}";
    // The order matters: two huge reads in a row, then a small one, then a huge one again, so that
    // each change of size between reads is met once in both directions.
    for (const char* order : {"huge", "huge again", "small", "huge after small"}) {
        bool small = std::string_view(order) == "small";
        // The small text has no "text" member, so characters left over from the huge read before
        // it would show up as a size other than 0.
        Sample sample = ReadJsonRecord<Sample>(small ? std::string("{\"count\": 5}") : huge);
        EXPECT_EQ(sample.count, small ? 5 : 3) << order;
        EXPECT_EQ(sample.text.size(), small ? 0 : kHugeText) << order;
    }
}

}  // namespace
}  // namespace vantorra
