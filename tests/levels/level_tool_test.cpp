// vantorra-level, run as the level makers run it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "levels/level_file.h"
#include "levels/level_store.h"
#include "levels_test_support.h"
#include "test_support/child_process.h"

namespace vantorra {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// The exit code is 0 when the files are good, 1 when one cannot be used and 2 for wrong usage. The
// initial -1 is none of these, so a run that was never filled in cannot pass for a result.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class LevelToolTest : public testing::FileTest {
   protected:
    std::string Path(const std::string& name) const { return data.root().File(name); }

    // The arguments are taken by value because the program's own path is put in front of them.
    // Output and errors are captured apart, so tests can show that messages do not mix with
    // results.
    ToolRun Run(std::vector<std::string> args) {
        args.insert(args.begin(), VANTORRA_LEVEL_TOOL);
        const test_support::ProgramResult result =
            test_support::RunProgram(args, test_support::ErrorStream::Apart);
        return {result.status, result.output, result.errors};
    }

    // Writes `level` the way the game saves it and returns the path.
    std::string Save(const LevelData& level, const std::string& fileName) {
        std::string path = Path(fileName);
        WriteFile(path, WriteLevelJson(level));
        return path;
    }
};

TEST_F(LevelToolTest, CheckPrintsOneLinePerGoodFile) {
    LevelData tower = testing::MakeFullLevel();
    LevelData empty;
    empty.name = "Empty";
    std::string towerPath = Save(tower, "Tower.json");
    std::string emptyPath = Save(empty, "Empty.json");
    std::string towerText = WriteLevelJson(tower);

    ToolRun run = Run({"check", towerPath, emptyPath});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The full level's 55 cells come from layers that hold 2 and 3 cells in turn: 11 pairs of 5.
    // Its text is plain ASCII, so the byte count equals the length, and the same number ends the
    // progress key.
    EXPECT_EQ(run.out, "name: Tower, cells: 55, objects: 3, length: " + std::to_string(towerText.size()) +
                           ", progress key: " + LevelStore::ProgressKey("Tower", towerText) + "\n" +
                           "name: Empty, cells: 0, objects: 0, length: " +
                           std::to_string(WriteLevelJson(empty).size()) + ", progress key: LvlProgressEmpty" +
                           std::to_string(WriteLevelJson(empty).size()) + "\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(LevelToolTest, CheckCountsTheTextLengthInUtf16UnitsWithoutTheByteOrderMark) {
    LevelData level;
    level.name = "Sky\xF0\x9F\x8F\xB0";  // 4 bytes, 2 units
    std::string text = WriteLevelJson(level);
    std::string path = Path("Sky\xF0\x9F\x8F\xB0.json");
    WriteFile(path, "\xEF\xBB\xBF" + text);
    ToolRun run = Run({"check", path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The emoji takes 4 bytes but 2 UTF-16 units, so the length is 2 less than the byte count. The
    // byte-order mark is not part of `text` and must not add to the length.
    std::string length = std::to_string(text.size() - 2);
    EXPECT_NE(
        run.out.find("length: " + length + ", progress key: LvlProgressSky\xF0\x9F\x8F\xB0" + length + "\n"),
        std::string::npos)
        << run.out;
}

// The label only identifies the case in failure output. The content is written to the file as it
// stands, and the fragments are searched for in the error output, so the wording around them may
// change freely.
struct BadFileCase {
    const char* label;
    std::string content;
    std::vector<std::string> fragments;  // each must appear in the message
};

std::vector<BadFileCase> BadFiles() {
    LevelData level = testing::MakeFullLevel();
    std::string good = WriteLevelJson(level);
    std::vector<BadFileCase> cases;
    // The cut falls just before this member's name, so the text stops in the middle of the object.
    // The last line's number is the count of newlines before the cut plus one, since the first
    // line has none before it.
    std::string truncated = good.substr(0, good.find("\"Foreground1Color\""));
    std::string lastLine = "line " + std::to_string(std::count(truncated.begin(), truncated.end(), '\n') + 1);
    cases.push_back({"truncated", truncated, {lastLine, "ends before"}});

    std::string wrongType = good;
    std::string member = "\"Difficulty\": 3";
    wrongType.replace(wrongType.find(member), member.size(), "\"Difficulty\": \"hard\"");
    cases.push_back({"wrong type", wrongType, {"Difficulty", "line 5", "expected an integer"}});

    // One y is taken from a layer with three cells, so the message must give both lengths, 2
    // against 3. The text itself is still valid JSON; only the comparison of the lists finds the
    // damage.
    LevelData shortList = level;
    shortList.Background2Poses_y.pop_back();
    cases.push_back({"a list of another length",
                     WriteLevelJson(shortList),
                     {"Background 2", "Background2Poses_y has 2 entries", "Background2Tiles has 3"}});

    LevelData shortColumn = level;
    // The other object columns have 3 entries, so this one becomes too long with 4. A surplus is
    // refused just like a shortage.
    shortColumn.objPortalEndPos_x.push_back(1.0f);
    cases.push_back(
        {"an object column of another length", WriteLevelJson(shortColumn), {"objPortalEndPos_x"}});

    LevelData climbing = level;
    // The record is well-formed and its lists agree; only the level name breaks the rules, so
    // check must validate names too.
    climbing.name = "../Tower";
    cases.push_back({"a name climbing folders", WriteLevelJson(climbing), {"../Tower"}});

    cases.push_back({"not an object", "[]", {"one JSON object"}});
    return cases;
}

TEST_F(LevelToolTest, CheckStopsAtTheFirstBadFileNamingFileMemberAndLine) {
    std::string goodPath = Save(testing::MakeFullLevel(), "Tower.json");
    for (const BadFileCase& c : BadFiles()) {
        std::string badPath = Path("Bad.json");
        WriteFile(badPath, c.content);
        // The bad file stands between two good ones. Exactly one output line means that the first
        // was reported and that the tool stopped before it reached the third.
        ToolRun run = Run({"check", goodPath, badPath, goodPath});
        EXPECT_EQ(run.exitCode, 1) << c.label;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << c.label << ": " << run.out;
        EXPECT_NE(run.err.find(badPath), std::string::npos) << c.label << ": " << run.err;
        for (const std::string& fragment : c.fragments)
            EXPECT_NE(run.err.find(fragment), std::string::npos) << c.label << ": " << run.err;
    }
    ToolRun missing = Run({"check", Path("Missing.json")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("Missing.json"), std::string::npos) << missing.err;
}

TEST_F(LevelToolTest, CheckWarnsWhenTheFileIsNamedOtherwiseThanItsLevel) {
    LevelData castle;
    castle.name = "Castle";
    // A differing file name is only a warning: the exit code stays 0 and the level is still
    // reported on the normal output. The warning names Castle.json, the file name that would match
    // the record.
    ToolRun run = Run({"check", Save(castle, "Tower.json")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("name: Castle,"), std::string::npos);
    EXPECT_NE(run.err.find("Castle.json"), std::string::npos) << run.err;
}

TEST_F(LevelToolTest, FormatWritesTheRecordExactlyAsTheGameSavesIt) {
    LevelData level = testing::MakeFullLevel();
    level.comment = "\xC3\xA9t\xC3\xA9";
    std::string expected = WriteLevelJson(level);
    // The same record, compact, reordered, with a byte-order mark and an unknown member.
    nlohmann::json json = nlohmann::json::parse(expected);
    // The JSON library keeps members sorted by name, so dump() gives another order than the
    // game's, on a single line. The unknown member must be gone from the formatted text.
    json["unknownMember"] = 1;
    std::string path = Path("Compact.json");
    WriteFile(path, "\xEF\xBB\xBF" + json.dump());

    ToolRun run = Run({"format", path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, expected);

    // The first 100 bytes are not a complete object. Output must stay empty on failure, so that a
    // redirected result never holds half a record.
    WriteFile(path, expected.substr(0, 100));
    ToolRun bad = Run({"format", path});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find(path), std::string::npos);
}

TEST_F(LevelToolTest, WrongUsageExplainsItself) {
    // The cases are no command, each command without a file, format with more than one file, and
    // an unknown command. Exit code 2 keeps these apart from a bad file's 1.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"check"}, {"format"}, {"format", "a", "b"}, {"lint", "a"}}) {
        ToolRun run = Run(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("usage: vantorra-level"), std::string::npos);
    }
}

}  // namespace
}  // namespace vantorra
