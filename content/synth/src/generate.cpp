/*
 * Renders the music tracks and sound effects to audio files in one directory and describes them in
 * a JSON manifest. Planning comes first and yields one record per clip; those records then drive
 * both the rendering, shared out among threads, and the manifest text, so file names and lengths
 * have a single source. The manifest is written last, once every thread has finished and none has
 * failed.
 */
#include "synth/generate.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "synth/audio_files.h"
#include "synth/compose.h"
#include "synth/effects.h"

namespace vantorra::synth {
namespace {

std::string Number(double value) {
    // to_chars writes the shortest text that reads back as the same double, whatever the locale,
    // and adds no terminator, so the string ends at result.ptr.
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Names are fixed identifiers, but escape anyway so the manifest is always valid JSON.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void RenderClip(const ClipRecord& clip, const std::string& outDir, const GenerateOptions& options) {
    const std::string path = (std::filesystem::path(outDir) / clip.file).string();
    if (clip.kind == "sound") {
        WriteWav16(path, RenderSoundEffect(clip.name, options.sampleRate));
    } else {
        WriteOggVorbis(path, RenderSong(ComposeSong(FindDesign(clip.name), options.sampleRate)),
                       options.vorbisQuality);
    }
}

}  // namespace

std::vector<ClipRecord> PlannedClips(const GenerateOptions& options) {
    std::vector<ClipRecord> clips;
    for (const TrackDesign& design : MusicDesigns()) {
        ClipRecord clip;
        clip.name = design.name;
        clip.file = design.name + ".ogg";
        clip.kind = design.loops ? "menu-music" : "level-music";
        clip.sampleRate = options.sampleRate;
        clip.frames = std::llround(design.lengthSeconds * options.sampleRate);
        clip.bpm = design.bpm;
        clip.loops = design.loops;
        for (const SectionSpan& span : SectionTimes(design))
            clip.sections.push_back({SectionKindName(span.kind), span.start, span.end});
        clips.push_back(clip);
    }
    for (const std::string& name : SoundEffectNames()) {
        ClipRecord clip;
        clip.name = name;
        clip.file = name + ".wav";
        clip.kind = "sound";
        clip.sampleRate = options.sampleRate;
        // The effect is rendered in full just to count its frames; RenderClip renders it again for
        // the file.
        clip.frames = RenderSoundEffect(name, options.sampleRate).Frames();
        clips.push_back(clip);
    }
    return clips;
}

std::vector<ClipRecord> GenerateAudio(const std::string& outDir, const GenerateOptions& options) {
    std::filesystem::create_directories(outDir);
    std::vector<ClipRecord> clips = PlannedClips(options);

    // Longest first, so the threads finish together. Each clip is independent: no shared state.
    std::vector<size_t> order(clips.size());
    // Sorting indices leaves clips, and so the manifest, in planned order. Frame counts of 100,
    // 300 and 200 give the order 1, 2, 0.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return clips[a].frames > clips[b].frames; });

    std::atomic<size_t> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    auto worker = [&] {
        // The increment is atomic, so each index goes to one worker. A failure doesn't stop the
        // loop: the other clips are still attempted, and the first exception recorded is kept.
        for (size_t i = next++; i < order.size(); i = next++) {
            try {
                RenderClip(clips[order[i]], outDir, options);
            } catch (...) {
                std::lock_guard lock(failureMutex);
                if (!failure) failure = std::current_exception();
            }
        }
    };
    // hardware_concurrency may return 0, hence the floor of 1.
    unsigned threads =
        options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    threads = std::min<unsigned>(threads, static_cast<unsigned>(clips.size()));
    std::vector<std::thread> pool;
    // Counting starts at 1 because the calling thread works too.
    for (unsigned i = 1; i < threads; ++i) pool.emplace_back(worker);
    worker();
    for (std::thread& thread : pool) thread.join();
    // With the pool joined, failure can be read without the lock. Rethrowing here leaves any
    // earlier manifest in place.
    if (failure) std::rethrow_exception(failure);

    const std::string manifest = (std::filesystem::path(outDir) / "audio_manifest.json").string();
    const std::string temp = manifest + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << ManifestJson(clips);
        if (!out) throw std::runtime_error("cannot write " + temp);
    }
    // The inner scope has closed the stream by now. The text is built up under the temporary name,
    // so the manifest's own name is not used for a half-written file.
    std::filesystem::rename(temp, manifest);
    return clips;
}

std::string ManifestJson(const std::vector<ClipRecord>& clips) {
    std::string json = "{\n  \"clips\": [\n";
    for (size_t i = 0; i < clips.size(); ++i) {
        const ClipRecord& clip = clips[i];
        json += "    {\"name\": " + Quoted(clip.name) + ", \"file\": " + Quoted(clip.file) +
                ", \"kind\": " + Quoted(clip.kind) + ", \"sampleRate\": " + std::to_string(clip.sampleRate) +
                ", \"frames\": " + std::to_string(clip.frames) +
                ", \"length\": " + Number(clip.LengthSeconds());
        if (clip.kind != "sound") {
            json += ", \"bpm\": " + Number(clip.bpm) + ", \"loops\": " + (clip.loops ? "true" : "false");
            // Where each section starts and ends: the level layouts follow them.
            json += ", \"sections\": [";
            for (size_t s = 0; s < clip.sections.size(); ++s) {
                const ClipSection& section = clip.sections[s];
                json += std::string(s ? ", " : "") + "{\"kind\": " + Quoted(section.kind) +
                        ", \"start\": " + Number(section.start) + ", \"end\": " + Number(section.end) + "}";
            }
            json += "]";
        }
        // The comma goes after each clip but the last, since JSON allows no trailing one.
        json += i + 1 < clips.size() ? "},\n" : "}\n";
    }
    json += "  ]\n}\n";
    return json;
}

}  // namespace vantorra::synth
