// vantorra-synth OUTDIR: writes the game's generated music, sounds and audio_manifest.json.

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "synth/generate.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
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
