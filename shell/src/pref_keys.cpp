/*
 * Gives typed access to the stored preferences, for single keys and for families of keys that
 * share a prefix. Family access checks the full key first, so a wrong one is logged and never
 * reaches the store. Trail settings are read and written as whole sets, and a table describes the
 * keys with their type and meaning.
 */
#include "shell/pref_keys.h"

#include <array>

#include "engine/log.h"

namespace vantorra::keys {

namespace {

// The key must be longer than the prefix: for a prefix "ab", "ab7" belongs, while "ab" alone and
// "x7" are logged as errors.
template <class T>
bool InFamily(KeyFamily<T> family, const std::string& fullKey) {
    if (fullKey.size() > family.prefix.size() && fullKey.starts_with(family.prefix)) return true;
    engine::Log::Error("Preference key \"" + fullKey + "\" is not a member of the family \"" +
                       std::string(family.prefix) + "\"");
    return false;
}

}  // namespace

// A key outside the family reads as 0, which a caller cannot tell from a stored 0.
int Get(IntKeyFamily family, const std::string& fullKey) {
    return InFamily(family, fullKey) ? engine::PlayerPrefs::GetInt(fullKey) : 0;
}
float Get(FloatKeyFamily family, const std::string& fullKey) {
    return InFamily(family, fullKey) ? engine::PlayerPrefs::GetFloat(fullKey) : 0.0f;
}
// A write with a key outside the family is dropped after the error is logged.
void Set(IntKeyFamily family, const std::string& fullKey, int value) {
    if (InFamily(family, fullKey)) engine::PlayerPrefs::SetInt(fullKey, value);
}
void Set(FloatKeyFamily family, const std::string& fullKey, float value) {
    if (InFamily(family, fullKey)) engine::PlayerPrefs::SetFloat(fullKey, value);
}

// Swaps 0 and 1 by 1 - value. Any other stored value stays untouched and gives false.
bool Toggle(IntKey switchKey) {
    const int value = Get(switchKey);
    if (value != 0 && value != 1) return false;
    Set(switchKey, 1 - value);
    return true;
}

// Filled by position, so this order must follow the TrailSettings fields; Write below goes by
// name.
TrailSettings Read(const TrailKeys& k) {
    return {Get(k.lifetime1), Get(k.lifetime2),  Get(k.speed),      Get(k.particleCount),
            Get(k.size1),     Get(k.size2),      Get(k.primaryR),   Get(k.primaryG),
            Get(k.primaryB),  Get(k.secondaryR), Get(k.secondaryG), Get(k.secondaryB)};
}

void Write(const TrailKeys& k, const TrailSettings& v) {
    Set(k.lifetime1, v.lifetime1);
    Set(k.lifetime2, v.lifetime2);
    Set(k.speed, v.speed);
    Set(k.particleCount, v.particleCount);
    Set(k.size1, v.size1);
    Set(k.size2, v.size2);
    Set(k.primaryR, v.primaryR);
    Set(k.primaryG, v.primaryG);
    Set(k.primaryB, v.primaryB);
    Set(k.secondaryR, v.secondaryR);
    Set(k.secondaryG, v.secondaryG);
    Set(k.secondaryB, v.secondaryB);
}

// Returns true only when it wrote the values. Once FirstTime is 1 it changes nothing, so the
// user's own settings survive later starts.
bool WriteFirstRunValues(const TrailSettings& first, const TrailSettings& second) {
    if (Get(FirstTime) == 1) return false;
    Set(PlayerRed, 1.0f);
    Set(PlayerGreen, 1.0f);
    Set(PlayerBlue, 1.0f);
    Write(trail1, first);
    Write(trail2, second);
    Set(PostProcess, 1);
    Set(URPQuality, 1);
    // Written last, so the mark is set only after the values it vouches for.
    Set(FirstTime, 1);
    return true;
}

namespace {

constexpr KeyInfo I(Key<int> k, std::string_view meaning) { return {k.name, KeyType::Int, false, meaning}; }
constexpr KeyInfo F(Key<float> k, std::string_view meaning) {
    return {k.name, KeyType::Float, false, meaning};
}

// Expands to twelve rows for one trail. n must be a string literal, as it is joined to its
// neighbours at compile time, and the caller supplies the comma after the last row.
#define TRAIL_ROWS(t, n)                                                       \
    F(t.lifetime1, "trail " n ": first bound of the start lifetime (s)"),      \
        F(t.lifetime2, "trail " n ": second bound of the start lifetime (s)"), \
        F(t.speed, "trail " n ": particle start speed"),                       \
        F(t.particleCount, "trail " n ": particles emitted per second"),       \
        F(t.size1, "trail " n ": first bound of the start size"),              \
        F(t.size2, "trail " n ": second bound of the start size"),             \
        F(t.primaryR, "trail " n ": primary start colour, red"),               \
        F(t.primaryG, "trail " n ": primary start colour, green"),             \
        F(t.primaryB, "trail " n ": primary start colour, blue"),              \
        F(t.secondaryR, "trail " n ": secondary start colour, red"),           \
        F(t.secondaryG, "trail " n ": secondary start colour, green"),         \
        F(t.secondaryB, "trail " n ": secondary start colour, blue")

// The array size is deduced from the rows, which must therefore all be KeyInfo.
constexpr std::array kTable{
    I(FirstTime, "1 once the first-run values were written"),
    I(musicMem, "music switch: 0 on, 1 off (also silences the click sound and menu music)"),
    I(PostProcess, "post-processing of the main camera, on when not 0"),
    I(URPQuality, "render quality level 0 to 4"),
    I(graphMem, "infinite-mode graphics effects switch: 0 on, 1 off"),
    I(lightsMem, "infinite-mode lights switch: 0 on, 1 off"),
    F(highScore, "best infinite-mode score"),
    I(inLevelCounter, "attempt number within the current visit to a level"),
    F(PlayerRed, "player colour, red, 0 to 1"),
    F(PlayerGreen, "player colour, green, 0 to 1"),
    F(PlayerBlue, "player colour, blue, 0 to 1"),
    I(HasPlayed, "1 once any built-in level was started"),
    I(IadCount, "interstitial countdown, refilled with 5"),
    I(Logged, "1 while this run's games-service sign-in succeeded"),
    I(PopUpCount, "menu openings left before the next rating prompt, refilled with 7"),
    I(NeverShowPopUp, "1 suppresses the rating prompt for good"),
    TRAIL_ROWS(trail1, "1"),
    TRAIL_ROWS(trail2, "2"),
    KeyInfo{LvlProgress.prefix, KeyType::Float, true, "best progress of a level in percent"},
    KeyInfo{LvlAttempts.prefix, KeyType::Int, true, "number of attempts at a level"},
};

#undef TRAIL_ROWS

}  // namespace

// The view points at a table with static storage, so it stays valid for the whole run.
std::span<const KeyInfo> AllKeys() { return kTable; }

}  // namespace vantorra::keys
