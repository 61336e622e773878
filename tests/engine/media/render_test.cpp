// The real renderer in an offscreen GL context: pixels of a small scene.

#include "engine/render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/art.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/tilemap.h"
#include "engine/ui.h"
#include "test_support/frame_test.h"
#include "test_support/gl_fixture.h"

namespace {

using namespace engine;
using test_support::Pixels;

// A world drawn by the GL renderer into 200 x 200 pixels, a frame every 1/60 s.
class GlTest : public test_support::GlFixture<test_support::FrameTest, 200, 200> {
   protected:
    GlTest() : GlFixture(1.0 / 60.0) {}
    void SetUp() override {
        GlFixture::SetUp();
        // A skip or a failed ASSERT returns only from the function it stands in, so the base SetUp
        // can give up and this one would still run on. The check stops it from asking for a
        // renderer when the test is already skipped.
        if (IsSkipped()) return;
        renderer = UseGlRenderer();
        ASSERT_NE(renderer, nullptr);
    }
    // Runs a frame and reads it back.
    Pixels Frame() {
        Frames(1);
        return test_support::ReadPixels(*renderer);
    }

    // Null until SetUp has run to its end, and it stays null in a skipped test. Frame and Save use
    // it unchecked, so call them from a test body and not from a constructor.
    RenderSystem* renderer = nullptr;
};

class RenderTest : public GlTest {
   protected:
    void SetUp() override {
        GlTest::SetUp();
        // Both ways in which GlTest::SetUp can end early are checked here, since its ASSERT_NE
        // leaves that function but not this one. Without the check the scene would be built with
        // no renderer to draw it.
        if (HasFatalFailure() || IsSkipped()) return;
        auto* camObject = world.CreateGameObject("Main Camera");
        camObject->tag = "MainCamera";
        camObject->transform()->SetPosition({0, 0, -10});
        camera = camObject->AddComponent<Camera>();
        camera->orthographicSize = 5.0f;  // 200 px over 10 units: 20 px per unit
        camera->backgroundColor = {0.02f, 0.02f, 0.06f, 1.0f};

        // Sizes are in world units. The block covers x from -3.5 to -1.5 and y from 1.5 to 3.5,
        // with its middle at pixel (50, 150). The disc mirrors it on the right, far enough away
        // for each to be sampled alone.
        red = Sprite("Red", {-2.5f, 2.5f}, "block", {2, 2}, {1.0f, 0.1f, 0.1f, 1.0f});
        bright = Sprite("Bright", {2.5f, 2.5f}, "circle", {1.2f, 1.2f}, Color::white());

        auto* grid = world.CreateGameObject("Grid")->AddComponent<Grid>();
        auto* layer = GameObject::Create("Ground", grid->transform());
        tilemap = layer->AddComponent<Tilemap>();
        layer->AddComponent<TilemapRenderer>();
        tile.name = "Block";
        tile.sprite = MakeSprite("Block", "square");
        // Three cells side by side share the fixture's one tile. A cell reaches from its own
        // coordinate to the next, so cell (-3, -4) has its middle at (-2.5, -3.5), and that is
        // where the tests sample it.
        for (int x = -4; x <= -2; ++x) tilemap->SetTile({x, -4, 0}, &tile);

        auto* canvasObject = world.CreateGameObject("Canvas");
        canvasObject->AddComponent<Canvas>();
        auto* labelObject = GameObject::Create("Label", canvasObject->transform());
        auto* rt = labelObject->AddComponent<RectTransform>();
        // Anchors and pivot at the same corner, with no offset, put the box flush into the lower
        // right of the screen. The text test scans that corner for green pixels.
        rt->anchorMin = rt->anchorMax = rt->pivot = {1.0f, 0.0f};
        rt->sizeDelta = {700.0f, 400.0f};
        label = labelObject->AddComponent<Text>();
        label->text = "HI";
        label->fontSize = 300.0f;
        label->color = {0.1f, 1.0f, 0.2f, 1.0f};
        label->alignment = TextAnchor::MiddleCenter;

        auto* volumeObject = world.CreateGameObject("Global Volume");
        volume = volumeObject->AddComponent<PostProcessVolume>();
        volume->bloom.intensity = 2.0f;
        volume->bloom.threshold = 0.8f;
        // The volume starts switched off so that glow does not shift the colours the other tests
        // measure. The bloom test turns it on after taking a frame without it.
        volume->SetEnabled(false);
    }

    SpriteRenderer* Sprite(const char* name, Vector2 at, const char* art, Vector2 size, Color color) {
        auto* go = world.CreateGameObject(name);
        go->transform()->SetPosition({at.x, at.y, 0});
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = MakeSprite(name, art, size);
        sr->color = color;
        return sr;
    }

    // World point -> pixel (no rotation, camera at the origin).
    static std::pair<int, int> Pixel(float x, float y) {
        // The 5 and the 20 follow from orthographicSize 5 and a 200 pixel window, and must change
        // with them. For example (-2.5, 2.5) gives (50, 150). Rows count from the bottom, so y
        // needs no flip. There is no range check: x = 5 already gives column 200, one past the
        // last.
        return {static_cast<int>(std::floor((x + 5.0f) * 20.0f)),
                static_cast<int>(std::floor((y + 5.0f) * 20.0f))};
    }
    static Color At(const Pixels& image, float x, float y) {
        auto [px, py] = Pixel(x, y);
        return image.At(px, py);
    }
    void Save(const Pixels&, const char* name) {
        // Pictures are written on request, when the environment names a folder. The renderer
        // supplies the image, so Save belongs right after the Frame it should show and before the
        // next one is drawn.
        if (const char* dir = std::getenv("VANTORRA_SCREENSHOT_DIR"))
            renderer->SaveScreenshot(std::string(dir) + "/" + name + ".png");
    }

    Camera* camera = nullptr;
    SpriteRenderer* red = nullptr;
    SpriteRenderer* bright = nullptr;
    Tilemap* tilemap = nullptr;
    TileBase tile;
    Text* label = nullptr;
    PostProcessVolume* volume = nullptr;
};

TEST_F(RenderTest, SpritesTilesAndTextShowTheirColours) {
    tile.flags = TileFlags::None;
    // Colours one cell and not the shared tile: cell (-3, -4) turns blue while its neighbour at
    // (-2, -4) must stay white. The two samples below check both halves of that.
    tilemap->SetColor({-3, -4, 0}, {0.1f, 0.3f, 1.0f, 1.0f});
    Pixels image = Frame();
    Save(image, "scene");
    ASSERT_EQ(image.width, kWidth);

    Color sprite = At(image, -2.5f, 2.5f);
    // The limit is far below the sprite's full red because the block picture is partly transparent
    // in its middle. The art test asks for an alpha of just over 0.3 there, so the dark background
    // shows through.
    EXPECT_GT(sprite.r, 0.3f);
    EXPECT_LT(sprite.g, 0.15f);
    EXPECT_LT(sprite.b, 0.15f);

    Color background = At(image, 0.0f, 0.0f);
    // The clear colour adds up to 0.02 + 0.02 + 0.06 = 0.10, which leaves an equal margin for
    // rounding and blending.
    EXPECT_LT(background.r + background.g + background.b, 0.2f);

    // Tiles: a coloured cell and a white one.
    Color blueTile = At(image, -2.5f, -3.5f);
    EXPECT_GT(blueTile.b, 0.8f);
    EXPECT_LT(blueTile.r, 0.2f);
    Color whiteTile = At(image, -1.5f, -3.5f);
    EXPECT_GT(whiteTile.r + whiteTile.g + whiteTile.b, 2.7f);

    // Text: green pixels inside the label's box at the lower right, none outside it.
    int green = 0;
    for (int y = 0; y < 55; ++y)
        for (int x = 105; x < 200; ++x) {
            Color c = image.At(x, y);
            // Glyph edges blend into the dark background, so a pixel counts once its green passes
            // one half. The limits on red and blue keep white pixels out of the count.
            if (c.g > 0.5f && c.r < 0.4f && c.b < 0.5f) ++green;
        }
    EXPECT_GT(green, 150);
    EXPECT_GE(renderer->stats().chunksDrawn, 1);
}

TEST_F(RenderTest, BloomGlowsAroundABrightSpriteOnlyWhenOn) {
    const float outside = 3.45f;  // a few pixels past the bright disc's edge (x = 3.1)
    // Both frames show the same still scene, so a difference at the sampled point comes from the
    // volume alone. The point lies at pixel (169, 150), seven columns past the column where the
    // disc ends.
    Pixels off = Frame();
    volume->SetEnabled(true);
    Pixels on = Frame();
    Save(on, "bloom");
    float before = off.Brightness(Pixel(outside, 2.5f).first, Pixel(outside, 2.5f).second);
    float after = on.Brightness(Pixel(outside, 2.5f).first, Pixel(outside, 2.5f).second);
    EXPECT_LT(before, 0.08f);
    // Compared with the frame without bloom, and not with a fixed level, so the check asks for
    // light that the effect added.
    EXPECT_GT(after, before + 0.08f);
    // The glow falls off with distance and leaves the far background dark.
    float far = on.Brightness(Pixel(0.0f, -1.0f).first, Pixel(0.0f, -1.0f).second);
    EXPECT_LT(far, 0.1f);
    // A camera without post-processing draws no glow.
    camera->renderPostProcessing = false;
    // The volume is still enabled here, so a return to the first brightness shows that the
    // camera's own switch is enough to turn the effect off.
    Pixels plain = Frame();
    EXPECT_NEAR(plain.Brightness(Pixel(outside, 2.5f).first, Pixel(outside, 2.5f).second), before, 0.02f);
}

TEST_F(RenderTest, SecondCameraRotatesTheView) {
    // The red block at (3, 0); a second camera rotated by 90 degrees draws over the first.
    red->transform()->SetPosition({3.0f, 0.0f, 0.0f});
    // White has a full red channel too. Hiding the disc leaves the block as the one sprite that
    // can satisfy the red checks.
    bright->gameObject()->SetActive(false);
    Pixels straight = Frame();
    EXPECT_GT(At(straight, 3.0f, 0.0f).r, 0.3f);

    auto* second = world.CreateGameObject("Second Camera");
    // Turning the camera by 90 degrees maps a world point (x, y) to the view point (y, -x). The
    // block at (3, 0) therefore shows up at (0, -3), which is pixel (100, 40).
    second->transform()->SetPositionAndRotation({0, 0, -10}, 90.0f);
    auto* cam = second->AddComponent<Camera>();
    // The same size keeps 20 pixels per unit, so Pixel and At still hold for the second view.
    cam->orthographicSize = camera->orthographicSize;
    // The higher depth puts this camera's picture on top. The low red expected at (3, 0) below
    // also proves that the first camera's block was covered and did not shine through.
    cam->depth = 1.0f;
    Pixels turned = Frame();
    Save(turned, "rotated");
    // A view turned 90 degrees counter-clockwise shows what lies right of the centre below it.
    EXPECT_LT(At(turned, 3.0f, 0.0f).r, 0.2f);
    EXPECT_GT(At(turned, 0.0f, -3.0f).r, 0.3f);
    EXPECT_LT(At(turned, 0.0f, -3.0f).g, 0.15f);
}

TEST_F(RenderTest, ParticlesAndRenderScale) {
    auto* emitter = world.CreateGameObject("Sparks");
    emitter->transform()->SetPosition({2.5f, -2.5f, 0});
    auto* ps = emitter->AddComponent<ParticleSystem>();
    ps->main.startLifetime = MinMaxCurve(0.5f, 1.0f);
    ps->main.startSpeed = MinMaxCurve(0.5f, 1.0f);
    ps->main.startSize = MinMaxCurve(0.4f, 0.6f);
    ps->main.startColor = MinMaxGradient(Color{1, 0.8f, 0, 1}, Color{1, 0.4f, 0, 1});
    ps->emission.rateOverTime = 200.0f;
    // Twenty frames are a third of a second, so about 67 particles are born. The shortest lifetime
    // is 0.5 s, so none has died yet, and the limit of 30 leaves ample room.
    Frames(20);
    EXPECT_GT(ps->particleCount(), 30);
    Pixels image = Frame();
    Save(image, "particles");
    // Particles fly in random directions, so no single pixel is sure to be lit. The loops take the
    // brightest red of 25 points around the emitter. Red is measured because it is 1 at both ends
    // of the colour range, while green varies.
    float lit = 0.0f;
    for (float dx = -0.5f; dx <= 0.5f; dx += 0.25f)
        for (float dy = 0.0f; dy <= 1.0f; dy += 0.25f)
            lit = std::max(lit, At(image, 2.5f + dx, -2.5f + dy).r);
    EXPECT_GT(lit, 0.4f);

    // At a quarter of the size the image is coarser but still shows the block where it was.
    RenderSettings::renderScale = 0.25f;
    Pixels small = Frame();
    // renderScale is static and outlives the test, so it goes back to full size before the checks.
    // Later tests would otherwise draw at a quarter of the size.
    RenderSettings::renderScale = 1.0f;
    EXPECT_EQ(small.width, kWidth);
    EXPECT_GT(At(small, -2.5f, 2.5f).r, 0.3f);
}

TEST_F(RenderTest, ChunkMeshesAreRebuiltOnlyWhenTheirChunkChanges) {
    for (int x = 40; x < 44; ++x) tilemap->SetTile({x, 0, 0}, &tile);  // a second chunk, out of view
    Frame();
    // Both chunks are new, and both are built although one lies out of view. The rebuilt count
    // follows changes to tiles, while the drawn count follows the camera.
    EXPECT_EQ(renderer->stats().chunksRebuilt, 2);
    EXPECT_EQ(renderer->stats().chunksDrawn, 1);  // the far chunk is not in view
    Frame();
    EXPECT_EQ(renderer->stats().chunksRebuilt, 0);
    tilemap->SetTile({41, 1, 0}, &tile);
    Frame();
    // The new tile lies in the far chunk, so its mesh alone is rebuilt and the near one is kept.
    // The count is per frame: it went from 2 to 0 before this.
    EXPECT_EQ(renderer->stats().chunksRebuilt, 1);
    tilemap->ClearAllTiles();
    Pixels cleared = Frame();
    EXPECT_EQ(renderer->stats().chunksDrawn, 0);
    EXPECT_LT(At(cleared, -1.5f, -3.5f).r, 0.2f);
}

TEST_F(GlTest, EveryPictureOfTheCatalogueReachesTheScreen) {
    // A gallery: every picture in a neon colour on the dark background, bloom on.
    Screen::width = Screen::height = 720;
    const auto& entries = ArtCatalogue::Instance().Entries();
    const int columns = 8;
    // Rounds up so that a partly filled last row gets its place: 17 pictures give (17 + 7) / 8 = 3
    // rows.
    const int rows = (static_cast<int>(entries.size()) + columns - 1) / columns;
    auto* cam = world.CreateGameObject("Main Camera")->AddComponent<Camera>();
    cam->transform()->SetPosition({columns * 0.5f, rows * 0.5f, -10});
    // A picture's cell is one world unit. Half of 8 columns as the half height makes the square
    // view 8 units wide and high, or 90 pixels per cell. More than 8 rows would run out of the
    // view.
    cam->orthographicSize = columns * 0.5f;
    cam->backgroundColor = {0.03f, 0.02f, 0.08f, 1};
    auto* volume = world.CreateGameObject("Global Volume")->AddComponent<PostProcessVolume>();
    volume->bloom.intensity = 1.0f;
    const Color neon[] = {
        {0.1f, 0.9f, 1.0f, 1}, {1.0f, 0.2f, 0.8f, 1}, {0.3f, 1.0f, 0.3f, 1}, {1.0f, 0.6f, 0.1f, 1}};
    for (size_t i = 0; i < entries.size(); ++i) {
        auto* go = world.CreateGameObject(entries[i].definition.key);
        // The first picture goes to the top left. With 3 rows, picture 0 sits at y = 2.5 and
        // picture 8, the first of the next row, at y = 1.5.
        float x = static_cast<float>(i % columns) + 0.5f,
              y = static_cast<float>(rows - 1 - static_cast<int>(i) / columns) + 0.5f;
        go->transform()->SetPosition({x, y, 0});
        auto* sr = go->AddComponent<SpriteRenderer>();
        float w = static_cast<float>(entries[i].definition.width) /
                  static_cast<float>(entries[i].definition.height);
        // Fits the longer side to 0.7 units and keeps the proportions. A 2:1 picture becomes 0.7
        // by 0.35 and a 1:2 picture 0.35 by 0.7. Entries whose content.w is below 1 are drawn at
        // half that size.
        sr->sprite = MakeSprite(entries[i].definition.key, entries[i].definition.key,
                                Vector2{0.7f * std::min(w, 1.0f), 0.7f / std::max(w, 1.0f)} *
                                    (entries[i].definition.content.w < 1 ? 0.5f : 1.0f));
        sr->color = neon[i % 4];
    }
    Pixels image = Frame();
    if (const char* dir = std::getenv("VANTORRA_SCREENSHOT_DIR"))
        renderer->SaveScreenshot(std::string(dir) + "/gallery.png");
    const float cell = 720.0f / columns;
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].definition.key);
        int cx = static_cast<int>((static_cast<float>(i % columns) + 0.5f) * cell);
        // The camera looks at the middle of the rows, so the gallery is centred in the window and
        // needs a shift. With 3 rows, picture 0 lies at 2.5 * 90 + (720 - 270) / 2 = 450.
        int cy =
            static_cast<int>((static_cast<float>(rows - 1 - static_cast<int>(i) / columns) + 0.5f) * cell +
                             (720.0f - rows * cell) * 0.5f);
        // A picture may be transparent at its very middle, so the brightest of the samples within
        // 30 pixels counts. That range stays inside the 90 pixel cell.
        float best = 0.0f;
        for (int dy = -30; dy <= 30; dy += 3)
            for (int dx = -30; dx <= 30; dx += 3) best = std::max(best, image.Brightness(cx + dx, cy + dy));
        EXPECT_GT(best, 0.3f);
    }
    // Screen is static, so the fixture's size is put back for the tests that follow. The checks
    // above are EXPECTs, which let a failing test reach this line; an ASSERT would return before
    // it.
    Screen::width = Screen::height = kWidth;
}

TEST_F(GlTest, CanvasDrawsPanelsFillBarsAndLabelsOverTheWorld) {
    Screen::width = 540;
    Screen::height = 960;
    auto* cam = world.CreateGameObject("Main Camera")->AddComponent<Camera>();
    cam->backgroundColor = {0.02f, 0.0f, 0.06f, 1};
    auto* canvas = world.CreateGameObject("GameCanvas");
    canvas->AddComponent<Canvas>();
    auto box = [&](const char* name, GameObject* parent, Vector2 anchor, Vector2 size) {
        auto* go = GameObject::Create(name, parent->transform());
        auto* rt = go->AddComponent<RectTransform>();
        // With both anchors at one point, sizeDelta is the whole size of the rectangle. At the
        // canvas scale of 0.5 the panel's 900 x 1200 units become x 45 to 495 and y 180 to 780 in
        // pixels.
        rt->anchorMin = rt->anchorMax = anchor;
        rt->sizeDelta = size;
        return go;
    };
    GameObject* panel = box("OverPnl", canvas, {0.5f, 0.5f}, {900, 1200});
    auto* panelImage = panel->AddComponent<Image>();
    panelImage->sprite = MakeSprite("panel", "panel");
    panelImage->type = Image::Type::Sliced;
    panelImage->color = {0.08f, 0.04f, 0.2f, 0.95f};
    GameObject* title = box("gameOverProgressTxt", panel, {0.5f, 0.85f}, {800, 200});
    auto* text = title->AddComponent<Text>();
    text->text = "57%";
    text->fontSize = 150;
    text->alignment = TextAnchor::MiddleCenter;
    text->color = {1.0f, 0.3f, 0.8f, 1};
    // A progress bar: fill amount 0.5 from the left.
    GameObject* bar = box("GameOverProgressFill", panel, {0.5f, 0.5f}, {800, 100});
    auto* fill = bar->AddComponent<Image>();
    fill->type = Image::Type::Filled;
    // The bar reaches from pixel 70 to 470, so half of it ends at the window's centre, x = 270.
    // The samples at 170 and 370 lie well inside the filled and the empty half.
    fill->fillAmount = 0.5f;
    fill->color = {0.1f, 1.0f, 0.9f, 1};
    GameObject* button = box("replayBtn", panel, {0.5f, 0.2f}, {500, 180});
    auto* buttonImage = button->AddComponent<Image>();
    buttonImage->sprite = MakeSprite("button", "button");
    buttonImage->type = Image::Type::Sliced;
    buttonImage->color = {0.2f, 1.0f, 0.4f, 1};
    button->AddComponent<Button>()->targetGraphic = buttonImage;
    GameObject* icon = box("Icon", button, {0.5f, 0.5f}, {120, 120});
    icon->AddComponent<Image>()->sprite = MakeSprite("icon_retry", "icon_retry");
    world.CreateGameObject("Global Volume")->AddComponent<PostProcessVolume>();

    Pixels image = Frame();
    if (const char* dir = std::getenv("VANTORRA_SCREENSHOT_DIR"))
        renderer->SaveScreenshot(std::string(dir) + "/ui.png");
    // The bar (200 px each side of the centre, 25 px high at 0.5 scale) is filled on its left half.
    Color left = image.At(270 - 100, 480);
    Color right = image.At(270 + 100, 480);
    EXPECT_GT(left.g, 0.8f);
    EXPECT_GT(left.b, 0.7f);
    EXPECT_LT(right.g, 0.3f);
    // The panel is drawn (dark violet) and the world shows outside it.
    Color inside = image.At(100, 380);
    EXPECT_GT(inside.b, inside.g + 0.05f);
    Color outside = image.At(10, 10);
    EXPECT_LT(outside.r + outside.g + outside.b, 0.15f);
    // The label's pink pixels above the bar.
    int pink = 0;
    // The title is centred at 180 + 0.85 * 600 = 690 and is 100 pixels high, so these rows lie
    // inside its box. The green limit separates its pink from white.
    for (int y = 660; y < 720; ++y)
        for (int x = 200; x < 340; ++x) pink += image.At(x, y).r > 0.7f && image.At(x, y).g < 0.5f ? 1 : 0;
    EXPECT_GT(pink, 100);
    Screen::width = Screen::height = kWidth;
}

}  // namespace
