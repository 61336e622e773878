/*
 * Builds the scene the list tests run against, and gives them shortcuts for making level records,
 * storing them and reading back the entries a list has produced. The constructor puts canvas,
 * content, scroll bar and entry template in place before a test body runs, so MakeList can hand
 * those same objects to the list under test. Level and WriteLevel prepare its input; Label, Title
 * and ScaleX then inspect the children of content by index.
 */
#include "list_fixture.h"

#include "levels/level_file.h"
#include "levels/level_store.h"
#include "shell/canvas_preserver.h"

namespace browser_test {

using engine::GameObject;

namespace {
// Label searches an entry's children by object name, so the names passed here must match the ones
// the tests ask for.
engine::Text* AddLabel(GameObject* parent, const char* name) {
    auto* go = GameObject::Create(name, parent->transform());
    go->AddComponent<engine::RectTransform>();
    return go->AddComponent<engine::Text>();
}
}  // namespace

ListTest::ListTest() {
    carrier = vantorra::BuildCanvasHolder();
    menuCanvas = carrier->canvas.get();
    auto* list = GameObject::Create("Content", menuCanvas->transform());
    list->AddComponent<engine::RectTransform>();
    content = list->transform();
    auto* bar = GameObject::Create("Scrollbar", menuCanvas->transform());
    bar->AddComponent<engine::RectTransform>();
    scrollbar = bar->AddComponent<engine::Scrollbar>();

    entryTemplate = world.CreateTemplate("LvlSelectTemplate");
    entryTemplate->AddComponent<engine::RectTransform>();
    auto* entry = entryTemplate->AddComponent<vantorra::LvlSelectTemplate>();
    entry->titleTxt = AddLabel(entryTemplate, "Title");
    entry->commentTxt = AddLabel(entryTemplate, "Comment");
    entry->completionTxt = AddLabel(entryTemplate, "Completion");
    entry->attemptsTxt = AddLabel(entryTemplate, "Attempts");
    entry->musicInfo = AddLabel(entryTemplate, "Music");
    entry->moreStarsTxt = AddLabel(entryTemplate, "MoreStars");
    // Star0 to Star4 go into the vector in that order, so index i is the object named "Star" + i.
    for (int i = 0; i < 5; ++i) {
        auto* star = GameObject::Create("Star" + std::to_string(i), entryTemplate->transform());
        star->AddComponent<engine::RectTransform>();
        entry->stars.emplace_back(star);
    }
}

// The track name follows from the level name: "Cave" gets "TrackCave", so differently named
// records also differ in music.
vantorra::LevelData ListTest::Level(const std::string& name, int difficulty, const std::string& comment) {
    vantorra::LevelData level;
    level.name = name;
    level.comment = comment;
    level.Difficulty = difficulty;
    level.music = "Track" + name;
    level.baseColor = {0.2f, 0.4f, 0.6f, 1.0f};
    level.whichBackground = 2;
    return level;
}

// The folder is made before the write, and the file name comes from level.name, so two levels of
// one name share a path.
std::string ListTest::WriteLevel(const std::string& folder, const vantorra::LevelData& level) {
    const std::string text = vantorra::WriteLevelJson(level);
    vantorra::LevelStore::EnsureFolder(folder);
    vantorra::LevelStore::WriteLevelText(vantorra::LevelStore::LevelFilePath(folder, level.name), text);
    return text;
}

engine::Text* ListTest::Label(int child, const char* name) const {
    engine::Transform* label = content->GetChild(child)->Find(name);
    return label ? label->gameObject()->GetComponent<engine::Text>() : nullptr;
}

// Needs an entry whose "Title" child has a Text, because Label returns null without one.
std::string ListTest::Title(int child) const { return Label(child, "Title")->text; }

float ListTest::ScaleX(int child) const { return content->GetChild(child)->localScale().x; }

}  // namespace browser_test
