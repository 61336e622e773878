// vantorra-make-demo-level: writes the built-in demo level file.
//   vantorra-make-demo-level [FOLDER]
//   vantorra-make-demo-level --help | --version
// Writes FOLDER/<title>.json (default: the source tree's assets/levels/). The content tests check
// that the committed file is exactly what this program writes.
#include <cstdio>
#include <exception>
#include <string>

#include "demo_level.h"
#include "levels/level_file.h"
#include "levels/level_store.h"

// Settles the help, version and bad-usage cases first, so a folder is touched only once the
// arguments hold. It then builds the level in memory, makes sure the folder exists, writes the
// JSON under the level's own name and prints the path. The exit status is 0 on success, 1 when
// building or writing throws and 2 for wrong arguments.
int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc == 2 && (first == "--help" || first == "-h")) {
        std::puts(
            "usage: vantorra-make-demo-level [FOLDER]\n"
            "       vantorra-make-demo-level --help | --version\n"
            "Writes the built-in demo level file into FOLDER (default: the source tree's assets/levels/).");
        return 0;
    }
    if (argc == 2 && first == "--version") {
        std::puts("vantorra-make-demo-level " VANTORRA_VERSION);
        return 0;
    }
    // The lone help and version flags have returned by now, so a leading dash here is an unknown
    // option or a flag with extra arguments. A folder whose name begins with a dash has to be
    // given as ./-name.
    if (argc > 2 || first.starts_with("-")) {
        std::fprintf(
            stderr,
            "usage: vantorra-make-demo-level [FOLDER]\n       vantorra-make-demo-level --help | --version\n");
        return 2;
    }
    std::string folder = argc == 2 ? argv[1] : std::string(VANTORRA_SOURCE_DIR) + "/assets/levels";
    // The built-in default has no trailing slash, so this adds one.
    if (folder.empty() || folder.back() != '/') folder += '/';
    try {
        const vantorra::LevelData level = vantorra::content::demo::BuildDemoLevel();
        vantorra::LevelStore::EnsureFolder(folder);
        const std::string path = vantorra::LevelStore::LevelFilePath(folder, level.name);
        vantorra::LevelStore::WriteLevelText(path, vantorra::WriteLevelJson(level));
        std::printf("%s\n", path.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantorra-make-demo-level: %s\n", e.what());
        return 1;
    }
    return 0;
}
