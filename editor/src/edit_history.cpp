// The editor's undo history and its cell changes.
#include "editor/edit_history.h"

#include <algorithm>
#include <utility>

namespace vantorra {

using engine::TileChangeData;
using engine::Tilemap;
using engine::Vector3Int;

// ---------------------------------------------------------------- TileEdit

TileChangeData TileEdit::ChangeOf(const Tilemap& map, Vector3Int cell) {
    // An empty cell is recorded with a null tile and no colour or matrix, so undoing a paint there
    // clears it again.
    const engine::TileBase* tile = map.GetTile(cell);
    if (!tile) return TileChangeData{cell, nullptr};
    return TileChangeData{cell, tile, map.GetColor(cell), map.GetTransformMatrix(cell)};
}

// The old cells are read in the loop and the map is written once after it; writing earlier would
// record new tiles as the "before". A cell painted A to B and then B to C ends as before A, after
// C.
void TileEdit::Apply(std::span<const TileChangeData> changes) {
    for (const TileChangeData& change : changes) {
        const auto known = [&](const TileChangeData& c) { return c.position == change.position; };
        // A cell changed twice in one action keeps its first "before" and its last "after".
        if (std::find_if(before_.begin(), before_.end(), known) == before_.end())
            before_.push_back(ChangeOf(*map_, change.position));
        else
            std::erase_if(after_, known);
        after_.push_back(change);
    }
    map_->SetTiles(changes);
}

void TileEdit::Undo() { map_->SetTiles(before_); }
void TileEdit::Redo() { map_->SetTiles(after_); }

// ---------------------------------------------------------------- EditHistory

void EditHistory::BeginGroup() { ++depth_; }

void EditHistory::EndGroup() {
    // A surplus call is ignored, which also covers groups that Undo or Redo closed early.
    if (depth_ == 0) return;
    if (--depth_ > 0) return;
    // Only the outermost end makes a step. An empty group makes none and so keeps the redo steps.
    if (!open_.empty()) PushStep(std::exchange(open_, {}));
}

// Stores an action whose change the caller makes itself; nothing is applied here.
void EditHistory::Record(std::unique_ptr<EditAction> action) {
    if (!action) return;
    if (depth_ > 0) {
        if (open_.empty() || !open_.back()->Absorb(*action)) open_.push_back(std::move(action));
        return;
    }
    Step step;
    step.push_back(std::move(action));
    PushStep(std::move(step));
}

void EditHistory::ApplyTiles(Tilemap& map, std::span<const TileChangeData> changes) {
    if (changes.empty()) return;
    // Only the newest open action is extended, so edits of different maps keep their order.
    if (depth_ > 0 && !open_.empty())
        if (auto* last = dynamic_cast<TileEdit*>(open_.back().get()); last && last->map() == &map) {
            last->Apply(changes);
            return;
        }
    auto edit = std::make_unique<TileEdit>(map);
    edit->Apply(changes);
    Record(std::move(edit));
}

void EditHistory::PushStep(Step step) {
    ++version_;
    // New work ends the redo branch.
    undone_.clear();
    done_.push_back(std::move(step));
    while (done_.size() > capacity_) done_.pop_front();
}

bool EditHistory::Undo() {
    if (depth_ > 0) {
        // Closes all nested groups at once, so the unfinished work becomes the step that is
        // undone.
        depth_ = 1;
        EndGroup();
    }
    if (done_.empty()) return false;
    Step step = std::move(done_.back());
    done_.pop_back();
    // Backwards, because a later action may have changed what an earlier one set.
    for (auto it = step.rbegin(); it != step.rend(); ++it) (*it)->Undo();
    // Undo counts as a change too: the version never goes back, so autosave notices it.
    ++version_;
    undone_.push_back(std::move(step));
    return true;
}

bool EditHistory::Redo() {
    if (depth_ > 0) {
        depth_ = 1;
        // If the open group held work, this push empties the redo list and Redo returns false.
        EndGroup();
    }
    if (undone_.empty()) return false;
    Step step = std::move(undone_.back());
    undone_.pop_back();
    for (auto& action : step) action->Redo();
    ++version_;
    done_.push_back(std::move(step));
    return true;
}

void EditHistory::Clear() {
    depth_ = 0;
    open_.clear();
    done_.clear();
    undone_.clear();
    ++version_;
}

}  // namespace vantorra
