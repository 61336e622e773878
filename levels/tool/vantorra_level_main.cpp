// vantorra-level: checks level files and writes them in the game's own layout.
//
//   vantorra-level check FILE...   one line per file: name, cells, objects, text length, progress key;
//                                  exits 1 at the first bad file with the file, member and line
//   vantorra-level format FILE     writes the file's record to standard output exactly as the game
//                                  would save it
//   vantorra-level --help | --version

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "levels/level_file.h"
#include "levels/level_store.h"

namespace {

using vantorra::LevelData;
using vantorra::LevelFileError;
using vantorra::LevelStore;

constexpr const char* kUsage =
    "usage: vantorra-level check FILE...\n"
    "       vantorra-level format FILE\n"
    "       vantorra-level --help | --version\n";

constexpr const char* kHelp =
    "\n"
    "Checks level files and writes them in the game's own layout.\n"
    "  check FILE...   one line per file: name, cells, objects, text length, progress key;\n"
    "                  exits 1 at the first bad file with the file, member and line\n"
    "  format FILE     writes the file's record to standard output exactly as the game saves it\n"
    "  --help          shows this help\n"
    "  --version       shows the version\n";

int Fail(const std::string& path, const std::string& message) {
    std::fprintf(stderr, "vantorra-level: %s: %s\n", path.c_str(), message.c_str());
    return 1;
}

// Everything `check` requires of one file; throws LevelFileError at the first problem.
std::string CheckFile(const std::string& path) {
    std::string text = LevelStore::ReadLevelText(path);
    LevelData level = vantorra::ReadLevelJson(text);
    if (std::string mismatch = vantorra::DescribeListLengthMismatch(level); !mismatch.empty())
        throw LevelFileError("lists of unequal length: " + mismatch);
    std::string key = LevelStore::ProgressKey(level.name, text);  // refuses a name that cannot be a file
    std::string expectedFile = level.name + ".json";
    if (std::filesystem::path(path).filename().string() != expectedFile) {
        std::fprintf(stderr,
                     "vantorra-level: %s: warning: the level is named \"%s\", so the game opens it as %s\n",
                     path.c_str(), level.name.c_str(), expectedFile.c_str());
    }
    return "name: " + level.name + ", cells: " + std::to_string(vantorra::CountLevelCells(level)) +
           ", objects: " + std::to_string(level.obj.size()) +
           ", length: " + std::to_string(LevelStore::TextLength(text)) + ", progress key: " + key;
}

int Check(int count, char** paths) {
    for (int i = 0; i < count; ++i) {
        std::string path = paths[i];
        std::string line;
        try {
            line = CheckFile(path);
        } catch (const LevelFileError& error) {
            return Fail(path, error.what());
        }
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

int Format(const std::string& path) {
    std::string text;
    try {
        text = vantorra::WriteLevelJson(vantorra::ReadLevelJson(LevelStore::ReadLevelText(path)));
    } catch (const LevelFileError& error) {
        return Fail(path, error.what());
    }
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return Fail(path, "cannot write to standard output");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string_view command = argc > 1 ? argv[1] : "";
    if ((command == "--help" || command == "-h") && argc == 2) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (command == "--version" && argc == 2) {
        std::puts("vantorra-level " VANTORRA_VERSION);
        return 0;
    }
    try {
        if (command == "check" && argc > 2) return Check(argc - 2, argv + 2);
        if (command == "format" && argc == 3) return Format(argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vantorra-level: %s\n", error.what());
        return 1;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
