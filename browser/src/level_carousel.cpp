/*
 * Turns a scroll position into a selected level and starts that level after a fade. Update() moves
 * the bar, scales the entries and passes the selected one to TakeSelection(), which stores the
 * name used later. PlayLvl() and PracticePlayLvl() only set PlayGame and start the carrier's fade;
 * a later Update() calls HandOver() when the fade is at stage 2. LvlManager fills the list from
 * its level items and hands over by loading the scene named by the selection.
 */
#include <algorithm>

#include "browser/carousel.h"
#include "browser/level_lists.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "shell/canvas_preserver.h"

namespace vantorra {

using engine::GameObject;
using engine::Transform;

// ---- LvlSelectTemplate

void LvlSelectTemplate::ShowCredsBtn(GameObject* InfoPnl) {
    if (InfoPnl) InfoPnl->SetActive(!InfoPnl->activeSelf());
}

// With five marks, a count of 3 lights the first three and hides the number, while 7 lights all
// five and shows "x7".
void LvlSelectTemplate::ShowStars(int count) {
    const int marks = static_cast<int>(stars.size());
    for (int i = 0; i < marks; ++i)
        if (GameObject* star = stars[static_cast<size_t>(i)].get()) star->SetActive(i < count);
    if (engine::Text* more = moreStarsTxt.get()) {
        std::string number;
        if (count > marks) {
            number = "x";
            number += std::to_string(count);
        }
        more->text = number;
        more->gameObject()->SetActive(count > marks);
    }
}

std::string LvlSelectTemplate::title() const {
    engine::Text* t = titleTxt.get();
    return t ? t->text : std::string();
}

// ---- LevelCarousel

void LevelCarousel::OnEnable() { playerInput.Enable(); }
void LevelCarousel::OnDisable() { playerInput.Disable(); }

// The carrier on the assigned holder comes first, then the one Find() gives. The class needs its
// vantorra:: prefix here because the member of the same name hides it.
vantorra::CanvasPreserver* LevelCarousel::Carrier() const {
    if (GameObject* holder = CanvasPreserver.get())
        if (auto* carrier = holder->GetComponent<vantorra::CanvasPreserver>()) return carrier;
    return vantorra::CanvasPreserver::Find();
}

LvlSelectTemplate* LevelCarousel::NewEntry() {
    GameObject* original = lvlSelTemplateObj.get();
    Transform* parent = content.get();
    if (!original || !parent) return nullptr;
    GameObject* clone = engine::Instantiate(original, parent);
    clone->SetActive(true);
    clone->transform()->SetLocalScale({1.0f, 1.0f, 1.0f});
    clone->transform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
    auto* entry = clone->GetComponent<LvlSelectTemplate>();
    // Only clones with the component are listed, yet every clone stays a child of content, so this
    // list and the child count can differ.
    if (entry) lvlSelectTemplate.emplace_back(entry);
    return entry;
}

void LevelCarousel::TakeSelection(const LvlSelectTemplate& entry) {
    lvlName = entry.title();
    musicName = entry.music;
}

void LevelCarousel::Update() {
    Transform* list = content.get();
    // Counts only the references that are set, since the list may hold empty ones.
    const int entries = static_cast<int>(std::count_if(lvlSelectTemplate.begin(), lvlSelectTemplate.end(),
                                                       [](const auto& e) { return static_cast<bool>(e); }));
    if (isFileList()) {
        if (entries <= 1) lvlSelectedIndex = 0;
        for (engine::Button* button : {PlayBtn.get(), PracticePlayBtn.get(), EditBtn.get()})
            if (button) button->interactable = entries >= 1;
    }
    const int n = list ? list->childCount() : 0;
    pos = browser::SnapPositions(n);
    engine::Scrollbar* bar = scrollbar.get();
    // The handle covers one entry's share of the bar: four children give 0.25, and none or one
    // fills it.
    if (bar) bar->size = n > 1 ? 1.0f / static_cast<float>(n) : 1.0f;
    // While the button is held the bar drives scroll_pos. After release scroll_pos stays put, so
    // the selection holds steady while the bar eases to that entry's snap position.
    if (playerInput.Gameplay.MouseLeftClick.IsPressed()) {
        if (bar) scroll_pos = bar->value();
    } else {
        if (auto index = browser::SelectedIndex(pos, scroll_pos)) {
            if (bar) bar->SetValue(browser::Ease(bar->value(), pos[static_cast<size_t>(*index)]));
            if (isFileList() && entries > 1) lvlSelectedIndex = *index;
        }
    }
    // Worked out again outside the branch because the scaling below also needs it during a drag.
    const auto selected = browser::SelectedIndex(pos, scroll_pos);
    for (int i = 0; i < n; ++i) {
        Transform* child = list->GetChild(i);
        const engine::Vector3 scale = child->localScale();
        const float target = selected && *selected == i ? 1.0f : 0.8f;
        if (n == 1) continue;  // a single entry is never inside a window and keeps its scale
        child->SetLocalScale({browser::Ease(scale.x, target), browser::Ease(scale.y, target), 0.0f});
        if (selected && *selected == i)
            if (auto* entry = child->gameObject()->GetComponent<LvlSelectTemplate>()) TakeSelection(*entry);
    }

    vantorra::CanvasPreserver* carrier = Carrier();
    // PlayGame limits the hand-over to a fade this list started, and clearing it keeps the next
    // frames from handing over again.
    if (carrier && carrier->fadeStage == 2 && PlayGame) {
        if (GameObject* c = canvas.get()) c->SetActive(false);
        HandOver(*carrier);
        PlayGame = false;
    }
}

// Without a carrier nothing is changed, so PlayGame cannot stay set with no fade to finish it.
void LevelCarousel::StartFade(bool practice, bool manual) {
    vantorra::CanvasPreserver* carrier = Carrier();
    if (!carrier) return;
    PlayGame = true;
    carrier->fadeTimer = static_cast<float>(engine::Time::unscaledTime);
    carrier->fadeStage = 1;
    carrier->isPracticePlay = practice;
    // A normal run leaves the manual flag at its earlier value, so it means something only
    // together with isPracticePlay.
    if (practice) carrier->isPracticeManual = manual;
}

void LevelCarousel::PlayLvl() {
    if (isFileList() && lvlName.empty()) return;
    StartFade(false, false);
    if (!isFileList()) engine::PlayerPrefs::SetInt("HasPlayed", 1);
}

void LevelCarousel::PracticePlayLvl(bool isPracticeManual) {
    if (isFileList() && lvlName.empty()) return;
    StartFade(true, isPracticeManual);
}

// ---- LvlManager

void LvlManager::Start() {
    // The entries must exist before LoadLvls(), which pairs items and entries by index.
    for (size_t i = 0; i < lvlItemSO.size(); ++i) NewEntry();
    LoadLvls();
    // Update() skips the selection when there is a single child, so the first title is taken here
    // to give PlayLvl() a name.
    if (Transform* list = content.get(); list && list->childCount() > 0)
        if (auto* first = list->GetChild(0)->gameObject()->GetComponent<LvlSelectTemplate>())
            lvlName = first->title();
}

void LvlManager::LoadLvls() {
    if (lvlSelectTemplate.empty() || lvlItemSO.empty()) return;
    for (size_t i = 0; i < lvlItemSO.size() && i < lvlSelectTemplate.size(); ++i) {
        LvlSelectTemplate* entry = lvlSelectTemplate[i].get();
        if (!entry) continue;
        const LvlItemSO& item = lvlItemSO[i];
        if (entry->titleTxt) entry->titleTxt->text = item.Title;
        if (entry->commentTxt) entry->commentTxt->text = item.Comment;
        // Progress and attempts are stored under the title, so a level whose title changes no
        // longer finds its old values.
        if (entry->completionTxt)
            entry->completionTxt->text =
                browser::CompletionText(engine::PlayerPrefs::GetFloat("LvlProgress" + item.Title));
        if (entry->attemptsTxt)
            entry->attemptsTxt->text =
                std::to_string(engine::PlayerPrefs::GetInt("LvlAttempts" + item.Title));
        entry->difficulty = item.Difficulty;
        entry->ShowStars(item.Difficulty);
    }
}

void LvlManager::TakeSelection(const LvlSelectTemplate& entry) { lvlName = entry.title(); }

// The title doubles as the scene name, so the carrier is not needed to name the level.
void LvlManager::HandOver(vantorra::CanvasPreserver&) { engine::SceneManager::LoadScene(lvlName); }

}  // namespace vantorra
