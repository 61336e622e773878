// BuildingCreator: the drawing tools (single cells, lines and rectangles with their preview), the
// brush transform and colour, and the target-layer rule.
#include <string>

#include "editor/building_creator.h"
#include "engine/log.h"
#include "engine/tilemap.h"
#include "engine/ui.h"

namespace vantorra {

using engine::Tilemap;
using engine::Vector3Int;

namespace {

// Applies a typed brush value: the clamped number, or nothing (logged) when the text is none.
bool ReadTyped(const std::string& text, float lo, float hi, float& value, const char* what) {
    // An unreadable text returns before value is written, so the brush keeps its former setting. A
    // readable one beyond the limits is accepted and pulled to the nearer limit.
    const std::optional<float> number = editor_rules::ParseNumber(text);
    if (!number) {
        engine::Log::Warning(std::string("BuildingCreator: the typed ") + what + " \"" + text +
                             "\" is not a number");
        return false;
    }
    value = engine::mathf::Clamp(*number, lo, hi);
    return true;
}

// Calls f(cell) over an inclusive range, X from its minimum to its maximum and, within each X,
// Y from minimum to maximum.
template <class F>
void ForEachCell(const engine::BoundsInt& range, F&& f) {
    // The far corner is position plus size and is itself visited: x from 2 with size 3 covers 2,
    // 3, 4 and 5, and size 0 still covers one cell.
    const engine::BoundsInt box = editor_rules::InclusiveRange(range.position, range.position + range.size);
    for (int x = box.position.x; x <= box.position.x + box.size.x; ++x)
        for (int y = box.position.y; y <= box.position.y + box.size.y; ++y) f(Vector3Int{x, y, 0});
}

}  // namespace

// ---------------------------------------------------------------- the brush

engine::Color BuildingCreator::BrushColor() const {
    // A missing slider counts as 1, so without sliders the tile keeps its own colours. The brush
    // is fully opaque.
    auto value = [](const engine::Ref<engine::Slider>& slider) { return slider ? slider->value() : 1.0f; };
    return {value(redSlider), value(greenSlider), value(blueSlider), 1.0f};
}

// Serves the preview map and bypasses the history. DrawItem and DrawBounds build the same tile
// data but hand it to history_, so a change to what the brush writes must be made in all three
// places.
void BuildingCreator::WriteBrush(Tilemap& map, Vector3Int cell) const {
    // Lock flags are ignored: the cell keeps exactly the brush's colour and transform.
    map.SetTile(engine::TileChangeData{
        cell, tileBase, BrushColor(), editor_rules::BrushMatrix(rotation, scalex, scaley, offsetx, offsety)});
}

void BuildingCreator::ClearPreview() {
    // Called often, also while the pointer is pressed over the UI, so an empty preview is not
    // cleared again.
    if (Tilemap* preview = previewMap.get(); preview && preview->tileCount() > 0) preview->ClearAllTiles();
}

void BuildingCreator::RotateBtn(float step) {
    PlayClick();
    // NextRotation must see whether the present angle was typed, so the flag is cleared only after
    // the call.
    rotation = editor_rules::NextRotation(rotation, step, customRotation);
    customRotation = false;
}

void BuildingCreator::ChangeRotation(const std::string& text) {
    // The flag goes up only for an accepted number; a rejected text leaves both the angle and the
    // flag alone.
    if (ReadTyped(text, editor_rules::kMinRotation, editor_rules::kMaxRotation, rotation, "rotation"))
        customRotation = true;
}

void BuildingCreator::ChangeOffsetX(const std::string& text) {
    ReadTyped(text, editor_rules::kMinOffset, editor_rules::kMaxOffset, offsetx, "offset");
}

void BuildingCreator::ChangeOffsetY(const std::string& text) {
    ReadTyped(text, editor_rules::kMinOffset, editor_rules::kMaxOffset, offsety, "offset");
}

void BuildingCreator::ChangeScaleX(const std::string& text) {
    ReadTyped(text, editor_rules::kMinScale, editor_rules::kMaxScale, scalex, "scale");
}

void BuildingCreator::ChangeScaleY(const std::string& text) {
    ReadTyped(text, editor_rules::kMinScale, editor_rules::kMaxScale, scaley, "scale");
}

void BuildingCreator::ChangeDrawType(engine::Text* label) {
    PlayClick();
    static constexpr PlaceObjectType kModes[3] = {PlaceObjectType::Line, PlaceObjectType::Rectangle,
                                                  PlaceObjectType::Single};
    static constexpr const char* kNames[3] = {"Line", "Rectangle", "Single"};
    // A counter outside 0 to 2 is treated as 2. For example 5 selects Single, and the next press
    // wraps to 0, which is Line.
    const int step = PlaceTypeCounter >= 0 && PlaceTypeCounter <= 2 ? PlaceTypeCounter : 2;
    placeType = kModes[step];
    if (label) label->text = kNames[step];
    // Stores the mode for the next press, so the counter runs one step ahead of placeType.
    PlaceTypeCounter = (step + 1) % 3;
}

// ---------------------------------------------------------------- layers

Tilemap* BuildingCreator::TargetLayer() const {
    // Without a selected entry the Platforms category applies, which lets the clipboard commands
    // find a layer while nothing is selected.
    const Category category = selectedObj ? selectedObj->category : Category::Platforms;
    const std::string_view name = editor_rules::TargetLayerName(layerSelected, category, isIn2);
    // Pairs the layer names that TargetLayerName can be matched against with the scene's
    // references. A name absent from this table can not be drawn on, whatever the rule returns.
    const std::pair<std::string_view, const engine::Ref<Tilemap>*> layers[] = {
        {"Platforms", &Platforms},
        {"PlayerKillers", &PlayerKillers},
        {"Lava", &Lava},
        {"LavaTiles", &LavaTiles},
        {"Platforms2", &Platforms2},
        {"PlayerKillers2", &PlayerKillers2},
        {"Lava2", &Lava2},
        {"LavaTiles2", &LavaTiles2},
        {"Background 1", &Background_1},
        {"Background 2", &Background_2},
        {"Background 3", &Background_3},
        {"Background 4", &Background_4},
        {"Background 5", &Background_5},
        {"Foreground 1", &Foreground_1},
        {"Foreground 2", &Foreground_2},
        {"Foreground 3", &Foreground_3},
        {"Foreground 4", &Foreground_4},
        {"Foreground 5", &Foreground_5},
        {"Mode6Line", &line},
        {"PlayerLights", &lightLayer},
    };
    // A matching row whose reference is empty also gives null, so callers must test the result.
    for (const auto& [sceneName, ref] : layers)
        if (sceneName == name) return ref->get();
    return nullptr;
}

// Besides the layers TargetLayer can return, this lists the two ReflectiveStuff layers. A new
// layer needs an entry here and, if strokes should reach it, a row in TargetLayer too. Empty
// references are left out, so positions in the result do not identify a layer.
std::vector<Tilemap*> BuildingCreator::LevelLayers() const {
    std::vector<Tilemap*> out;
    for (const engine::Ref<Tilemap>* ref :
         {&Platforms,      &PlayerKillers, &Lava,         &LavaTiles,        &ReflectiveStuff, &Platforms2,
          &PlayerKillers2, &Lava2,         &LavaTiles2,   &ReflectiveStuff2, &Background_1,    &Background_2,
          &Background_3,   &Background_4,  &Background_5, &Foreground_1,     &Foreground_2,    &Foreground_3,
          &Foreground_4,   &Foreground_5,  &line,         &lightLayer})
        if (Tilemap* map = ref->get()) out.push_back(map);
    return out;
}

// ---------------------------------------------------------------- drawing

void BuildingCreator::UpdatePreview() {
    if (isPressingUI) return;
    // While a line or rectangle is being dragged its range owns the preview: a pointer wandering
    // outside the playfield leaves it as it was.
    if (holdActive && rangePreviewed_ && placeType != PlaceObjectType::Single) return;
    Tilemap* preview = previewMap.get();
    if (!preview) return;
    // The old cell is cleared before the new one is written, so the brush still shows if both are
    // the same cell. With no tile chosen, only the clearing happens.
    preview->SetTile(engine::TileChangeData{lastGridPosition, nullptr});
    if (tileBase) WriteBrush(*preview, currentGridPosition);
}

void BuildingCreator::HandleDrawing() {
    if (isPressingUI || isMove) return;
    // Tests the cell under the pointer only. Once the pointer leaves the playfield, a line or
    // rectangle keeps the last range it had inside.
    if (!editor_rules::InsidePlayfield(CellCorner(currentGridPosition), levelSize) || !selectedObj) return;
    switch (placeType) {
        case PlaceObjectType::Line:
            // Lines and rectangles only update the preview here and reach the level in
            // HandleDrawRelease, while single cells are written to the layer at once.
            LineRenderer();
            break;
        case PlaceObjectType::Rectangle:
            RectangleRenderer();
            break;
        default:
            DrawItem();
            break;
    }
}

void BuildingCreator::DrawItem() {
    if (isPressingUI || isMove) return;
    Tilemap* target = TargetLayer();
    if (!target) return;
    // Tested before tileBase, because in erase mode tileBase is the erase tile and must not be
    // painted into the level.
    if (delete_) {
        const engine::TileChangeData erase{currentGridPosition, nullptr};
        // Erasing an empty cell is skipped, so dragging over bare ground adds nothing to the
        // history.
        if (target->HasTile(currentGridPosition)) history_.ApplyTiles(*target, {&erase, 1});
    } else if (tileBase) {
        const engine::TileChangeData paint{
            currentGridPosition, tileBase, BrushColor(),
            editor_rules::BrushMatrix(rotation, scalex, scaley, offsetx, offsety)};
        history_.ApplyTiles(*target, {&paint, 1});
    }
}

void BuildingCreator::LineRenderer() {
    // The whole range is drawn again from the start of the hold, so the cells of a longer or
    // differently turned line do not linger when the pointer comes back.
    ClearPreview();
    bounds = editor_rules::LineRange(holdStartPosition, currentGridPosition);
    // Tells UpdatePreview to leave the preview alone and HandleDrawRelease that bounds belongs to
    // this drag.
    rangePreviewed_ = true;
    DrawBoundsPreview(previewMap.get());
}

void BuildingCreator::RectangleRenderer() {
    ClearPreview();
    // Differs from the line only in how the range is formed. The result stays in bounds, which
    // DrawBounds later writes to the layer.
    bounds = editor_rules::RectangleRange(holdStartPosition, currentGridPosition);
    rangePreviewed_ = true;
    DrawBoundsPreview(previewMap.get());
}

void BuildingCreator::DrawBoundsPreview(Tilemap* map) {
    // The erase tile counts as a brush here, so an erasing range is visible before it is applied.
    if (isPressingUI || isMove || !map || !tileBase) return;
    // The preview never erases: while erasing it shows the erase tile over the range.
    ForEachCell(bounds, [&](Vector3Int cell) { WriteBrush(*map, cell); });
}

void BuildingCreator::HandleDrawRelease() {
    if (isPressingUI || isMove || !selectedObj) return;
    if (placeType != PlaceObjectType::Line && placeType != PlaceObjectType::Rectangle) return;
    // A drag that never reached the playfield has no range of its own.
    if (!rangePreviewed_) return;
    // Cleared before drawing, so a second release without a new range writes nothing.
    rangePreviewed_ = false;
    // Uses the range last previewed rather than the pointer's present cell, so what is written is
    // what was shown.
    DrawBounds(TargetLayer());
    ClearPreview();
}

void BuildingCreator::DrawBounds(Tilemap* map) {
    if (isPressingUI || isMove || !map) return;
    // One batch for the whole range: the layer's mesh and collider rebuild each changed chunk once.
    std::vector<engine::TileChangeData> changes;
    // Read once, since the sliders do not change during the loop.
    const engine::Color color = BrushColor();
    ForEachCell(bounds, [&](Vector3Int cell) {
        // In erase mode every cell of the range gets a null tile, including those already empty;
        // DrawItem, by contrast, checks its cell first.
        if (delete_)
            changes.push_back({cell, nullptr});
        else
            changes.push_back({cell, tileBase, color,
                               editor_rules::BrushMatrix(rotation, scalex, scaley, offsetx, offsety)});
    });
    history_.ApplyTiles(*map, changes);
}

}  // namespace vantorra
