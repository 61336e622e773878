/*
 * Answers lookups of generated audio by name, from a JSON manifest that lies in the audio folder.
 * Track and clip lookups go through Current(), which works out the folder, parses the manifest on
 * first use or when the folder has changed, and hands back one static record. LoadAudioClip adds a
 * second cache, by name, for the clips it has opened. Nothing here takes a lock, so the calls
 * belong on one thread.
 */
#include "content/audio_assets.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/paths.h"

namespace vantorra::content {
namespace {

struct ClipEntry {
    std::string name, path, kind;
};

// What was read from the manifest of one folder.
struct Manifest {
    std::string dir;
    bool loaded = false;
    std::vector<MusicTrackInfo> tracks;
    std::vector<ClipEntry> clips;
};

void Load(Manifest& manifest, const std::string& dir) {
    manifest = Manifest{};
    manifest.dir = dir;
    // Set before the file is opened, so a missing or broken manifest counts as read: the error is
    // logged once and later lookups find empty lists until the folder changes.
    manifest.loaded = true;
    const std::string path = dir + "audio_manifest.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::Error("Audio manifest not found: " + path);
        return;
    }
    // A missing key or a wrong type throws and empties both lists, while a bad file name drops
    // just its own entry.
    try {
        const nlohmann::json json = nlohmann::json::parse(in);
        for (const auto& clip : json.at("clips")) {
            const std::string name = clip.at("name").get<std::string>();
            const std::string file = clip.at("file").get<std::string>();
            const std::string kind = clip.at("kind").get<std::string>();
            // A file name that leaves the folder is not one the generator wrote.
            if (file.empty() || file.find('/') != std::string::npos || file.find('\\') != std::string::npos ||
                file == "." || file == "..") {
                engine::Log::Error("Audio manifest " + path + ": bad file name for " + name);
                continue;
            }
            manifest.clips.push_back({name, dir + file, kind});
            // A level-music clip lands in both lists, so AudioClipPath finds it too. Its bpm and
            // length are required; loops falls back to false and sections to none.
            if (kind == "level-music") {
                MusicTrackInfo track{name,
                                     file,
                                     dir + file,
                                     clip.at("bpm").get<double>(),
                                     clip.at("length").get<double>(),
                                     clip.value("loops", false),
                                     {}};
                for (const auto& section : clip.value("sections", nlohmann::json::array()))
                    track.sections.push_back({section.at("kind").get<std::string>(),
                                              section.at("start").get<double>(),
                                              section.at("end").get<double>()});
                manifest.tracks.push_back(std::move(track));
            }
        }
    } catch (const nlohmann::json::exception& error) {
        engine::Log::Error("Audio manifest " + path + " is unreadable: " + error.what());
        manifest.tracks.clear();
        manifest.clips.clear();
    }
}

// The manifest of the current folder, reread when the folder changed.
const Manifest& Current() {
    static Manifest manifest;
    const std::string dir = GeneratedAudioDir();
    if (!manifest.loaded || manifest.dir != dir) Load(manifest, dir);
    return manifest;
}

}  // namespace

std::string GeneratedAudioDir() {
    std::string dir;
    if (const char* overridden = std::getenv("VANTORRA_AUDIO_DIR");
        overridden != nullptr && *overridden != '\0') {
        dir = overridden;
    } else {
#ifdef VANTORRA_GENERATED_AUDIO_DIR
        dir = VANTORRA_GENERATED_AUDIO_DIR;
#else
        dir = engine::paths::StreamingAssetsPath() + "audio/";
#endif
    }
    // File names are appended directly, so "/data/audio" has to become "/data/audio/".
    if (dir.back() != '/') dir += '/';
    return dir;
}

// A reload refills the same static record, so references handed out earlier stay valid.
const std::vector<MusicTrackInfo>& MusicTracks() { return Current().tracks; }

// Returns the first match, or null. The pointer reaches into the track list, which a change of
// folder rebuilds, so don't keep it across one.
const MusicTrackInfo* FindMusicTrack(std::string_view name) {
    for (const MusicTrackInfo& track : MusicTracks())
        if (track.name == name) return &track;
    return nullptr;
}

std::string AudioClipPath(std::string_view name) {
    for (const ClipEntry& clip : Current().clips) {
        if (clip.name == name) return clip.path;
    }
    return {};
}

engine::AudioClipRef LoadAudioClip(const std::string& name) {
    static std::map<std::string, engine::AudioClipRef> loaded;
    auto it = loaded.find(name);
    if (it != loaded.end()) return it->second;
    const std::string path = AudioClipPath(name);
    engine::AudioClipRef clip = path.empty() ? nullptr : engine::AudioClip::Load(path, name);
    // A name without a path is stored as null as well and isn't looked up again. The key is the
    // name alone, so a change of folder doesn't replace a clip already held.
    loaded[name] = clip;
    return clip;
}

}  // namespace vantorra::content
