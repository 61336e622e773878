#pragma once
// A level selection for the list tests: the carrier, a scroll bar, a content object and an entry
// template with every label and five star marks, in a fresh data folder.

#include <gtest/gtest.h>

#include <string>

#include "browser/level_lists.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "levels/level_data.h"
#include "test_support/frame_test.h"

namespace browser_test {

class ListTest : public test_support::FrameTest {
   protected:
    ListTest();

    // A level record named `name` with the given comment and difficulty.
    static vantorra::LevelData Level(const std::string& name, int difficulty = 1,
                                     const std::string& comment = "");
    // Writes `level` into `folder` as name + ".json"; returns the file's text.
    static std::string WriteLevel(const std::string& folder, const vantorra::LevelData& level);

    // The list component on a new object wired to this selection (Start runs on the next frame).
    template <class List>
    List* MakeList() {
        auto* go = engine::GameObject::Create(std::string(List{}.TypeName()));
        auto* list = go->AddComponent<List>();
        list->lvlSelTemplateObj = entryTemplate;
        list->content = content;
        list->scrollbar = scrollbar;
        list->canvas = menuCanvas;
        return list;
    }
    std::string Title(int child) const;
    engine::Text* Label(int child, const char* name) const;
    float ScaleX(int child) const;

    vantorra::CanvasPreserver* carrier = nullptr;
    engine::GameObject* menuCanvas = nullptr;
    engine::GameObject* entryTemplate = nullptr;
    engine::Transform* content = nullptr;
    engine::Scrollbar* scrollbar = nullptr;
};

}  // namespace browser_test
