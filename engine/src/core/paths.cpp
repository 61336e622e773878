/*
 * Works out the folders for saved data, cached files and assets, each returned with a trailing
 * slash. The data and cache folders are created on first use and remembered in statics, while the
 * assets folder is looked up again on each call.
 */
#include "engine/paths.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#ifndef VANTORRA_ASSETS_DIR
#define VANTORRA_ASSETS_DIR "assets"
#endif

namespace engine::paths {
namespace {

std::optional<std::string> g_persistent;
std::optional<std::string> g_cache;

std::string WithSlash(std::string p) {
    if (p.empty() || p.back() != '/') p.push_back('/');
    return p;
}

std::string Ensure(std::string p) {
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    return WithSlash(std::move(p));
}

}  // namespace

std::string PersistentDataPath() {
    if (!g_persistent) {
        // A variable that is set but empty counts as unset, and the search moves on to SDL's
        // folder, then to the temp directory.
        if (const char* env = std::getenv("VANTORRA_DATA_DIR"); env && *env) {
            g_persistent = Ensure(env);
        } else if (char* pref = SDL_GetPrefPath("Vantorra", "Vantorra")) {
            g_persistent = Ensure(pref);
            // SDL allocated this string, and Ensure has already made its own copy.
            SDL_free(pref);
        } else {
            g_persistent = Ensure(std::filesystem::temp_directory_path() / "vantorra-data");
        }
    }
    return *g_persistent;
}

std::string StreamingAssetsPath() {
    if (const char* env = std::getenv("VANTORRA_ASSETS_DIR"); env && *env) return WithSlash(env);
    return WithSlash(VANTORRA_ASSETS_DIR);
}

std::string TemporaryCachePath() {
    if (!g_cache) {
        g_cache = Ensure(PersistentDataPath() + "cache");
    }
    return *g_cache;
}

void ResetForTests() {
    // The cache path is built from the data path, so both are dropped together.
    g_persistent.reset();
    g_cache.reset();
}

}  // namespace engine::paths
