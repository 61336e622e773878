/*
 * Stores integer and float preferences by key in memory and keeps them in a checksummed text file.
 * The PlayerPrefs calls share one Store, which Use loads on first need and ties to the current
 * World. Changes only mark the store dirty; SaveStore writes it out from an explicit Save, the
 * autosave at the end of a frame, a scene change or the autosave system's destruction. Encode and
 * Decode must stay exact mirrors, since Decode refuses a file with any mismatch and Load then sets
 * that file aside and starts empty.
 */
#include "engine/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/charconv.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/world.h"

namespace engine {
namespace {

// The file, one entry a line, keys sorted:
//   vantorra-preferences 1
//   i <decimal> <key>
//   f <8 hex digits: the float's bits> <key>
//   end <entry count> <CRC-32 of every byte before this line, 8 hex digits>
// Keys are the rest of the line with '%', control bytes and DEL written as %XX.
constexpr const char* kHeader = "vantorra-preferences 1";
// Seconds of Time::unscaledTime.
constexpr double kAutosaveInterval = 1.0;

// Keeping the raw bits makes floats survive a save exactly and makes equality bitwise: a NaN
// equals itself, while 0.0 and -0.0 differ.
struct Entry {
    bool isFloat = false;
    uint32_t bits = 0;  // the int, or the float's bits
    bool operator==(const Entry&) const = default;
};

// Table-driven CRC-32, one byte per step; the table is built on the first call. The text
// "123456789" gives cbf43926.
uint32_t Crc32(std::string_view data) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string Hex8(uint32_t v) {
    // Eight digits and the terminating zero.
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

// Escaping line breaks keeps each entry on one line, and escaping '%' keeps decoding unambiguous:
// "50%" becomes "50%25". Spaces stay, because the key is the last field. The loop uses unsigned
// char so that UTF-8 bytes of 0x80 and above are not taken for control bytes.
std::string EscapeKey(const std::string& key) {
    std::string out;
    for (unsigned char c : key) {
        if (c == '%' || c < 0x20 || c == 0x7F) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reverses EscapeKey and returns nothing for a raw control byte or a broken escape.
std::optional<std::string> UnescapeKey(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return std::nullopt;
        if (c != '%') {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Two digits must follow: "%4" has size 2, so 0 + 2 >= 2 fails, while "%41" has size 3 and
        // passes.
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = HexDigit(text[i + 1]);
        int lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return out;
}

template <class T>
bool ParseNumber(std::string_view text, T& out, int base = 10) {
    // The whole text must be one number: from_chars skips no white space, reports overflow, and
    // has to stop exactly at the end.
    if (text.empty() || text.front() == '+') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return ec == std::errc() && end == text.data() + text.size();
}

// The map's order sorts the keys, so equal entries give identical bytes. The checksum covers the
// header and entries up to and including the newline before the "end" line.
std::string Encode(const std::map<std::string, Entry>& entries) {
    std::string body = std::string(kHeader) + "\n";
    for (const auto& [key, entry] : entries) {
        if (entry.isFloat)
            body += "f " + Hex8(entry.bits) + " " + EscapeKey(key) + "\n";
        else
            body += "i " + std::to_string(static_cast<int32_t>(entry.bits)) + " " + EscapeKey(key) + "\n";
    }
    return body + "end " + std::to_string(entries.size()) + " " + Hex8(Crc32(body)) + "\n";
}

// The entries of a file's contents; throws std::runtime_error naming what is wrong.
std::map<std::string, Entry> Decode(const std::string& text) {
    // It never returns; the declared return type only lets callers write "return fail(...)".
    auto fail = [](const std::string& why) -> std::map<std::string, Entry> { throw std::runtime_error(why); };
    // Searches from the back for the last line. Key text cannot imitate it, because escaped keys
    // hold no newline.
    size_t endLine = text.rfind("\nend ");
    if (endLine == std::string::npos || text.empty() || text.back() != '\n') return fail("it is truncated");
    // The + 1 keeps the newline in the body, matching the bytes Encode summed.
    std::string_view body(text.data(), endLine + 1);
    // Drops "\nend " in front and the final newline. With endLine = 100 and "end 2 0123abcd", the
    // text has 116 bytes and the trailer is the 10 from offset 105.
    std::string_view trailer(text.data() + endLine + 5, text.size() - endLine - 6);
    size_t space = trailer.find(' ');
    size_t count = 0;
    uint32_t crc = 0;
    if (space == std::string_view::npos || !ParseNumber(trailer.substr(0, space), count) ||
        trailer.size() - space - 1 != 8 || !ParseNumber(trailer.substr(space + 1), crc, 16))
        return fail("its last line is damaged");
    if (Crc32(body) != crc) return fail("its checksum does not match");

    std::map<std::string, Entry> entries;
    size_t pos = 0;
    bool header = true;
    while (pos < body.size()) {
        // Always finds a newline, because the body ends with one.
        size_t nl = body.find('\n', pos);
        std::string_view line = body.substr(pos, nl - pos);
        pos = nl + 1;
        if (header) {
            if (line != kHeader) return fail("it is not a preferences file of this version");
            header = false;
            continue;
        }
        // The first space must follow a one-letter type and the second ends the value; the rest is
        // the key, spaces included. "i 5 high score" gives the value 5 and the key "high score".
        size_t s1 = line.find(' ');
        size_t s2 = s1 == std::string_view::npos ? s1 : line.find(' ', s1 + 1);
        if (s2 == std::string_view::npos || s1 != 1) return fail("a line is damaged");
        std::string_view value = line.substr(2, s2 - 2);
        std::optional<std::string> key = UnescapeKey(line.substr(s2 + 1));
        Entry entry;
        if (line[0] == 'f') {
            entry.isFloat = true;
            if (value.size() != 8 || !ParseNumber(value, entry.bits, 16))
                return fail("a float value is damaged");
        } else if (line[0] == 'i') {
            int32_t v = 0;
            if (!ParseNumber(value, v)) return fail("an integer value is damaged");
            entry.bits = static_cast<uint32_t>(v);
        } else {
            return fail("a line is damaged");
        }
        // emplace refuses a key already present, so a repeated key is an error and not a silent
        // overwrite.
        if (!key || !entries.emplace(std::move(*key), entry).second)
            return fail("a key is damaged or repeated");
    }
    if (header) return fail("it has no header");
    if (entries.size() != count) return fail("its entry count does not match");
    return entries;
}

// write may take only part of the data or be interrupted by a signal, so it continues from where
// it stopped until all bytes are out.
bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Replaces `path` with `data`: a crash at any moment leaves either the old or the new file.
bool WriteAtomically(const std::string& path, const std::string& data, std::string& error) {
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the new name pointing
    // at incomplete contents.
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    if (!ok) error = std::strerror(errno);
    // A failed close can report a late write error. The ok test keeps an earlier error from being
    // replaced.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
    }
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = std::strerror(errno);
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    std::string dir = std::filesystem::path(path).parent_path().string();
    // A path without a directory part lies in the current directory. Failing to open or sync the
    // directory is not reported, as the new file is already in place.
    int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// ---------------------------------------------------------------- the store

struct Store {
    bool loaded = false;
    std::string path;
    std::map<std::string, Entry> entries;
    // Set when the entries differ from what was last loaded or saved; cleared only by a successful
    // write or a reset.
    bool dirty = false;
    bool failing = false;  // the last write failed (logged once until one succeeds)
    // Keys already warned about; reads and writes share it, so a key is reported once.
    std::set<std::string> typeWarned;
    World* world = nullptr;  // the World whose frames autosave (cleared when it shuts down)
    // Far in the past, so the first change is written at the end of its frame.
    double lastSave = -1e300;
};

Store& TheStore() {
    static Store store;
    return store;
}

// Having nothing to write counts as success. After a failure dirty stays set, so a later save
// tries again.
bool SaveStore(Store& s) {
    if (!s.loaded || !s.dirty) return true;
    std::string error;
    if (!WriteAtomically(s.path, Encode(s.entries), error)) {
        if (!s.failing) Log::Error("The preferences couldn't be saved to '" + s.path + "': " + error);
        s.failing = true;
        return false;
    }
    s.failing = false;
    s.dirty = false;
    return true;
}

// Has the plain signature the scene-change hook takes, and ignores the result because SaveStore
// logs failures.
void Flush() { SaveStore(TheStore()); }

// Writes the changes at most about once a second of unscaled time, and at shutdown.
class PrefsAutosave final : public EngineSystem {
   public:
    ~PrefsAutosave() override {
        Store& s = TheStore();
        Flush();
        // Clearing the link lets Use hook up the next World, even if that one is created at the
        // same address.
        s.world = nullptr;
    }
    void EndFrame() override {
        Store& s = TheStore();
        if (s.dirty && Time::unscaledTime - s.lastSave >= kAutosaveInterval) {
            // Set before the write, so a failing disk is also retried once per interval and not
            // every frame.
            s.lastSave = Time::unscaledTime;
            SaveStore(s);
        }
    }
};

// Takes the first free name: if ".corrupt" and ".corrupt.1" exist, the file becomes ".corrupt.2".
void MoveAside(const std::string& path) {
    std::error_code ec;
    std::string target = path + ".corrupt";
    for (int n = 1; std::filesystem::exists(target, ec) && n < 10000; ++n)
        target = path + ".corrupt." + std::to_string(n);
    std::filesystem::rename(path, target, ec);
    if (ec)
        Log::Error("The damaged preferences file '" + path + "' couldn't be moved aside: " + ec.message());
    else
        Log::Error("The damaged preferences file was kept as '" + target + "'");
}

void Load(Store& s) {
    // Set first, so a missing or damaged file is not loaded again on every call.
    s.loaded = true;
    s.path = paths::PersistentDataPath() + "preferences.txt";
    s.entries.clear();
    s.dirty = false;
    std::error_code ec;
    std::filesystem::remove(s.path + ".tmp", ec);  // a write cut short; the file itself is intact
    if (!std::filesystem::exists(s.path, ec)) return;
    std::ifstream in(s.path, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    if (!in) {
        Log::Error("The preferences file '" + s.path + "' couldn't be read; starting with empty preferences");
        return;
    }
    try {
        s.entries = Decode(contents.str());
    } catch (const std::exception& e) {
        Log::Error("The preferences file '" + s.path + "' is damaged (" + e.what() +
                   "); starting with empty preferences");
        s.entries.clear();
        // Moved away so that the next save does not overwrite the damaged contents.
        MoveAside(s.path);
    }
}

// The store, loaded, and hooked to the running World's frames and scene changes.
Store& Use() {
    Store& s = TheStore();
    if (!s.loaded) Load(s);
    World* world = World::CurrentOrNull();
    // Runs once per World. Without a World the preferences still work, but only an explicit Save
    // writes them.
    if (world && s.world != world) {
        s.world = world;
        s.lastSave = -1e300;
        world->System<PrefsAutosave>();
        world->AddSceneChangeHook(Flush);
    }
    return s;
}

void Put(const std::string& key, Entry entry) {
    Store& s = Use();
    auto it = s.entries.find(key);
    if (it != s.entries.end()) {
        // Storing the same value and type again leaves the store clean and causes no write.
        if (it->second == entry) return;
        if (it->second.isFloat != entry.isFloat && s.typeWarned.insert(key).second)
            Log::Warning("Preference '" + key + "' changes type to " + (entry.isFloat ? "float" : "integer"));
        it->second = entry;
    } else {
        s.entries.emplace(key, entry);
    }
    s.dirty = true;
}

// Returns null for a missing key and for one of the other type, so the getters fall back to their
// default. The pointer leads into the map and is valid only until that entry is erased.
const Entry* Find(const std::string& key, bool isFloat) {
    Store& s = Use();
    auto it = s.entries.find(key);
    if (it == s.entries.end()) return nullptr;
    if (it->second.isFloat != isFloat) {
        if (s.typeWarned.insert(key).second)
            Log::Warning("Preference '" + key + "' is read as " + (isFloat ? "float" : "integer") +
                         " but holds " + (isFloat ? "an integer" : "a float"));
        return nullptr;
    }
    return &it->second;
}

}  // namespace

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    const Entry* e = Find(key, false);
    // The cast restores the sign: -1 is held as ffffffff and comes back as -1.
    return e ? static_cast<int32_t>(e->bits) : defaultValue;
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
    Put(key, {false, static_cast<uint32_t>(value)});
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    const Entry* e = Find(key, true);
    return e ? engine::BitCast<float>(e->bits) : defaultValue;
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
    Put(key, {true, engine::BitCast<uint32_t>(value)});
}

// True for either type, so GetInt can still return its default for a key that holds a float.
bool PlayerPrefs::HasKey(const std::string& key) { return Use().entries.count(key) > 0; }

void PlayerPrefs::DeleteKey(const std::string& key) {
    Store& s = Use();
    if (s.entries.erase(key) > 0) s.dirty = true;
}

void PlayerPrefs::DeleteAll() {
    Store& s = Use();
    if (s.entries.empty()) return;
    s.entries.clear();
    s.dirty = true;
}

// Goes through Use, so a first call loads the file, finds nothing dirty and returns true.
bool PlayerPrefs::Save() { return SaveStore(Use()); }

std::string PlayerPrefs::FilePath() { return Use().path; }

// Reads the store directly so that asking does not load the file.
bool PlayerPrefs::HasUnsavedChanges() { return TheStore().loaded && TheStore().dirty; }

// Drops unsaved changes; the next call through Use reads the file again.
void PlayerPrefs::ResetForTests() {
    Store& s = TheStore();
    s.loaded = false;
    s.entries.clear();
    s.dirty = false;
    s.failing = false;
    s.typeWarned.clear();
    // Keep the World link: its autosave system and hook stay installed.
}

}  // namespace engine
