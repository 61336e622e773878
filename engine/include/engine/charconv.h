#pragma once
// Text of floating-point numbers and bit copies of values, through the standard library's own
// std::to_chars / std::from_chars of floating point and std::bit_cast where the library has
// them (its feature-test macros say so). The C++ library of the web build's compiler (the libc++
// of Emscripten 3.1.6) has none of the three; there the same contracts are met through the C
// library:
//   - ToChars writes the shortest text that reads back as exactly `value` (the search
//     tries 1 to 9 significant digits, each correctly rounded by snprintf), in plain or
//     exponent form, whichever is shorter (plain on a tie), as std::to_chars does. Values on the
//     edge of a power of two may get one digit more than std::to_chars would write; they still
//     read back exactly.
//   - FromChars reads with strtof / strtod (correctly rounded), refusing what std::from_chars
//     refuses (leading spaces, '+') and reading no hexadecimal, and reports a value out of range.
// The C library's versions are charconv_fallback's on every platform, so the desktop's tests hold
// them to the standard library's results. Header-only, so the level file format uses it with no
// more of the engine than its math types.

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace engine {

template <class To, class From>
To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
#endif
}

namespace charconv_fallback {
namespace detail {

// The digits and the decimal exponent of `text` in snprintf's "%.*e" form ("-1.2345e+07").
inline void SplitExponentForm(const char* text, std::string& digits, int& exponent) {
    digits.clear();
    const char* c = text;
    if (*c == '-') ++c;
    for (; *c && *c != 'e'; ++c)
        if (*c != '.') digits += *c;
    exponent = *c == 'e' ? std::atoi(c + 1) : 0;
}

}  // namespace detail

template <class T>
std::to_chars_result ToChars(char* first, char* last, T value) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
    constexpr int kMostDigits = std::is_same_v<T, float> ? 9 : 17;
    std::string text;
    if (std::isnan(value)) {
        text = std::signbit(value) ? "-nan" : "nan";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-inf" : "inf";
    } else if (value == 0) {
        text = std::signbit(value) ? "-0" : "0";
    } else {
        char buffer[64];
        for (int digits = 1; digits <= kMostDigits; ++digits) {
            std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, static_cast<double>(value));
            const T back = std::is_same_v<T, float> ? static_cast<T>(std::strtof(buffer, nullptr))
                                                    : static_cast<T>(std::strtod(buffer, nullptr));
            if (back == value) break;
        }
        std::string digits;
        int exponent = 0;
        detail::SplitExponentForm(buffer, digits, exponent);
        const std::string sign = value < 0 ? "-" : "";
        // Exponent form: d[.ddd]e±XX (at least two exponent digits).
        std::string scientific = sign + digits.substr(0, 1);
        if (digits.size() > 1) scientific += "." + digits.substr(1);
        char exponentText[16];
        std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+',
                      std::abs(exponent));
        scientific += exponentText;
        // Plain form with the same digits.
        std::string plain = sign;
        const int point = exponent + 1;  // digits before the decimal point
        if (point <= 0) {
            plain += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
        } else if (point >= static_cast<int>(digits.size())) {
            // A whole number is spelled with its exact digits, as printf's "%.0f" does.
            char whole[64];
            std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(value)));
            plain += whole;
        } else {
            plain += digits.substr(0, static_cast<std::size_t>(point)) + "." +
                     digits.substr(static_cast<std::size_t>(point));
        }
        text = plain.size() <= scientific.size() ? plain : scientific;
    }
    if (static_cast<std::size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    if constexpr (std::is_integral_v<T>) {
        return std::from_chars(first, last, value);
    } else {
        static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
        if (first == last || *first == '+' || *first == ' ' || *first == '\t' || *first == '\n' ||
            *first == '\r' || *first == '\f' || *first == '\v')
            return {first, std::errc::invalid_argument};
        std::string text(first, last);
        // from_chars reads no hexadecimal: "0x10" is the number 0 followed by other text.
        const std::size_t sign = text[0] == '-' ? 1 : 0;
        if (text.size() > sign + 1 && text[sign] == '0' && (text[sign + 1] == 'x' || text[sign + 1] == 'X'))
            text.resize(sign + 1);
        char* end = nullptr;
        errno = 0;
        const T parsed = std::is_same_v<T, float> ? static_cast<T>(std::strtof(text.c_str(), &end))
                                                  : static_cast<T>(std::strtod(text.c_str(), &end));
        if (end == text.c_str()) return {first, std::errc::invalid_argument};
        const char* stop = first + (end - text.c_str());
        // The C library reports subnormal results as ERANGE too; only a result beyond the type's
        // range (infinite) or below its smallest value (zero) is out of range.
        if (errno == ERANGE && (std::isinf(parsed) || parsed == 0))
            return {stop, std::errc::result_out_of_range};
        value = parsed;
        return {stop, std::errc()};
    }
}

inline std::to_chars_result PutText(char* first, char* last, const char* text) {
    const std::size_t size = std::strlen(text);
    if (static_cast<std::size_t>(last - first) < size) return {last, std::errc::value_too_large};
    std::memcpy(first, text, size);
    return {first + size, std::errc()};
}

// std::to_chars(first, last, value, format, precision) of the general, scientific and fixed
// formats: printf's %.*g, %.*e and %.*f.
inline std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format,
                                    int precision) {
    if (format == std::chars_format::hex) return {first, std::errc::invalid_argument};
    const char* form = format == std::chars_format::scientific ? "%.*e"
                       : format == std::chars_format::fixed    ? "%.*f"
                                                               : "%.*g";
    char text[512];
    std::snprintf(text, sizeof text, form, precision, value);
    return PutText(first, last, text);
}

// std::to_chars(first, last, value, std::chars_format::hex): printf's %a, exact and shortest (a
// subnormal float is written normalised, as the double it is exactly).
template <class T>
std::to_chars_result ToChars(char* first, char* last, T value, std::chars_format format) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
    if (format != std::chars_format::hex) return {first, std::errc::invalid_argument};
    char text[64];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
    std::string out = text;
    const std::size_t x = out.find_first_of("xX");
    if (x != std::string::npos) out.erase(x - 1, 2);  // "-0x1p+0" -> "-1p+0"
    return PutText(first, last, out.c_str());
}

}  // namespace charconv_fallback

// The standard library's functions where it has them, else the C library's of charconv_fallback.
template <class T>
std::to_chars_result ToChars(char* first, char* last, T value) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value);
#else
    return charconv_fallback::ToChars(first, last, value);
#endif
}

template <class T>
std::to_chars_result ToChars(char* first, char* last, T value, std::chars_format format) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value, format);
#else
    return charconv_fallback::ToChars(first, last, value, format);
#endif
}

inline std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format,
                                    int precision) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value, format, precision);
#else
    return charconv_fallback::ToChars(first, last, value, format, precision);
#endif
}

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    return charconv_fallback::FromChars(first, last, value);
#endif
}

}  // namespace engine
