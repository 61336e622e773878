/*
 * Resets the save system around each test and builds the sample level the level tests share. The
 * level is filled layer by layer and then object by object, with values computed from the indexes,
 * so that swapped layers, cells or columns show up in a comparison. Nothing is random, so two
 * calls give equal records, and tests may rely on its counts.
 */
#include "levels_test_support.h"

#include "levels/save_system.h"

namespace vantorra::testing {

FreshSaveSystem::FreshSaveSystem() { SaveSystem::ResetForTests(); }

FreshSaveSystem::~FreshSaveSystem() { SaveSystem::ResetForTests(); }

LevelData MakeFullLevel() {
    LevelData level;
    level.name = "Tower";
    level.userName = "Maker";
    level.comment = "Climb to the top";
    level.Difficulty = 3;
    level.music = "Track 2";
    level.endPos = 250.5f;
    level.baseColor = {0.25f, 0.5f, 0.75f, 1.0f};
    level.whichBackground = 2;
    int layerIndex = 0;
    for (const LevelLayer& layer : kLevelLayers) {
        auto offset = static_cast<float>(layerIndex);
        // Even layers get 2 cells and odd ones 3. The five lists of a layer grow together in the
        // loop below, so their lengths agree. Dividing by 32 and 64 is exact in a float, for
        // example 1/32 = 0.03125.
        int cells = 2 + layerIndex % 2;
        for (int cell = 0; cell < cells; ++cell) {
            (level.*layer.tiles).push_back(std::string(layer.sceneName) + "Tile" + std::to_string(cell));
            (level.*layer.posesX).push_back(cell - layerIndex);
            (level.*layer.posesY).push_back(layerIndex * 10 + cell);
            (level.*layer.colors)
                .push_back({offset / 32.0f, 0.5f, 1.0f - offset / 64.0f, cell ? 1.0f : 0.5f});
            engine::Matrix4x4 transform = engine::Matrix4x4::TRS(
                {0.125f * static_cast<float>(cell), 0, 0}, 90.0f * static_cast<float>(cell), {1, -1, 1});
            transform(3, 0) = offset;  // some weight on every element
            (level.*layer.transforms).push_back(transform);
        }
        ++layerIndex;
    }
    for (int i = 0; i < 3; ++i) {
        auto f = static_cast<float>(i);
        PlacedObject object;
        object.name = i == 0 ? "Portal(Clone)" : i == 1 ? "Zoomer(Clone)" : "ColorChanger(Clone)";
        object.x = 1.5f + f;
        object.y = 20.25f * f;
        object.rotationZ = 45.0f * f;
        object.switchLeft = i == 2;
        object.zoomMagnitude = i == 1 ? 6.5f : 0.0f;
        object.zoomLerpTime = i == 1 ? 0.3f : 0.0f;
        object.zoomBackToDefault = i == 1;
        object.rotateMagnitude = 10.0f * f;
        object.rotateLerpTime = 0.5f * f;
        // Only the colour changer is given colours, and only the portal an exit further down; for
        // the others these fields keep their defaults.
        if (i == 2) {
            object.colorForBack = engine::Color{0.2f, 0.1f, 0.7f, 1.0f};
            object.colorForTint = engine::Color{0.9f, 0.8f, 0.1f, 1.0f};
            object.colorChangeTime = 1.25f;
            object.changeColor = true;
        }
        object.changeTint = i != 1;
        if (i == 0) {
            object.portalEndX = -3.0f;
            object.portalEndY = 42.0f;
        }
        // One call per object extends the object columns together, which keeps row i of each
        // column on the same object.
        AppendObject(level, object);
    }
    return level;
}

}  // namespace vantorra::testing
