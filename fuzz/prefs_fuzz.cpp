// The preferences file on any contents. The first byte chooses how the rest is used: as the whole
// file, or as its body with a correct last line (entry count and checksum) added, so the lines
// themselves are read and not only the checksum. Reading never fails the game: a bad file is set
// aside; a file that was read takes a new key, is saved and reads back with it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/prefs.h"
#include "fuzz_support.h"

namespace {

std::uint32_t Crc32(std::string_view data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : data) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

std::string WithLastLine(std::string body) {
    if (body.empty() || body.back() != '\n') body.push_back('\n');
    std::size_t lines = 0;
    for (char c : body) lines += c == '\n';
    char trailer[64];
    std::snprintf(trailer, sizeof trailer, "end %zu %08x\n", lines - 1, Crc32(body));
    return body + trailer;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/vantorra-prefs-fuzz-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    setenv("VANTORRA_DATA_DIR", folder, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorra;
    if (size == 0) return 0;
    std::string contents(fuzz::Text(data + 1, size - 1));
    if (data[0] & 1) contents = WithLastLine(std::move(contents));
    const std::string path = engine::PlayerPrefs::FilePath();
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove(entry.path());
    {
        std::ofstream out(path, std::ios::binary);
        out << contents;
    }
    engine::PlayerPrefs::ResetForTests();
    engine::PlayerPrefs::HasKey("");
    if (!std::filesystem::exists(path + ".corrupt")) {
        engine::PlayerPrefs::SetInt("fuzz key", 12345);
        fuzz::Check(engine::PlayerPrefs::Save(), "a read preferences file saves");
        engine::PlayerPrefs::ResetForTests();
        fuzz::Check(engine::PlayerPrefs::GetInt("fuzz key") == 12345, "a saved preferences file reads back");
        fuzz::Check(!std::filesystem::exists(path + ".corrupt"), "a saved preferences file is not corrupt");
    }
    engine::PlayerPrefs::ResetForTests();
    return 0;
}
