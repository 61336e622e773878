// The stored preference keys: the table, the switch rule, the first-run values, the families.
#include "shell/pref_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/log.h"
#include "engine/prefs.h"
#include "shell_test_support.h"

namespace {

namespace keys = vantorra::keys;
using engine::PlayerPrefs;

// Stores settings through typed key constants and reads them back through the same constants, as
// whole trail groups or by raw name, so that the stored names are checked along with the values.
// WriteFirstRunValues acts while FirstTime is not yet set and sets it, so what is in the store
// before the call decides the result.
class PrefKeys : public shell_test::ShellTest {};

TEST_F(PrefKeys, TableNamesEveryKeyOnceWithItsType) {
    std::set<std::string> names;
    int families = 0;
    for (const keys::KeyInfo& info : keys::AllKeys()) {
        // The insertion fails for a name that is already in the set, which is how a duplicate
        // shows.
        EXPECT_TRUE(names.insert(std::string(info.name)).second) << info.name << " listed twice";
        EXPECT_FALSE(info.meaning.empty()) << info.name;
        families += info.family ? 1 : 0;
    }
    // A key added to or removed from the table changes this total, so the sum has to be updated
    // with it.
    EXPECT_EQ(names.size(), 16u + 24u + 2u);
    EXPECT_EQ(families, 2);
    auto typeOf = [](std::string_view name) {
        for (const keys::KeyInfo& info : keys::AllKeys())
            if (info.name == name) return info.type;
        // A missing name is recorded as a failure without stopping the test; the Int below merely
        // gives the lambda something to return.
        ADD_FAILURE() << name << " missing";
        return keys::KeyType::Int;
    };
    EXPECT_EQ(typeOf("highScore"), keys::KeyType::Float);
    EXPECT_EQ(typeOf("PlayerGreen"), keys::KeyType::Float);
    EXPECT_EQ(typeOf("SecondaryColorB_2"), keys::KeyType::Float);
    EXPECT_EQ(typeOf("musicMem"), keys::KeyType::Int);
    EXPECT_EQ(typeOf("LvlAttempts"), keys::KeyType::Int);
    EXPECT_EQ(typeOf("LvlProgress"), keys::KeyType::Float);
}

TEST_F(PrefKeys, FreshInstallGetsTheFirstRunValuesOnce) {
    // Music, graphics and lights are on because their switches read 0.
    EXPECT_TRUE(keys::IsOn(keys::musicMem));
    EXPECT_TRUE(keys::IsOn(keys::graphMem));
    EXPECT_TRUE(keys::IsOn(keys::lightsMem));

    EXPECT_TRUE(keys::WriteFirstRunValues());
    // Restarting the preferences before reading checks what was really kept, not just what was set
    // a moment ago.
    RestartPrefs();
    EXPECT_EQ(keys::Get(keys::FirstTime), 1);
    EXPECT_EQ(keys::Get(keys::PostProcess), 1);
    EXPECT_EQ(keys::Get(keys::URPQuality), 1);
    EXPECT_EQ(keys::Get(keys::PlayerRed), 1.0f);
    EXPECT_EQ(keys::Get(keys::PlayerGreen), 1.0f);
    EXPECT_EQ(keys::Get(keys::PlayerBlue), 1.0f);
    EXPECT_EQ(keys::Read(keys::trail1), keys::kFirstRunTrail1);
    EXPECT_EQ(keys::Read(keys::trail2), keys::kFirstRunTrail2);
    // Raw names pin down how trail fields are stored: the field name followed by _1 or _2 for the
    // trail.
    EXPECT_EQ(PlayerPrefs::GetFloat("ParticleCount_1"), 500.0f);
    EXPECT_EQ(PlayerPrefs::GetFloat("PrimaryColorG_2"), 0.08f);
    EXPECT_EQ(PlayerPrefs::GetFloat("Size2_2"), 1.8f);

    // Later starts keep the player's own settings.
    keys::Set(keys::PlayerRed, 0.25f);
    keys::Set(keys::trail1.speed, 3.0f);
    // FirstTime is 1 by now, so the call returns false and touches nothing.
    EXPECT_FALSE(keys::WriteFirstRunValues());
    EXPECT_EQ(keys::Get(keys::PlayerRed), 0.25f);
    EXPECT_EQ(keys::Get(keys::trail1.speed), 3.0f);
}

TEST_F(PrefKeys, StoreWithoutFirstTimeIsOverwrittenWithTheFirstRunValues) {
    // Values are present but FirstTime is not, which counts as a first run: the three first-run
    // keys set here lose their values.
    keys::Set(keys::PlayerBlue, 0.1f);
    keys::Set(keys::trail2.size1, 9.0f);
    keys::Set(keys::PostProcess, 0);
    keys::Set(keys::musicMem, 1);  // not a first-run key: kept
    EXPECT_TRUE(keys::WriteFirstRunValues());
    EXPECT_EQ(keys::Get(keys::PlayerBlue), 1.0f);
    EXPECT_EQ(keys::Get(keys::trail2.size1), 0.3f);
    EXPECT_EQ(keys::Get(keys::PostProcess), 1);
    EXPECT_EQ(keys::Get(keys::musicMem), 1);
}

TEST_F(PrefKeys, FirstRunValuesMayComeFromTheScene) {
    keys::TrailSettings custom = keys::kFirstRunTrail1;
    // A single changed field is enough to tell the passed settings from the built-in ones.
    custom.particleCount = 42.0f;
    EXPECT_TRUE(keys::WriteFirstRunValues(custom, keys::kFirstRunTrail2));
    EXPECT_EQ(keys::Get(keys::trail1.particleCount), 42.0f);
}

TEST_F(PrefKeys, ToggleFlipsOnlyZeroAndOne) {
    struct Case {
        int stored;
        int after;
        bool changed;
    };
    // 0 and 1 swap; 2 and -1 stay as they are and Toggle returns false.
    for (Case c : {Case{0, 1, true}, Case{1, 0, true}, Case{2, 2, false}, Case{-1, -1, false}}) {
        keys::Set(keys::musicMem, c.stored);
        EXPECT_EQ(keys::Toggle(keys::musicMem), c.changed) << c.stored;
        EXPECT_EQ(keys::Get(keys::musicMem), c.after) << c.stored;
    }
}

TEST_F(PrefKeys, FamilyMembersByFullKey) {
    // For appends the level's part to the family name. Get and Set then expect this full key, not
    // the part alone.
    const std::string progress = keys::LvlProgress.For("Abc812");
    EXPECT_EQ(progress, "LvlProgressAbc812");
    keys::Set(keys::LvlProgress, progress, 37.5f);
    keys::Set(keys::LvlAttempts, keys::LvlAttempts.For("Neon"), 4);
    RestartPrefs();
    EXPECT_EQ(keys::Get(keys::LvlProgress, progress), 37.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("LvlAttemptsNeon"), 4);

    // A key of another family is a programming error: logged, not written, reads 0.
    engine::Log::SetStderrEnabled(false);
    // The key starts with LvlProgress, not LvlAttempts, so it does not belong to the family it is
    // passed with.
    keys::Set(keys::LvlAttempts, progress, 9);
    EXPECT_EQ(keys::Get(keys::LvlAttempts, progress), 0);
    // The refused write must also leave the value stored under that key by its own family
    // untouched.
    EXPECT_EQ(keys::Get(keys::LvlProgress, progress), 37.5f);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "LvlProgressAbc812"));
    engine::Log::SetStderrEnabled(true);
}

}  // namespace
