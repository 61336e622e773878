// vantorra-make-levels: writes the built-in levels' files and their input scripts.
//   vantorra-make-levels [FOLDER]
//   vantorra-make-levels --help | --version
// Writes FOLDER/<title>.json and FOLDER/<title>.input for every built-in level (default: the
// source tree's assets/levels/). The content tests check that the committed files are exactly
// what this program writes.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "builtin_levels.h"
#include "levels/level_file.h"
#include "levels/level_store.h"

namespace {

constexpr const char* kUsage =
    "usage: vantorra-make-levels [FOLDER]\n"
    "       vantorra-make-levels --help | --version\n";

// Writes the text to a temporary file beside the target and renames it into place, so that a
// failed write does not leave a half-written script under the final name. Failures are thrown and
// reach the handler in main.
void WriteText(const std::string& path, const std::string& text) {
    const std::string temp = path + ".tmp";
    {
        // Binary mode keeps line ends as they are in the text on every platform, which an exact
        // comparison of the files needs. The inner block closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) throw std::runtime_error("cannot write " + temp);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace

// Builds the levels one after another and writes each one's JSON and script before starting the
// next. The first exception ends the run with status 1, and pairs written before it stay on disk.
// Wrong arguments give status 2.
int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc == 2 && (first == "--help" || first == "-h")) {
        std::fputs(kUsage, stdout);
        std::puts(
            "Writes every built-in level file and its input script into FOLDER (default: the source\n"
            "tree's assets/levels/).");
        return 0;
    }
    if (argc == 2 && first == "--version") {
        std::puts("vantorra-make-levels " VANTORRA_VERSION);
        return 0;
    }
    if (argc > 2 || first.starts_with("-")) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string folder = argc == 2 ? argv[1] : std::string(VANTORRA_SOURCE_DIR) + "/assets/levels";
    // The script's path below is made by plain joining, so without this slash the folder's name
    // would run into the level's.
    if (folder.empty() || folder.back() != '/') folder += '/';
    try {
        vantorra::LevelStore::EnsureFolder(folder);
        for (const auto& recipe : vantorra::content::levels::LevelRecipes()) {
            const vantorra::content::levels::BuiltLevel built = recipe.build();
            const std::string path = vantorra::LevelStore::LevelFilePath(folder, built.level.name);
            vantorra::LevelStore::WriteLevelText(path, vantorra::WriteLevelJson(built.level));
            const std::string script = folder + built.level.name + ".input";
            WriteText(script, vantorra::content::levels::ScriptFileText(built));
            // Printed only after both writes have returned, so a listed pair has been written.
            std::printf("%s\n%s\n", path.c_str(), script.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantorra-make-levels: %s\n", e.what());
        return 1;
    }
    return 0;
}
