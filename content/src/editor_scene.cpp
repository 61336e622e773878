// "EditorScene": the run rig of the level scenes (inactive, for test play), the editor's preview
// layer, start marker, grid backdrop and playfield borders, the editor controller and its canvas.
//
// Scene values of the editor: the view starts 2 units above the start marker with a lens size of
// 14 (zoom 1 to 50); while editing the main camera draws the world itself (the second camera,
// which carries the rotation effect of test play, is off); the preview layer draws over every
// layer at 60 % opacity; the brush starts white, unrotated, at scale 1.
#include "content/editor_scene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "content/audio_assets.h"
#include "content/player_rig.h"
#include "content/tile_catalogue.h"
#include "editor/building_creator.h"
#include "editor_scene_ui.h"
#include "engine/art.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/render.h"
#include "engine/sprite.h"
#include "engine/tilemap.h"
#include "engine/world.h"
#include "level_run_rig.h"
#include "levels/level_store.h"
#include "levels/tilemap_manager.h"
#include "play/in_game_manager.h"
#include "shell/audio_manager.h"
#include "shell/canvas_preserver.h"

namespace vantorra::content {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kEditorLens = 14.0f;
constexpr float kViewAboveStart = 2.0f;    // the start marker shows above the palette
constexpr float kGridTile = 4.0f;          // cells per side of one grid picture
constexpr float kBorderTop = 1600.0f;      // the playfield borders reach past the longest level
constexpr int kPreviewSortingOrder = 100;  // over every layer and object
constexpr const char* kGridArt = "editor_grid";

// The level the next editor scene opens (set by PrepareEditLevel).
std::string& PendingEditLevel() {
    static std::string name;
    return name;
}

engine::AudioClipRef ClickClip() {
    static const engine::AudioClipRef clip = [] {
        const std::string path = AudioClipPath("Click");
        return path.empty() ? nullptr : engine::AudioClip::Load(path, "Click");
    }();
    return clip;
}

// The erase tile: the brush while erasing, shown only in the preview (it is in no catalogue).
const engine::TileBase* EraseTile() {
    static const std::unique_ptr<engine::TileBase> tile = [] {
        auto t = std::make_unique<engine::TileBase>();
        t->name = "EraseTile";
        t->sprite = engine::MakeSprite("EraseTile", "icon_close", {0.8f, 0.8f});
        t->color = Color{1.0f, 0.3f, 0.35f, 1.0f};
        t->colliderType = engine::TileColliderType::None;
        return t;
    }();
    return tile.get();
}

void RegisterGridArt() {
    engine::ArtCatalogue& catalogue = engine::ArtCatalogue::Instance();
    if (catalogue.Has(kGridArt)) return;
    engine::ArtDefinition art;
    art.key = kGridArt;
    art.width = art.height = 256;
    art.draw = [](engine::ArtCanvas& c) {
        // Cell lines, a stronger one every four cells; the edges are halves of lines shared with
        // the neighbouring copies.
        for (int k = 0; k <= 4; ++k) {
            const float at = static_cast<float>(k) / 4.0f;
            const bool major = k == 0 || k == 4;
            const Color ink{1.0f, 1.0f, 1.0f, major ? 0.26f : 0.14f};
            const float width = major ? 0.012f : 0.008f;
            c.Stroke([at](Vector2 p) { return p.x - at; }, width, ink);
            c.Stroke([at](Vector2 p) { return p.y - at; }, width, ink);
        }
    };
    catalogue.Register(std::move(art));
}

// A cell grid behind the playfield that covers exactly the view, in whole grid pictures, so it
// costs a few hundred quads at any zoom.
class EditorGridBackdrop : public engine::Component {
    ENGINE_COMPONENT(EditorGridBackdrop)
   public:
    void LateUpdate() override {
        const engine::Camera* camera = engine::Camera::main();
        auto* sprite = GetComponent<engine::SpriteRenderer>();
        if (!camera || !sprite) return;
        const engine::Camera::ViewBounds view = camera->viewBounds();
        const float x0 = std::floor(view.min.x / kGridTile) * kGridTile;
        const float y0 = std::floor(view.min.y / kGridTile) * kGridTile;
        const float x1 = std::ceil(view.max.x / kGridTile) * kGridTile;
        const float y1 = std::ceil(view.max.y / kGridTile) * kGridTile;
        sprite->size = {x1 - x0, y1 - y0};
        transform()->SetPosition({(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 20.0f});
    }
};

void BuildBackdrop() {
    RegisterGridArt();
    GameObject* grid = GameObject::Create("EditorGrid");
    auto* sprite = grid->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = engine::MakeSprite(kGridArt, kGridArt, {kGridTile, kGridTile});
    sprite->drawMode = engine::SpriteRenderer::DrawMode::Tiled;
    sprite->color = Color{0.6f, 0.75f, 1.0f, 1.0f};
    sprite->sortingOrder = -60;  // behind every layer, over the background
    grid->AddComponent<EditorGridBackdrop>();

    // The playfield's edges: nothing is drawn past them.
    const float x = editor_rules::kPlayfieldHalfWidth, bottom = editor_rules::kPlayfieldBottom;
    GameObject* borders = GameObject::Create("PlayfieldBorders");
    auto* edges = borders->AddComponent<engine::LineRenderer>();
    edges->positions = {{-x, kBorderTop, 0.0f}, {-x, bottom, 0.0f}, {x, bottom, 0.0f}, {x, kBorderTop, 0.0f}};
    edges->startWidth = edges->endWidth = 0.25f;
    edges->startColor = edges->endColor = Color{1.0f, 0.35f, 0.45f, 0.7f};
    edges->sortingOrder = -55;
}

GameObject* BuildStartMarker() {
    RegisterPlayerArt();
    GameObject* marker = GameObject::Create(editor_scene::kStartMarker);
    auto* glow = marker->AddComponent<engine::SpriteRenderer>();
    glow->sprite = engine::MakeSprite("StartMarker", kArtMode1, {1.2f, 1.2f});
    glow->color = Color{0.4f, 1.0f, 0.9f, 0.9f};
    glow->sortingOrder = 30;
    GameObject* label = GameObject::Create("StartLabel", marker->transform());
    label->transform()->SetLocalPosition({0.0f, 1.3f, 0.0f});
    auto* text = label->AddComponent<engine::TextMesh>();
    text->text = "START";
    text->fontSize = 0.6f;
    text->color = Color{0.4f, 1.0f, 0.9f, 0.9f};
    text->sortingOrder = 31;
    return marker;
}

engine::Tilemap* LayerNamed(const char* sceneName) {
    GameObject* go = GameObject::Find(sceneName);
    return go ? go->GetComponent<engine::Tilemap>() : nullptr;
}

void WireLayers(BuildingCreator& bc, GameObject* grid) {
    bc.Platforms = LayerNamed("Platforms");
    bc.PlayerKillers = LayerNamed("PlayerKillers");
    bc.Lava = LayerNamed("Lava");
    bc.LavaTiles = LayerNamed("LavaTiles");
    bc.ReflectiveStuff = LayerNamed("ReflectiveStuff");
    bc.Platforms2 = LayerNamed("Platforms2");
    bc.PlayerKillers2 = LayerNamed("PlayerKillers2");
    bc.Lava2 = LayerNamed("Lava2");
    bc.LavaTiles2 = LayerNamed("LavaTiles2");
    bc.ReflectiveStuff2 = LayerNamed("ReflectiveStuff2");
    engine::Ref<engine::Tilemap>* backgrounds[5] = {&bc.Background_1, &bc.Background_2, &bc.Background_3,
                                                    &bc.Background_4, &bc.Background_5};
    engine::Ref<engine::Tilemap>* foregrounds[5] = {&bc.Foreground_1, &bc.Foreground_2, &bc.Foreground_3,
                                                    &bc.Foreground_4, &bc.Foreground_5};
    for (int i = 0; i < 5; ++i) {
        *backgrounds[i] = LayerNamed(("Background " + std::to_string(i + 1)).c_str());
        *foregrounds[i] = LayerNamed(("Foreground " + std::to_string(i + 1)).c_str());
    }
    bc.line = LayerNamed("Mode6Line");
    bc.lightLayer = LayerNamed("PlayerLights");
    bc.Group1ColorsToChange = {bc.Platforms, bc.PlayerKillers, bc.Lava, bc.LavaTiles, bc.ReflectiveStuff};
    bc.Group2ColorsToChange = {bc.Platforms2, bc.PlayerKillers2, bc.Lava2, bc.LavaTiles2,
                               bc.ReflectiveStuff2};
    bc.group1 = GameObject::Find("Group1");
    bc.group2 = GameObject::Find("Group2");

    GameObject* preview = GameObject::Create(editor_scene::kPreviewLayer, grid->transform());
    auto* previewMap = preview->AddComponent<engine::Tilemap>();
    previewMap->color = Color{1.0f, 1.0f, 1.0f, 0.6f};
    preview->AddComponent<engine::TilemapRenderer>()->sortingOrder = kPreviewSortingOrder;
    bc.previewMap = previewMap;
}

// The editor's view of the rig: the run controller and the player wait for test play; the main
// camera draws the world while the second camera is off; the virtual camera follows nothing.
void WireRig(BuildingCreator& bc, InGameManager& gm) {
    gm.isTestPlay = true;
    bc.gameManager = gm.gameObject();
    bc.playerStuff = gm.playerStuff;
    if (engine::Camera* second = gm.secondCam.get()) {
        bc.extraCamera = second->gameObject();
        if (GameObject* main =
                second->transform()->parent() ? second->transform()->parent()->gameObject() : nullptr)
            if (auto* camera = main->GetComponent<engine::Camera>()) camera->cullingMask = 0xFFFFFFFFu;
    }
    if (engine::VirtualCamera* vcam = gm.virtualCamera.get()) {
        vcam->Follow = nullptr;
        vcam->orthographicSize = kEditorLens;
        const Vector3 at = vcam->transform()->position();
        vcam->transform()->SetPosition({0.0f, kViewAboveStart, at.z});
        bc.cvCam = vcam;
        bc.cam = vcam->gameObject();
    }
    bc.FirstBackground = gm.Background1;
    bc.SecondBackground = gm.Background2;
    bc.ThirdBackground = gm.Background3;
    // The editor starts on the third background.
    for (auto* variant : {&gm.Background1, &gm.Background2}) (*variant)->SetActive(false);
    for (auto* variant : {&gm.Background1, &gm.Background2, &gm.Background3})
        for (auto* sprite : (*variant)->GetComponentsInChildren<engine::SpriteRenderer>(true))
            bc.scrollBacksColors.emplace_back(sprite);
    if (GameObject* back = GameObject::Find("BackgroundColor"))
        bc.backgroundColor = back->GetComponent<engine::SpriteRenderer>();

    bc.stuff = GameObject::Find("StuffHolder");
    bc.objectTiles = TileCatalogue();
    bc.objectBaseObjects = gm.objectBaseObjects;
    bc.finishLine = gm.finishLineTemplate;
    bc.endPortalTemplate = gm.endPortalTemplate;
    bc.deleteTileBase = EraseTile();
    bc.musicLibrary = gm.musicLibrary;
    // A new level starts with the first track.
    if (AudioManager* audio = AudioManager::FindInScene(); audio && !gm.musicLibrary.empty())
        for (Sound& sound : audio->sounds)
            if (sound.name == kGameMusic) {
                sound.clip = gm.musicLibrary.front();
                audio->MusicName = sound.clip->name();
            }
}

void BuildEditorScene() {
    CanvasPreserver* carrier = CanvasPreserver::Find();
    if (!carrier) {
        CanvasHolderOptions options;
        options.clickClip = ClickClip();
        carrier = BuildCanvasHolder(options);
    }
    if (GameObject* menu = carrier->canvas.get()) menu->SetActive(false);
    if (std::string& pending = PendingEditLevel(); !pending.empty()) {
        carrier->isEditLevel = true;
        carrier->levelName = pending;
        pending.clear();
    }

    InGameManager* gm = level_run::BuildRunRig(level_run::RunKind{});
    BuildBackdrop();
    GameObject* marker = BuildStartMarker();

    GameObject* manager = GameObject::Create(editor_scene::kManager);
    auto* bc = manager->AddComponent<BuildingCreator>();
    bc->playerHolder = marker;
    WireLayers(*bc, GameObject::Find("Grid"));
    WireRig(*bc, *gm);
    GameObject* canvas = editor_canvas::BuildEditorCanvas(*bc);
    bc->Canvas = canvas;
    gm->EditorManager = manager;
    gm->editorCanvas = canvas;
    gm->playerResetPos = marker;
    editor_canvas::BuildMusicView(*bc, *gm);
    editor_canvas::WireTestPlay(*bc, *gm);

    // Test play waits: the run controller and the player rig stay off while editing.
    if (GameObject* rig = gm->playerStuff.get()) rig->SetActive(false);
    if (GameObject* second = bc->extraCamera.get()) second->SetActive(false);
    gm->gameObject()->SetActive(false);
}

}  // namespace

namespace editor_scene {
std::string TileButtonName(std::string_view assetName) { return "Tile_" + std::string(assetName); }
std::string ObjectButtonName(std::string_view templateName) { return "Obj_" + std::string(templateName); }
}  // namespace editor_scene

void RegisterEditorScene() { engine::SceneManager::Register(kEditorScene, BuildEditorScene); }

std::string PrepareEditLevel(const std::string& levelName) {
    if (!LevelStore::IsValidLevelName(levelName))
        throw LevelFileError("\"" + levelName + "\" cannot be a level name");
    const std::string path = LevelStore::LevelFilePath(TilemapManager::SAVE_FOLDER(), levelName);
    // The editor reopens the file itself; this only makes sure there is one to reopen.
    try {
        LevelStore::ReadLevelText(path);
    } catch (const LevelFileError& e) {
        throw LevelFileError("there is no own level named \"" + levelName + "\": " + e.what());
    }
    PendingEditLevel() = levelName;
    return kEditorScene;
}

}  // namespace vantorra::content
