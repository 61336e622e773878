#pragma once
// Helpers the fuzz targets share: a byte reader over the fuzzer's input and a check that stops
// the run (libFuzzer reports it as a crash with the input that caused it).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vantorra::fuzz {

// Fails the run when an invariant does not hold.
inline void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace vantorra::fuzz
