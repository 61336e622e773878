#pragma once
// Stored preferences: integer and float keys that survive restarts.
//
// - A key holds either an integer or a float. Reading a key that was never written, or reading it
//   as the other type, gives the default (0). Writing a key with the other type replaces it (and
//   logs a warning once, since every key has one type in the game's table).
// - Every 32-bit float round-trips bit-exactly (-0.0, denormals, infinities, NaN payloads).
// - Changes stay in memory, so writing every frame is cheap. The file `PlayerPrefs::FilePath()`
//   in the persistent data folder is written while changed at most about once a second (unscaled
//   time), at every scene change and when the World shuts down, and by Save(). It is replaced
//   atomically (temporary file, fsync, rename), so a crash leaves the old or the new contents.
// - A corrupt or truncated file is reported in the log and treated as empty; the bad file is
//   moved aside (to FilePath() + ".corrupt", or ".corrupt.N" when that exists), never overwritten.
// Works without a running World too (then only Save() writes). Main thread only.

#include <string>

namespace engine {

class PlayerPrefs {
   public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetFloat(const std::string& key, float value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the changes now (nothing when nothing changed). Returns false when writing failed
    // (logged; the changes stay pending and are tried again later).
    static bool Save();

    // The preferences file.
    static std::string FilePath();
    // Changes not yet written.
    static bool HasUnsavedChanges();
    // Forgets the in-memory state without writing (like a crash); the next access reads the
    // file again, from the current persistent data folder (tests simulate restarts with it).
    static void ResetForTests();
};

}  // namespace engine
