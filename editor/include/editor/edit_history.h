#pragma once
// The editor's undo history: every change to the playfield is an EditAction that can be undone
// and redone. Actions recorded between BeginGroup and EndGroup (a whole stroke, line or
// rectangle) form one step. The history keeps at most `capacity` steps (the oldest are dropped);
// recording a new step after undoing drops the steps that could have been redone.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "engine/tilemap.h"

namespace vantorra {

class EditAction {
   public:
    virtual ~EditAction() = default;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // Takes `later` (recorded next in the same group) into this action when it changes the same
    // thing; false leaves it an action of its own.
    virtual bool Absorb(const EditAction& /*later*/) { return false; }
};

// Cell changes on one tilemap: each cell's content before and after. Undo puts back the first
// "before" of each cell, Redo the last "after".
class TileEdit final : public EditAction {
   public:
    explicit TileEdit(engine::Tilemap& map) : map_(&map) {}
    // Applies `changes` to the map (as Tilemap::SetTiles does), remembering what they replace.
    void Apply(std::span<const engine::TileChangeData> changes);
    bool empty() const { return before_.empty(); }
    engine::Tilemap* map() const { return map_; }
    void Undo() override;
    void Redo() override;

   private:
    static engine::TileChangeData ChangeOf(const engine::Tilemap& map, engine::Vector3Int cell);
    engine::Tilemap* map_;
    std::vector<engine::TileChangeData> before_, after_;
};

class EditHistory {
   public:
    static constexpr size_t kDefaultCapacity = 1000;
    explicit EditHistory(size_t capacity = kDefaultCapacity) : capacity_(capacity > 0 ? capacity : 1) {}
    // A copy (a cloned editor) starts with an empty history of the same capacity.
    EditHistory(const EditHistory& other) : capacity_(other.capacity_) {}
    EditHistory& operator=(const EditHistory& other) {
        if (this != &other) {
            Clear();
            capacity_ = other.capacity_;
        }
        return *this;
    }

    // Opens a group (groups nest; the outermost EndGroup closes the step). A group with no
    // actions leaves no step.
    void BeginGroup();
    void EndGroup();
    bool InGroup() const { return depth_ > 0; }
    // Records an action already applied. Outside a group it is a step of its own.
    void Record(std::unique_ptr<EditAction> action);
    // Cell changes on `map`, applied and recorded; inside a group consecutive changes on the same
    // map join one action.
    void ApplyTiles(engine::Tilemap& map, std::span<const engine::TileChangeData> changes);

    // Undo and Redo close an open group first; they return false when there is nothing to do.
    bool Undo();
    bool Redo();
    bool CanUndo() const { return !done_.empty() || (depth_ > 0 && !open_.empty()); }
    bool CanRedo() const { return !undone_.empty(); }
    size_t UndoCount() const { return done_.size(); }
    size_t RedoCount() const { return undone_.size(); }
    void Clear();
    // Rises with every step recorded, undone or redone, and with Clear.
    uint64_t version() const { return version_; }

   private:
    uint64_t version_ = 0;
    using Step = std::vector<std::unique_ptr<EditAction>>;
    void PushStep(Step step);
    size_t capacity_;
    int depth_ = 0;
    Step open_;
    std::deque<Step> done_;
    std::vector<Step> undone_;
};

}  // namespace vantorra
