#pragma once
// The stored preference keys of the game: one table, every key with its type and meaning. Game
// code reads and writes preferences only through these names, never through a string literal.
//
// Rules that hold for every key:
// - A key holds either an integer or a float, never both (IntKey / FloatKey).
// - A key never written reads 0 (or 0.0); there is no separate "missing" state.
// - Switches store 0 for on and 1 for off. Toggle() changes 0 to 1 and 1 to 0 and leaves any
//   other value alone.
// - No key is ever deleted; text is never stored.
// - First run: the scene carrier calls WriteFirstRunValues() at start-up; when "FirstTime" is not
//   1 it writes the first-run values below and then "FirstTime" = 1.
//
// Use:
//   if (keys::IsOn(keys::musicMem)) ...             // switch reads 0
//   keys::Set(keys::IadCount, 5);
//   float red = keys::Get(keys::PlayerRed);
//   float best = keys::Get(keys::LvlProgress, LevelStore::ProgressKey(name, text));  // a family

#include <span>
#include <string>
#include <string_view>

#include "engine/prefs.h"

namespace vantorra::keys {

template <class T>
struct Key {
    std::string_view name;
    std::string str() const { return std::string(name); }
};
using IntKey = Key<int>;
using FloatKey = Key<float>;

// A family of keys formed as prefix + an identity (levels: see LevelStore::ProgressKey).
template <class T>
struct KeyFamily {
    std::string_view prefix;
    std::string For(std::string_view identity) const { return std::string(prefix) + std::string(identity); }
};
using IntKeyFamily = KeyFamily<int>;
using FloatKeyFamily = KeyFamily<float>;

// ---- single keys -------------------------------------------------------------------------------
// (type, what reading 0 means, first-run value, meaning)

// int, first run 1. 1 once the first-run values were written. A level run that finds it not 1
// sets "PostProcess" to 1.
inline constexpr IntKey FirstTime{"FirstTime"};
// int switch, 0 = music on. While 1 the click sound and the menu music are silent too.
inline constexpr IntKey musicMem{"musicMem"};
// int, 0 = off, first run 1. Post-processing of the main camera, on exactly when not 0.
inline constexpr IntKey PostProcess{"PostProcess"};
// int, first run 1. Render quality level 0 to 4 (mapped to a render scale by the main menu).
inline constexpr IntKey URPQuality{"URPQuality"};
// int switch, 0 = on. Infinite mode's graphics effects.
inline constexpr IntKey graphMem{"graphMem"};
// int switch, 0 = on. Infinite mode's lights.
inline constexpr IntKey lightsMem{"lightsMem"};
// float. Best infinite-mode score.
inline constexpr FloatKey highScore{"highScore"};
// int. Attempt number within the current visit to a level; 0 when the main menu starts and when
// a level run returns to the menu.
inline constexpr IntKey inLevelCounter{"inLevelCounter"};
// float, first run 1 each. Player colour channels, 0 to 1.
inline constexpr FloatKey PlayerRed{"PlayerRed"};
inline constexpr FloatKey PlayerGreen{"PlayerGreen"};
inline constexpr FloatKey PlayerBlue{"PlayerBlue"};
// int. 1 once any built-in level was started; before that the interstitial counter is neither
// counted nor stored.
inline constexpr IntKey HasPlayed{"HasPlayed"};
// int. Interstitial countdown (AdsManager): each counted action lowers it by one; a counted
// action finding it at 0 or below refills it with 5. Callers treat 0 as an interstitial moment.
inline constexpr IntKey IadCount{"IadCount"};
// int. 1 while this run's games-service sign-in succeeded (enables the online level buttons);
// 0 at start-up and on failure.
inline constexpr IntKey Logged{"Logged"};
// int. Menu openings left before the next rating prompt; refilled with 7.
inline constexpr IntKey PopUpCount{"PopUpCount"};
// int. 1 suppresses the rating prompt for good.
inline constexpr IntKey NeverShowPopUp{"NeverShowPopUp"};

// ---- player trail appearance: two sets of twelve floats -----------------------------------------
// Written with first-run values by the carrier, by the appearance sliders; read by the carrier and
// by the player controller when a level starts.
struct TrailKeys {
    FloatKey lifetime1;                           // first bound of a particle's start lifetime (s)
    FloatKey lifetime2;                           // second bound of the start lifetime (s)
    FloatKey speed;                               // particle start speed
    FloatKey particleCount;                       // particles emitted per second
    FloatKey size1;                               // first bound of the start size
    FloatKey size2;                               // second bound of the start size
    FloatKey primaryR, primaryG, primaryB;        // primary start colour, 0 to 1
    FloatKey secondaryR, secondaryG, secondaryB;  // secondary start colour, 0 to 1
};
inline constexpr TrailKeys trail1{{"Lifetime1_1"},       {"Lifetime2_1"},       {"Speed_1"},
                                  {"ParticleCount_1"},   {"Size1_1"},           {"Size2_1"},
                                  {"PrimaryColorR_1"},   {"PrimaryColorG_1"},   {"PrimaryColorB_1"},
                                  {"SecondaryColorR_1"}, {"SecondaryColorG_1"}, {"SecondaryColorB_1"}};
inline constexpr TrailKeys trail2{{"Lifetime1_2"},       {"Lifetime2_2"},       {"Speed_2"},
                                  {"ParticleCount_2"},   {"Size1_2"},           {"Size2_2"},
                                  {"PrimaryColorR_2"},   {"PrimaryColorG_2"},   {"PrimaryColorB_2"},
                                  {"SecondaryColorR_2"}, {"SecondaryColorG_2"}, {"SecondaryColorB_2"}};

// The twelve values of one trail, in the order of TrailKeys.
struct TrailSettings {
    float lifetime1 = 0, lifetime2 = 0, speed = 0, particleCount = 0, size1 = 0, size2 = 0;
    float primaryR = 0, primaryG = 0, primaryB = 0;
    float secondaryR = 0, secondaryG = 0, secondaryB = 0;
    bool operator==(const TrailSettings&) const = default;
};
// First-run values of the two trails (the carrier's default fields start with these).
inline constexpr TrailSettings kFirstRunTrail1{1.3f, 0.5f, 0.4f, 500.0f, 0.3f, 3.0f, 1, 0, 0, 1, 1, 1};
inline constexpr TrailSettings kFirstRunTrail2{1.0f, 0.2f, 0.25f, 250.0f, 0.3f, 1.8f, 0, 0.08f, 1, 1, 1, 1};

// ---- key families -------------------------------------------------------------------------------
// float. Best progress of a level in percent, 0 to 100 (full key: LevelStore::ProgressKey /
// BuiltInProgressKey).
inline constexpr FloatKeyFamily LvlProgress{"LvlProgress"};
// int. Number of attempts at a level (full key: LevelStore::AttemptsKey / BuiltInAttemptsKey).
inline constexpr IntKeyFamily LvlAttempts{"LvlAttempts"};

// ---- typed access -------------------------------------------------------------------------------
inline int Get(IntKey key) { return engine::PlayerPrefs::GetInt(key.str()); }
inline float Get(FloatKey key) { return engine::PlayerPrefs::GetFloat(key.str()); }
inline void Set(IntKey key, int value) { engine::PlayerPrefs::SetInt(key.str(), value); }
inline void Set(FloatKey key, float value) { engine::PlayerPrefs::SetFloat(key.str(), value); }

// Family members by their full key (prefix + identity, as LevelStore forms it). A key that does
// not start with the family's prefix is a programming error: it is logged and reads 0 / is not
// written.
int Get(IntKeyFamily family, const std::string& fullKey);
float Get(FloatKeyFamily family, const std::string& fullKey);
void Set(IntKeyFamily family, const std::string& fullKey, int value);
void Set(FloatKeyFamily family, const std::string& fullKey, float value);

// Switches: on while the key reads 0.
inline bool IsOn(IntKey switchKey) { return Get(switchKey) == 0; }
// 1 -> 0, 0 -> 1, any other value unchanged. Returns whether the key changed.
bool Toggle(IntKey switchKey);

TrailSettings Read(const TrailKeys& trail);
void Write(const TrailKeys& trail, const TrailSettings& values);

// The first-run rule: when "FirstTime" is not 1, writes "PlayerRed/Green/Blue" = 1, the 24 trail
// keys from the given values, "PostProcess" = 1, "URPQuality" = 1, then "FirstTime" = 1, and
// returns true. Otherwise writes nothing and returns false.
bool WriteFirstRunValues(const TrailSettings& first = kFirstRunTrail1,
                         const TrailSettings& second = kFirstRunTrail2);

// The table, for tools and checks.
enum class KeyType { Int, Float };
struct KeyInfo {
    std::string_view name;  // the key, or the prefix of a family
    KeyType type;
    bool family;
    std::string_view meaning;
};
std::span<const KeyInfo> AllKeys();

}  // namespace vantorra::keys
