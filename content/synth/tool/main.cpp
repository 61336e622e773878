// vantorra-synth OUTDIR: writes the game's generated music, sounds and audio_manifest.json.
// vantorra-synth --help | --version

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "synth/generate.h"

// Checks the command line, generates all the audio into the given directory and reports the clip
// count and time taken, returning 0 on success, 1 when generation throws and 2 on wrong usage.
int main(int argc, char** argv) {
    // Empty when there is no argument, so the tests below need no null check.
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc == 2 && (first == "--help" || first == "-h")) {
        std::puts(
            "usage: vantorra-synth OUTDIR\n"
            "       vantorra-synth --help | --version\n"
            "Writes the game's generated music and sounds and audio_manifest.json into OUTDIR.");
        return 0;
    }
    if (argc == 2 && first == "--version") {
        std::puts("vantorra-synth " VANTORRA_VERSION);
        return 0;
    }
    // A leading dash is refused so that a mistyped option does not become the name of an output
    // directory.
    if (argc != 2 || first.starts_with("-")) {
        std::fprintf(stderr, "usage: vantorra-synth OUTDIR\n       vantorra-synth --help | --version\n");
        return 2;
    }
    try {
        const auto started = std::chrono::steady_clock::now();
        const auto clips = vantorra::synth::GenerateAudio(argv[1], {});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        std::printf("vantorra-synth: %zu clips in %s (%.1f s)\n", clips.size(), argv[1], took.count());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vantorra-synth: %s\n", error.what());
        return 1;
    }
}
