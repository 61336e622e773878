// The object templates and their pictures.
#include "content/object_templates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "art_shapes.h"
#include "content/physics_layers.h"
#include "engine/art.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/sprite.h"
#include "engine/world.h"
#include "levels/trigger_settings.h"

namespace vantorra::content {

namespace tpl = template_name;
namespace tag = object_tag;
namespace pl = physics_layer;

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// The index is the mode minus one: mode 4 reads entry 3, green. The order must follow the mode
// numbers, since BuildSwitcher takes its colours from here.
const engine::Color kModeColors[6] = {
    {0.3f, 0.9f, 1.0f, 1.0f},    // 1 follow the finger: cyan
    {1.0f, 0.35f, 0.85f, 1.0f},  // 2 zigzag: magenta
    {1.0f, 0.85f, 0.25f, 1.0f},  // 3 dash: yellow
    {0.45f, 1.0f, 0.45f, 1.0f},  // 4 gravity: green
    {1.0f, 0.55f, 0.2f, 1.0f},   // 5 sling: orange
    {0.7f, 0.5f, 1.0f, 1.0f},    // 6 line hop: violet
};

namespace {

using C = ObjectContact;

// clang-format off
constexpr std::array<ObjectTemplateDesign, 20> kDesigns = {{
    {tpl::kSwitcher1,         ObjType::OtherStuff, tag::kSwitcher,          pl::kIgnoreRaycast,   C::Trigger, false},
    {tpl::kSwitcher2,         ObjType::OtherStuff, tag::kSwitcher,          pl::kIgnoreRaycast,   C::Trigger, false},
    {tpl::kSwitcher3,         ObjType::OtherStuff, tag::kSwitcher,          pl::kIgnoreRaycast,   C::Trigger, false},
    {tpl::kSwitcher4,         ObjType::OtherStuff, tag::kSwitcher,          pl::kIgnoreRaycast,   C::Trigger, false},
    {tpl::kSwitcher5,         ObjType::OtherStuff, tag::kSwitcher,          pl::kIgnoreRaycast,   C::Trigger, false},
    {tpl::kSwitcher6,         ObjType::OtherStuff, tag::kSwitcher,          pl::kIgnoreRaycast,   C::Trigger, false},
    {tpl::kPortal,            ObjType::OtherStuff, tag::kPortal,            pl::kIgnoreRaycast,   C::Solid,   false},
    {tpl::kColorChanger,      ObjType::ColorStuff, tag::kColorChanger,      pl::kIgnoreRaycast,   C::Trigger, true},
    {tpl::kPulser,            ObjType::ColorStuff, tag::kPulser,            pl::kIgnoreRaycast,   C::Trigger, true},
    {tpl::kZoomObject,        ObjType::CamStuff,   tag::kZoomer,            pl::kIgnoreRaycast,   C::Trigger, true},
    {tpl::kRotateObject,      ObjType::CamStuff,   tag::kRotator,           pl::kIgnoreRaycast,   C::Trigger, true},
    {tpl::kCamFreezer1,       ObjType::CamStuff,   tag::kCamFreezer1,       pl::kIgnoreRaycast,   C::Trigger, true},
    {tpl::kCamFreezer2,       ObjType::CamStuff,   tag::kCamFreezer2,       pl::kIgnoreRaycast,   C::Trigger, true},
    {tpl::kCamPositioner,     ObjType::CamStuff,   tag::kCamPositioner,     pl::kIgnoreRaycast,   C::None,    true},
    {tpl::kMode4Booster,      ObjType::OtherStuff, tag::kMode4Booster,      pl::kIgnoreRaycast,   C::Trigger, false},
    {tpl::kControlEnvEnabler, ObjType::OtherStuff, tag::kControlEnvEnabler, pl::kIgnoreRaycast,   C::Trigger, false},
    {tpl::kFadeOut,           ObjType::OtherStuff, tag::kFadeOut,           pl::kIgnoreRaycast,   C::Trigger, false},
    {tpl::kEndingSequence,    ObjType::OtherStuff, tag::kEndSeq,            pl::kIgnoreRaycast,   C::Trigger, false},
    {tpl::kReflectiveWall,    ObjType::OtherStuff, tag::kReflectiveStuff,   pl::kReflectiveStuff, C::Solid,   false},
    {tpl::kReflectiveBlock,   ObjType::OtherStuff, tag::kReflectiveStuff,   pl::kReflectiveStuff, C::Solid,   false},
}};
// clang-format on

constexpr int kVisualOrder = kSortingTriggerObjects;

// ---------------------------------------------------------------- pictures

using D = art_shapes::Shape;
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color White(float a) { return {1, 1, 1, a}; }
constexpr Vector2 kMid{0.5f, 0.5f};

using art_shapes::Bar;
using art_shapes::Box;
using art_shapes::Circle;
using art_shapes::Poly;
using art_shapes::Ring;
using art_shapes::Union;

// An icon: a white glyph with a soft glow.
void Icon(engine::ArtCanvas& c, const D& glyph) {
    // The glow is drawn first so that the solid glyph lies on top of its own halo. Icons are white
    // because the sprite's colour gives them their tint later.
    c.Glow(glyph, 0.08f, White(0.4f));
    c.Fill(glyph, kWhite);
}

// Shared by both camera freeze icons, which differ only in the dark sign drawn over this body.
D CameraBody() {
    return Union(Box({0.45f, 0.45f}, {0.3f, 0.2f}, 0.05f),
                 Poly({{0.72f, 0.45f}, {0.92f, 0.62f}, {0.92f, 0.28f}}));
}

// Puts a square picture into the catalogue under `key`. The drawing function is stored with it and
// not run here, so it must not refer to local variables of the caller.
void RegisterIcon(std::string key, std::function<void(engine::ArtCanvas&)> draw, int size = 96) {
    engine::ArtDefinition d;
    d.key = std::move(key);
    d.width = size;
    d.height = size;
    d.draw = std::move(draw);
    engine::ArtCatalogue::Instance().Register(std::move(d));
}

// ---------------------------------------------------------------- building blocks

GameObject* Child(GameObject* parent, const std::string& name, Vector2 at = {}) {
    // The parent must not be null, as its transform is read at once. The position is relative to
    // the parent, with z at 0.
    GameObject* go = GameObject::Create(name, parent->transform());
    go->transform()->SetLocalPosition({at.x, at.y, 0.0f});
    return go;
}

// Returns the renderer so that callers can change it further, for example to additive blending or
// tiling. The sprite takes the name of its object, and `art` has to be a key known to the art
// catalogue.
engine::SpriteRenderer* AddSprite(GameObject* go, const std::string& art, Vector2 size, Color color,
                                  int order = kVisualOrder) {
    auto* sprite = go->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = engine::MakeSprite(go->name, art, size);
    sprite->color = color;
    sprite->sortingOrder = order;
    return sprite;
}

// A sprite repeated along a band (a row of icons across the view).
engine::SpriteRenderer* AddRow(GameObject* go, const std::string& art, float cell, Color color) {
    // The sprite keeps its size of one cell and only the drawn area is widened, so icons repeat
    // along the band instead of being stretched. The height stays one cell, whatever the height of
    // the trigger band.
    auto* sprite = AddSprite(go, art, {cell, cell}, color);
    sprite->drawMode = engine::SpriteRenderer::DrawMode::Tiled;
    sprite->size = {kTriggerBandWidth, cell};
    return sprite;
}

// The trigger shared by most of the objects: the same width and height everywhere, centred on its
// object. Nothing collides with it; it only reports contact.
engine::BoxCollider2D* AddBand(GameObject* go) {
    auto* band = go->AddComponent<engine::BoxCollider2D>();
    band->SetSize({kTriggerBandWidth, kTriggerBandHeight});
    band->SetIsTrigger(true);
    return band;
}

// Used for solid portals, for the exit's trigger and for the pick circles of markers; `trigger`
// decides which kind it is.
engine::CircleCollider2D* AddCircle(GameObject* go, float radius, bool trigger) {
    auto* circle = go->AddComponent<engine::CircleCollider2D>();
    circle->SetRadius(radius);
    circle->SetIsTrigger(trigger);
    return circle;
}

// The template root and its first child, tagged and layered by the design.
GameObject* FirstChild(GameObject* root, const ObjectTemplateDesign& design, const std::string& childName) {
    // Tag and layer go on this child, and the root keeps its defaults. Code that tells objects
    // apart by tag therefore has to look at the child that owns the collider, not at the
    // template's root.
    GameObject* first = Child(root, childName);
    first->tag = std::string(design.tag);
    first->layer = design.physicsLayer;
    return first;
}

// ---------------------------------------------------------------- the templates

void BuildSwitcher(GameObject* root, const ObjectTemplateDesign& design, int mode) {
    // `mode` must be 1 to 6, as it indexes the colour table unchecked. BuildTemplate calls this
    // only from its loop over exactly those values.
    const Color color = kModeColors[mode - 1];
    GameObject* first = FirstChild(root, design, "Switcher");
    auto* lights = first->AddComponent<SwitcherLights>();
    // The mode is stored on the object that carries the trigger band, so whatever meets the band
    // finds both on the same object.
    lights->WhichModeToSwitchTo = mode;
    lights->realGame = true;
    AddBand(first);
    // The coloured line is as wide as the trigger band, so the player sees the full width at which
    // the mode changes.
    AddSprite(first, "line", {kTriggerBandWidth, 0.35f}, Color{color.r, color.g, color.b, 0.75f})->blend =
        engine::BlendMode::Additive;
    GameObject* light = Child(first, "Light");
    auto* glow = light->AddComponent<engine::Light2D>();
    glow->color = color;
    glow->outerRadius = 2.5f;
    glow->intensity = 0.8f;
    // The component gets the light's object, not the Light2D on it, so it can act on the whole
    // object.
    lights->Light = light;
    // Badge and digit get the next two sorting orders, so the line is drawn first, then the badge,
    // then the number on top.
    AddSprite(Child(first, "Badge"), "switcher", {1.3f, 1.3f}, color, kVisualOrder + 1);
    auto* label = Child(first, "Label")->AddComponent<engine::TextMesh>();
    label->text = std::to_string(mode);
    label->fontSize = 0.6f;
    // A dark digit stays readable on all six bright mode colours.
    label->color = Color{0.05f, 0.05f, 0.1f, 1.0f};
    label->sortingOrder = kVisualOrder + 2;
}

// A marker object: its one sprite on the tagged first child, and its trigger band.
GameObject* BuildMarker(GameObject* root, const ObjectTemplateDesign& design, const std::string& childName,
                        const std::string& art, Color color, bool band) {
    // Pass `band` as false when the caller adds its own colliders, as the camera freezers and the
    // camera positioner do. The tagged child is returned so that the caller can add its component
    // to it.
    GameObject* first = FirstChild(root, design, childName);
    AddSprite(first, art, {1.2f, 1.2f}, color);
    if (band) AddBand(first);
    return first;
}

// Builds the entry only. The exit is a template of its own from BuildPortalEnd, so the entry can
// set just `startPortal` here, to the object that holds the component.
void BuildPortal(GameObject* root, const ObjectTemplateDesign& design) {
    constexpr Color kEntry{1.0f, 0.55f, 0.15f, 1.0f};
    GameObject* first = FirstChild(root, design, "PortalStart");
    auto* portal = first->AddComponent<Portal>();
    portal->startPortal = first;
    // Solid and not a trigger, in line with the contact kind in the portal's row of the design
    // table.
    AddCircle(first, kPortalRadius, false);
    // The picture is 2.8 radii wide while the collider's diameter is 2, so the ring shows a little
    // outside the real contact edge; the core below matches the collider exactly.
    AddSprite(first, "ring", {kPortalRadius * 2.8f, kPortalRadius * 2.8f}, kEntry)->blend =
        engine::BlendMode::Additive;
    AddSprite(Child(first, "Core"), "glow", {kPortalRadius * 2.0f, kPortalRadius * 2.0f},
              Color{kEntry.r, kEntry.g, kEntry.b, 0.5f})
        ->blend = engine::BlendMode::Additive;
}

// The exit has no row in the design table, so it makes its own template root and sets its layer by
// hand. It gets no tag, and its collider is a trigger, so the player can come out of it without
// hitting it.
GameObject* BuildPortalEnd() {
    constexpr Color kExit{0.3f, 0.65f, 1.0f, 1.0f};
    GameObject* root = engine::World::Current().CreateTemplate(std::string(tpl::kPortalEnd));
    GameObject* ring = Child(root, "PortalExit");
    ring->layer = pl::kIgnoreRaycast;
    AddCircle(ring, kPortalExitRadius, true);
    AddSprite(ring, "ring", {kPortalExitRadius * 3.0f, kPortalExitRadius * 3.0f}, kExit)->blend =
        engine::BlendMode::Additive;
    AddSprite(Child(ring, "Core"), "glow", {kPortalExitRadius * 2.0f, kPortalExitRadius * 2.0f},
              Color{kExit.r, kExit.g, kExit.b, 0.5f})
        ->blend = engine::BlendMode::Additive;
    return root;
}

// A mirror: the solid body (deadly in mode 1, a wall elsewhere) and a slightly larger trigger twin
// on "Ignore Raycast", so the trigger contact that reverses the player arrives even while the solid
// body keeps the player out, and the editor's pick ray finds the object.
void BuildMirror(GameObject* root, const ObjectTemplateDesign& design, Vector2 size) {
    // The design gives this solid child the reflective layer, while the twin below goes on "Ignore
    // Raycast".
    GameObject* first = FirstChild(root, design, "Reflector");
    first->AddComponent<engine::BoxCollider2D>()->SetSize(size);
    // Two orders below the other trigger objects, so their lines, badges and icons stay visible
    // over a mirror.
    AddSprite(first, "tile_mirror", size, Color{0.85f, 0.95f, 1.0f, 1.0f}, kSortingTriggerObjects - 2);
    GameObject* twin = Child(root, "ReflectorTrigger");
    // The twin repeats the tag because a contact is judged by the object it hits, and the trigger
    // contact comes from here.
    twin->tag = std::string(tag::kReflectiveStuff);
    twin->layer = pl::kIgnoreRaycast;
    auto* trigger = twin->AddComponent<engine::BoxCollider2D>();
    // The margin is added on both sides, so it counts twice in each direction: a margin of 0.1
    // would turn a side of 1.0 into 1.2. At zero the trigger would end exactly where the solid
    // body does, and a player held outside might not reach it.
    trigger->SetSize({size.x + 2.0f * kReflectiveTriggerMargin, size.y + 2.0f * kReflectiveTriggerMargin});
    trigger->SetIsTrigger(true);
}

// Unlike the objects of the design table, the finish line has its tag, layer and collider on the
// root itself. It is not in that table either, so CreateObjectTemplates adds it separately.
GameObject* BuildFinishLine() {
    GameObject* root = engine::World::Current().CreateTemplate(std::string(tpl::kFinishLine));
    root->tag = std::string(tag::kFinishLine);
    root->layer = pl::kIgnoreRaycast;
    auto* band = root->AddComponent<engine::BoxCollider2D>();
    band->SetSize({kFinishLineWidth, kFinishLineHeight});
    band->SetIsTrigger(true);
    // One flag tile is 2.0 by 0.5, repeated along the whole width of the line. The trigger's
    // height is set apart from this picture.
    auto* flag = AddSprite(root, "finish", {2.0f, 0.5f}, Color{1.0f, 1.0f, 1.0f, 0.9f});
    flag->drawMode = engine::SpriteRenderer::DrawMode::Tiled;
    flag->size = {kFinishLineWidth, 0.5f};
    AddSprite(Child(root, "FinishGlow"), "line", {kFinishLineWidth, 1.6f}, Color{1.0f, 0.95f, 0.6f, 0.6f})
        ->blend = engine::BlendMode::Additive;
    return root;
}

// Chooses the builder by the design's name, and each branch ends with a return. A new row in the
// design table therefore needs a branch here; without one the throw at the end stops
// CreateObjectTemplates.
void BuildTemplate(GameObject* root, const ObjectTemplateDesign& design) {
    const std::string_view name = design.name;
    // The six switchers differ only in their mode, so the loop finds the number by comparing
    // names: "kSwitcher3" matches at mode 3, which is passed on.
    for (int mode = 1; mode <= 6; ++mode)
        if (name == SwitcherTemplateName(mode)) return BuildSwitcher(root, design, mode);
    if (name == tpl::kPortal) return BuildPortal(root, design);
    // Wall and block are the same mirror in two sizes.
    if (name == tpl::kReflectiveWall) return BuildMirror(root, design, kReflectiveWallSize);
    if (name == tpl::kReflectiveBlock) return BuildMirror(root, design, kReflectiveBlockSize);
    if (name == tpl::kColorChanger) {
        GameObject* first =
            BuildMarker(root, design, "ColorTrigger", "marker_color", {1.0f, 0.6f, 0.25f, 1.0f}, true);
        auto* changer = first->AddComponent<ColorChanger>();
        // These are only the template's start values. Both parts are switched on, so an object
        // left as it is changes the background and the tint together.
        changer->colorForBackground = {0.1f, 0.03f, 0.2f, 1.0f};
        changer->colorForTint = {1.0f, 0.35f, 0.85f, 1.0f};
        changer->time = 0.2f;
        changer->changeColor = true;
        changer->changeTint = true;
        return;
    }
    // The pulser gets no component here; its tag and its trigger band are all that sets it apart
    // from a plain picture.
    if (name == tpl::kPulser) {
        BuildMarker(root, design, "PulseTrigger", "marker_pulse", {1.0f, 0.35f, 0.8f, 1.0f}, true);
        return;
    }
    if (name == tpl::kZoomObject) {
        GameObject* first =
            BuildMarker(root, design, "ZoomTrigger", "marker_zoom", {0.35f, 1.0f, 0.6f, 1.0f}, true);
        auto* zoomer = first->AddComponent<Zoomer>();
        // Start values of the template, on the same child that carries the tag and the band, as
        // for the other camera triggers.
        zoomer->ZoomMagnitude = 22.0f;
        zoomer->zoomLerpTime = 0.2f;
        return;
    }
    if (name == tpl::kRotateObject) {
        GameObject* first =
            BuildMarker(root, design, "RotateTrigger", "marker_rotate", {0.6f, 0.6f, 1.0f, 1.0f}, true);
        auto* rotator = first->AddComponent<Rotator>();
        rotator->RotateMagnitude = 10.0f;
        rotator->rotateLerpTime = 0.2f;
        return;
    }
    // Both freezers are built alike and differ in picture and colour; the tag from the design is
    // what tells them apart later.
    if (name == tpl::kCamFreezer1 || name == tpl::kCamFreezer2) {
        const bool type1 = name == tpl::kCamFreezer1;
        GameObject* first =
            BuildMarker(root, design, "FreezeTrigger", type1 ? "marker_freeze1" : "marker_freeze2",
                        type1 ? Color{0.3f, 0.8f, 1.0f, 1.0f} : Color{0.35f, 0.5f, 1.0f, 1.0f}, false);
        // Two triggers share this object: a small circle around the icon and the wide band. The
        // band is added here and not by BuildMarker so that the circle is the first of the two
        // colliders.
        AddCircle(first, kMarkerPickRadius, true);
        AddBand(first);
        return;
    }
    // The design lists no contact for this object, so it gets no band. Its circle is a trigger,
    // which means it can be found at its icon but never blocks anything.
    if (name == tpl::kCamPositioner) {
        GameObject* first =
            BuildMarker(root, design, "PositionMarker", "marker_position", {1.0f, 1.0f, 0.45f, 1.0f}, false);
        AddCircle(first, kMarkerPickRadius, true);
        return;
    }
    // This and the next three objects have no single icon: a row of pictures shows the width of
    // the band, and the tag alone says what the band does.
    if (name == tpl::kMode4Booster) {
        GameObject* first = FirstChild(root, design, "Booster");
        AddBand(first);
        AddRow(first, "booster", 0.9f, Color{0.55f, 1.0f, 0.45f, 0.9f});
        return;
    }
    if (name == tpl::kControlEnvEnabler) {
        GameObject* first = FirstChild(root, design, "EnvSwitch");
        AddBand(first);
        AddRow(first, "env_switch", 0.9f, Color{1.0f, 0.9f, 0.4f, 0.9f});
        return;
    }
    if (name == tpl::kFadeOut) {
        GameObject* first = FirstChild(root, design, "FadeTrigger");
        AddBand(first);
        // Much fainter than the other rows, with an alpha of 0.35 against 0.8 or 0.9.
        AddRow(first, "marker_fade", 0.8f, Color{0.7f, 0.75f, 1.0f, 0.35f});
        return;
    }
    if (name == tpl::kEndingSequence) {
        GameObject* first = FirstChild(root, design, "EndTrigger");
        AddBand(first);
        AddRow(first, "star", 0.7f, Color{1.0f, 0.9f, 0.45f, 0.8f});
        return;
    }
    // Reached only when a design has no branch above. It fails while the templates are being made,
    // before a level could use an empty one.
    throw std::logic_error("no builder for object template " + std::string(name));
}

}  // namespace

// The one place that maps a mode number to a template name. Mode 6 gives the sixth name; 0 or 7
// throws std::out_of_range instead of reading outside the array. The view refers to a constant, so
// callers may keep it.
std::string_view SwitcherTemplateName(int mode) {
    constexpr std::string_view kNames[6] = {tpl::kSwitcher1, tpl::kSwitcher2, tpl::kSwitcher3,
                                            tpl::kSwitcher4, tpl::kSwitcher5, tpl::kSwitcher6};
    if (mode < 1 || mode > 6) throw std::out_of_range("control mode " + std::to_string(mode));
    return kNames[mode - 1];
}

// A view of the constant table without a copy, valid for the whole run and in the same order as
// the templates that CreateObjectTemplates makes.
std::span<const ObjectTemplateDesign> ObjectTemplateDesigns() { return kDesigns; }

// Compares with the name of the template object itself, not with the name stored in the entry.
// Entries whose object is gone are passed over, the first match wins, and an unknown name gives
// nullptr, which callers have to check.
GameObject* ObjectTemplates::Find(std::string_view templateName) const {
    for (const ObjBase& entry : objectBaseObjects)
        if (GameObject* t = entry.objTemplate.get(); t && t->name == templateName) return t;
    // The portal's exit and the finish line are held outside the list, so they need a search of
    // their own.
    for (const auto* ref : {&endPortalTemplate, &finishLineTemplate})
        if (GameObject* t = ref->get(); t && t->name == templateName) return t;
    return nullptr;
}

ObjectTemplates CreateObjectTemplates() {
    // The pictures come first because the sprites made below refer to them by key.
    RegisterObjectArt();
    engine::World& world = engine::World::Current();
    ObjectTemplates out;
    for (const ObjectTemplateDesign& design : kDesigns) {
        // The templates belong to the world that is current at this call, so this has to run with
        // the right world active.
        GameObject* root = world.CreateTemplate(std::string(design.name));
        BuildTemplate(root, design);
        // Entries are added in the order of the design table, one for each row, so an index is
        // valid for both. The type is copied along for code that groups objects by it.
        out.objectBaseObjects.push_back({std::string(design.name), design.type, root});
    }
    // Kept in fields of their own and not in the list, so code that walks the list does not meet
    // them as objects of a type.
    out.endPortalTemplate = BuildPortalEnd();
    out.finishLineTemplate = BuildFinishLine();
    return out;
}

// The work hangs on the start of a static variable, which the language runs once even with several
// threads. Later calls do nothing, so it can be called before every use. If it threw, the next
// call would try again.
void RegisterObjectArt() {
    static const bool registered = [] {
        // Icon coordinates run from 0 to 1 across the picture and do not depend on its size in
        // pixels. The keys must match the names used in BuildTemplate.
        RegisterIcon("marker_zoom", [](engine::ArtCanvas& c) {
            Icon(c, Union(Union(Ring({0.42f, 0.58f}, 0.24f, 0.05f), Bar({0.6f, 0.4f}, {0.84f, 0.16f}, 0.07f)),
                          Union(Bar({0.3f, 0.58f}, {0.54f, 0.58f}, 0.035f),
                                Bar({0.42f, 0.46f}, {0.42f, 0.7f}, 0.035f))));
        });
        RegisterIcon("marker_rotate", [](engine::ArtCanvas& c) {
            D arc = [](Vector2 p) {
                // Shapes are distance functions, negative inside. The absolute distance to a
                // circle of radius 0.3, less 0.055, gives a ring 0.11 thick: at (0.8, 0.5) the
                // result is -0.055, inside.
                float ring = std::fabs(engine::sdf::Circle(p, kMid, 0.3f)) - 0.055f;
                // In the quarter with x above 0.5 and y below 0.5 the fixed 1.0 means "far
                // outside", so neither fill nor glow appears there. The point (0.7, 0.3) falls in
                // it and stays empty.
                return p.x > 0.5f && p.y < 0.5f ? 1.0f : ring;  // a three-quarter circle
            };
            // The arrow head is centred on x = 0.8, where the ring meets the cut, so it closes the
            // open end.
            Icon(c, Union(arc, Poly({{0.66f, 0.5f}, {0.94f, 0.5f}, {0.8f, 0.3f}})));
        });
        RegisterIcon("marker_color", [](engine::ArtCanvas& c) {
            // The circles are stroked and not filled, so all three outlines stay visible where
            // they overlap.
            for (Vector2 centre : {Vector2{0.38f, 0.6f}, Vector2{0.62f, 0.6f}, Vector2{0.5f, 0.38f}})
                c.Stroke(Circle(centre, 0.2f), 0.05f, kWhite);
            c.Glow(Circle(kMid, 0.35f), 0.1f, White(0.25f));
        });
        RegisterIcon("marker_pulse", [](engine::ArtCanvas& c) {
            Icon(c, Union(Circle(kMid, 0.1f), Union(Ring(kMid, 0.26f, 0.035f), Ring(kMid, 0.42f, 0.025f))));
        });
        RegisterIcon("marker_freeze1", [](engine::ArtCanvas& c) {
            Icon(c, CameraBody());
            // Drawn after the white body, so the dark spot covers it. The other freeze icon has
            // two bars in the same place.
            c.Fill(Circle({0.42f, 0.45f}, 0.09f), Color{0, 0, 0, 0.9f});
        });
        RegisterIcon("marker_freeze2", [](engine::ArtCanvas& c) {
            Icon(c, CameraBody());
            c.Fill(
                Union(Bar({0.36f, 0.35f}, {0.36f, 0.55f}, 0.035f), Bar({0.5f, 0.35f}, {0.5f, 0.55f}, 0.035f)),
                Color{0, 0, 0, 0.9f});
        });
        RegisterIcon("marker_position", [](engine::ArtCanvas& c) {
            Icon(c, Union(Ring(kMid, 0.28f, 0.04f), Union(Bar({0.5f, 0.08f}, {0.5f, 0.92f}, 0.03f),
                                                          Bar({0.08f, 0.5f}, {0.92f, 0.5f}, 0.03f))));
        });
        RegisterIcon("marker_fade", [](engine::ArtCanvas& c) {
            Icon(c, Union(Poly({{0.12f, 0.4f},
                                {0.28f, 0.4f},
                                {0.46f, 0.22f},
                                {0.46f, 0.78f},
                                {0.28f, 0.6f},
                                {0.12f, 0.6f}}),
                          Bar({0.58f, 0.68f}, {0.86f, 0.32f}, 0.04f)));
        });
        RegisterIcon("booster", [](engine::ArtCanvas& c) {
            // Two equal chevrons, the second 0.25 further along y than the first, so they stack
            // without touching.
            Icon(c, Union(Union(Bar({0.25f, 0.3f}, {0.5f, 0.55f}, 0.06f),
                                Bar({0.5f, 0.55f}, {0.75f, 0.3f}, 0.06f)),
                          Union(Bar({0.25f, 0.55f}, {0.5f, 0.8f}, 0.06f),
                                Bar({0.5f, 0.8f}, {0.75f, 0.55f}, 0.06f))));
        });
        RegisterIcon("env_switch", [](engine::ArtCanvas& c) {
            c.Stroke(Box({0.4f, 0.4f}, {0.22f, 0.22f}, 0.04f), 0.06f, kWhite);
            // The filled square comes after the outlined one and hides part of it where they
            // overlap, which makes it look as if it lay in front.
            c.Fill(Box({0.6f, 0.6f}, {0.22f, 0.22f}, 0.04f), White(0.85f));
            c.Glow(Box(kMid, {0.3f, 0.3f}, 0.05f), 0.1f, White(0.25f));
        });
        // The value itself has no meaning; the lambda only has to return something for the static
        // variable to hold.
        return true;
    }();
    (void)registered;
}

}  // namespace vantorra::content
