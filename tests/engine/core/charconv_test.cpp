// The C library's number text (charconv_fallback), which the web build uses where its C++
// library lacks floating-point std::to_chars / std::from_chars, held to the standard library's
// results on the desktop.
#include "engine/charconv.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

// Without a format or precision, to_chars writes the shortest text that reads back to the same
// value. It adds no terminating null, so the string is cut at the returned pointer.
std::string StandardText(float value) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string FallbackText(float value) {
    char text[64];
    const auto result = engine::charconv_fallback::ToChars(text, text + sizeof text, value);
    EXPECT_EQ(result.ec, std::errc());
    return std::string(text, result.ptr);
}

// Starts from NaN, which equals nothing, so a reader that left the value untouched would fail the
// caller's comparison. The end pointer must reach the end of the text, proving that all of it was
// read. EXPECT is used because ASSERT needs a function returning void.
float FallbackRead(const std::string& text) {
    float value = std::numeric_limits<float>::quiet_NaN();
    const auto result = engine::charconv_fallback::FromChars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(result.ec, std::errc()) << text;
    EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
    return value;
}

// A power of two's decimal neighbourhood is lopsided; there the search may keep one digit more.
bool OnPowerOfTwo(float value) {
    int exponent = 0;
    // frexp scales the mantissa into [0.5, 1), so exactly 0.5 marks a power of two: 8 is 0.5 *
    // 2^4, while 6 is 0.75 * 2^3. Zero gives 0 and does not count.
    return std::frexp(std::fabs(value), &exponent) == 0.5f;
}

TEST(Charconv, TheFallbackWritesWhatToCharsWritesAndReadsItBack) {
    // Chosen around the switch between plain and exponent notation (100000 is shorter as 1e+05,
    // 1234.5 stays plain) and at the ends of the range, subnormals included. 16777216, FLT_MIN and
    // denorm_min are powers of two, and here even they must match the standard text.
    const float values[] = {0.1f,
                            1.0f / 3.0f,
                            2.5f,
                            -2.5f,
                            100000.0f,
                            123456.79f,
                            1e20f,
                            1.5e-7f,
                            3.0e-5f,
                            0.0001f,
                            1234.5f,
                            -0.75f,
                            16777216.f,
                            1e-10f,
                            FLT_MAX,
                            FLT_MIN,
                            -FLT_MAX,
                            7.006492e-45f,
                            std::numeric_limits<float>::denorm_min(),
                            99999.99f,
                            1e7f,
                            1e16f,
                            4.2e-38f};
    for (const float value : values) {
        const std::string text = FallbackText(value);
        EXPECT_EQ(text, StandardText(value)) << "value " << StandardText(value);
        EXPECT_EQ(FallbackRead(text), value) << text;
    }
    // Checked as text because -0 == 0 would hide a lost sign.
    EXPECT_EQ(FallbackText(-0.0f), "-0");
    EXPECT_EQ(FallbackText(std::numeric_limits<float>::infinity()), "inf");
}

TEST(Charconv, EveryFloatReadsBackExactlyAndMatchesOffPowersOfTwo) {
    // A fixed seed repeats the same values on each run. Any 32 bits form a float, so the samples
    // spread over all exponents instead of clustering near one size.
    std::mt19937 random(20240611);
    int compared = 0;
    for (int i = 0; i < 200000; ++i) {
        const auto value = engine::BitCast<float>(static_cast<uint32_t>(random()));
        if (!std::isfinite(value)) continue;
        const std::string text = FallbackText(value);
        // Compares bits rather than values, which also tells -0 from 0. Powers of two are held to
        // this too; only the comparison of text leaves them out.
        ASSERT_EQ(engine::BitCast<uint32_t>(FallbackRead(text)), engine::BitCast<uint32_t>(value)) << text;
        if (!OnPowerOfTwo(value)) {
            ASSERT_EQ(text, StandardText(value));
            ++compared;
        }
    }
    // Guards against a loop that skips nearly everything and still passes. About one pattern in
    // 256 is infinite or NaN, so some 199,000 comparisons are expected.
    EXPECT_GT(compared, 150000);
}

TEST(Charconv, DoublesAndTheFormsWithAPrecisionMatchTheStandardLibrary) {
    std::mt19937_64 random(20240612);
    int compared = 0;
    for (int i = 0; i < 50000; ++i) {
        const auto value = engine::BitCast<double>(static_cast<uint64_t>(random()));
        if (!std::isfinite(value)) continue;
        char got[128], want[128];
        int exponent = 0;
        // The exclusion covers the shortest form alone. With a precision or in hexadecimal the
        // digits are determined, so powers of two are compared there as well.
        if (std::frexp(std::fabs(value), &exponent) != 0.5) {
            const auto g = engine::charconv_fallback::ToChars(got, got + sizeof got, value);
            const auto w = std::to_chars(want, want + sizeof want, value);
            ASSERT_EQ(std::string(got, g.ptr), std::string(want, w.ptr));
            ++compared;
        }
        // Gives 1 to 17 significant digits; 17 are enough to tell any two doubles apart.
        const int digits = 1 + static_cast<int>(random() % 17);
        const auto g = engine::charconv_fallback::ToChars(got, got + sizeof got, value,
                                                          std::chars_format::general, digits);
        const auto w = std::to_chars(want, want + sizeof want, value, std::chars_format::general, digits);
        ASSERT_EQ(std::string(got, g.ptr), std::string(want, w.ptr)) << digits;
        const auto gh =
            engine::charconv_fallback::ToChars(got, got + sizeof got, value, std::chars_format::hex);
        const auto wh = std::to_chars(want, want + sizeof want, value, std::chars_format::hex);
        ASSERT_EQ(std::string(got, gh.ptr), std::string(want, wh.ptr));
    }
    EXPECT_GT(compared, 40000);
    // A float's exact value in hexadecimal, as the run results write it.
    for (const float value : {0.1f, -2.5f, 1e20f, 0.0f, -0.0f, FLT_MAX, FLT_MIN}) {
        char got[64], want[64];
        const auto g =
            engine::charconv_fallback::ToChars(got, got + sizeof got, value, std::chars_format::hex);
        const auto w = std::to_chars(want, want + sizeof want, value, std::chars_format::hex);
        EXPECT_EQ(std::string(got, g.ptr), std::string(want, w.ptr));
    }
}

TEST(Charconv, TheFallbackRefusesWhatFromCharsRefuses) {
    struct Case {
        const char* text;
        std::errc error;
    };
    // from_chars takes neither a leading plus nor leading space, though the C library's strtod
    // accepts both, so the fallback has to reject them itself.
    const Case cases[] = {
        {"", std::errc::invalid_argument},         {"+1", std::errc::invalid_argument},
        {" 1", std::errc::invalid_argument},       {"abc", std::errc::invalid_argument},
        {"1e999", std::errc::result_out_of_range}, {"-1e999", std::errc::result_out_of_range},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        double fallback = 7.0, standard = 7.0;
        const auto got =
            engine::charconv_fallback::FromChars(text.data(), text.data() + text.size(), fallback);
        const auto want = std::from_chars(text.data(), text.data() + text.size(), standard);
        EXPECT_EQ(got.ec, c.error) << text;
        // Holds the standard library to the same table, so a wrong expectation would show up here.
        EXPECT_EQ(want.ec, c.error) << text;
        EXPECT_EQ(fallback, 7.0) << text;  // a refused text leaves the value alone
    }
    // A number followed by more text ends where the number does, as from_chars does ("0x10" is
    // the number 0 followed by "x10": no hexadecimal).
    for (const std::string text : {"2.5,3", "0x10", "-0x1p3", "1e5x"}) {
        float fallback = 7.0f, standard = 7.0f;
        const auto got =
            engine::charconv_fallback::FromChars(text.data(), text.data() + text.size(), fallback);
        const auto want = std::from_chars(text.data(), text.data() + text.size(), standard);
        EXPECT_EQ(got.ec, want.ec) << text;
        // The pointers can be compared directly because both calls read the same buffer.
        EXPECT_EQ(got.ptr, want.ptr) << text;
        EXPECT_EQ(fallback, standard) << text;
    }
}

}  // namespace
