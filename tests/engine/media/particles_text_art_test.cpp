// Particle simulation, trails, text layout and the art catalogue, headless.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/art.h"
#include "engine/font.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/world.h"

namespace {

using namespace engine;

class ParticleTest : public ::testing::Test {
   protected:
    ParticleTest() {
        auto* go = world.CreateGameObject("Tail");
        ps = go->AddComponent<ParticleSystem>();
        ps->main.startLifetime = MinMaxCurve(0.5f, 1.0f);
        ps->main.startSpeed = 2.0f;
        ps->main.startSize = MinMaxCurve(0.3f, 3.0f);
        ps->main.startColor = MinMaxGradient(Color::white(), Color{1, 0, 0, 1});
        ps->emission.rateOverTime = 500.0f;
        ps->main.simulationSpace = ParticleSystem::SimulationSpace::World;
    }
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.02f) ps->Simulate(0.02f);
    }
    World world;
    ParticleSystem* ps = nullptr;
};

TEST_F(ParticleTest, StartValuesAreRandomBetweenTheirTwoConstants) {
    EXPECT_TRUE(ps->isPlaying());  // plays on awake
    Run(0.4f);
    EXPECT_NEAR(ps->particleCount(), 200, 2);  // 500 per second, none dead yet
    float minSize = 1e9f, maxSize = 0;
    for (const auto& p : ps->particles()) {
        EXPECT_GE(p.lifetime, 0.5f);
        EXPECT_LE(p.lifetime, 1.0f);
        EXPECT_GE(p.size, 0.3f);
        EXPECT_LE(p.size, 3.0f);
        EXPECT_FLOAT_EQ(p.color.r, 1.0f);  // between white and red: red stays 1
        EXPECT_GE(p.color.g, 0.0f);
        EXPECT_LE(p.color.g, 1.0f);
        EXPECT_NEAR(p.velocity.magnitude(), 2.0f, 1e-4f);
        minSize = std::min(minSize, p.size);
        maxSize = std::max(maxSize, p.size);
    }
    EXPECT_LT(minSize, 0.6f);
    EXPECT_GT(maxSize, 2.5f);
    // Past the longest lifetime the count settles at rate x mean lifetime.
    Run(2.0f);
    EXPECT_NEAR(ps->particleCount(), 375, 40);
}

TEST_F(ParticleTest, EmissionSwitchAndSpeedChangesWhileRunning) {
    Run(0.2f);
    ps->main.startSpeed = 9.0f;  // new particles only
    Run(0.1f);
    int fast = 0;
    for (const auto& p : ps->particles()) fast += p.velocity.magnitude() > 8.9f ? 1 : 0;
    EXPECT_NEAR(fast, 50, 2);
    ps->emission.enabled = false;
    int before = ps->particleCount();
    Run(0.4f);
    EXPECT_LT(ps->particleCount(), before);  // none born, some died
    Run(1.0f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying());
    ps->emission.enabled = true;
    Run(0.1f);
    EXPECT_GT(ps->particleCount(), 40);

    // A clone starts empty and reproduces the same stream from the same seed.
    ps->randomSeed = 7;
    GameObject* copy = world.Instantiate(ps->gameObject());
    auto* cps = copy->GetComponent<ParticleSystem>();
    EXPECT_EQ(cps->particleCount(), 0);
    EXPECT_EQ(cps->randomSeed, 7u);
}

TEST_F(ParticleTest, BurstsAndStop) {
    ps->emission.rateOverTime = 0.0f;
    ps->emission.bursts = {{0.0f, 30}, {0.1f, 10}};
    ps->main.loop = false;
    ps->main.duration = 0.5f;
    ps->Play();
    Run(0.04f);
    EXPECT_EQ(ps->particleCount(), 30);
    Run(0.1f);
    EXPECT_EQ(ps->particleCount(), 40);
    Run(0.5f);
    EXPECT_FALSE(ps->isPlaying());  // the duration is over
    ps->Stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
}

TEST(TrailRenderer, TimeZeroRemovesTheTrailAndRestoringStartsAFreshOne) {
    World world;
    auto* go = world.CreateGameObject("Tail2");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.1f;
    for (int i = 0; i < 20; ++i) {
        go->transform()->SetPosition({0, static_cast<float>(i) * 0.2f, 0});
        world.StepFrames(1);
        trail->PrepareFrame();
    }
    EXPECT_GT(trail->positionCount(), 10);
    EXPECT_LE(trail->positionCount(), 31);  // points older than 0.5 s are gone
    trail->time = 0.0f;
    trail->PrepareFrame();
    EXPECT_EQ(trail->positionCount(), 0);
    trail->time = 0.5f;
    go->transform()->SetPosition({100, 0, 0});  // a wrap jump: no segment across it
    world.StepFrames(1);
    trail->PrepareFrame();
    EXPECT_EQ(trail->positionCount(), 1);
}

TEST(Font, LayoutWrapsAlignsAndMeasures) {
    Font& font = Font::Default();
    ASSERT_TRUE(font.loaded());
    TextSettings s;
    s.fontSize = 40.0f;
    Vector2 one = font.PreferredSize("Practice", 40.0f);
    EXPECT_GT(one.x, 100.0f);
    EXPECT_LT(one.x, 250.0f);
    EXPECT_NEAR(one.y, font.LineHeight(40.0f), 1e-3f);

    // A box narrower than two words wraps at the space.
    TextLayout wrapped = font.Layout("Practice Mode", s, {one.x + 10.0f, 500.0f});
    EXPECT_EQ(wrapped.lineCount, 2);
    // Centred text sits in the middle of its box; right-aligned text ends at the right edge.
    s.alignment = TextAnchor::MiddleCenter;
    TextLayout centred = font.Layout("42%", s, {400.0f, 100.0f});
    ASSERT_FALSE(centred.quads.empty());
    float left = centred.quads.front().min.x, right = centred.quads.back().max.x;
    EXPECT_NEAR((left + right) * 0.5f, 200.0f, 6.0f);
    float bottom = 1e9f, top = -1e9f;
    for (const auto& q : centred.quads) {
        bottom = std::min(bottom, q.min.y);
        top = std::max(top, q.max.y);
    }
    EXPECT_NEAR((bottom + top) * 0.5f, 50.0f, 10.0f);
    s.alignment = TextAnchor::UpperRight;
    TextLayout right_ = font.Layout("100%", s, {400.0f, 100.0f});
    EXPECT_NEAR(right_.quads.back().max.x, 400.0f, 8.0f);
    // Best fit shrinks a long text into its box.
    s.bestFit = true;
    s.alignment = TextAnchor::UpperLeft;
    TextLayout fitted = font.Layout("A rather long level name", s, {200.0f, 50.0f});
    EXPECT_LT(fitted.fontSize, 40.0f);
    EXPECT_LE(fitted.size.x, 200.0f + 1e-3f);
    // Glyphs outside the font fall back to '?', and UTF-8 decodes.
    EXPECT_EQ(Font::DecodeUtf8("\xC3\xA9\xE2\x82\xAC").size(), 2u);
    EXPECT_FALSE(font.Layout("\xE2\x82\xAC", s, {0, 0}).quads.empty());
}

TEST(ArtCatalogue, EveryPictureIsDrawnAndUnknownKeysFallBack) {
    ArtCatalogue& art = ArtCatalogue::Instance();
    for (const ArtEntry& e : art.Entries()) {
        SCOPED_TRACE(e.definition.key);
        ASSERT_EQ(e.image.width, e.definition.width);
        int opaque = 0;
        for (size_t i = 3; i < e.image.pixels.size(); i += 4) opaque += e.image.pixels[i] > 128 ? 1 : 0;
        EXPECT_GT(opaque, 0);
        for (size_t i = 0; i < e.image.pixels.size(); i += 4)  // premultiplied: colour <= alpha
            ASSERT_LE(e.image.pixels[i], e.image.pixels[i + 3]);
    }
    for (const char* key :
         {"block", "spike", "lava", "ball", "ring", "switcher", "arrow", "panel", "button", "icon_play"})
        EXPECT_TRUE(art.Has(key)) << key;
    EXPECT_EQ(art.Definition("no such art").key, "square");
    // The block is solid in the middle and rounded at the corners.
    ArtImage block = art.Draw("block");
    EXPECT_GT(block.At(64, 64).a, 0.3f);
    EXPECT_LT(block.At(0, 0).a, 0.1f);
    EXPECT_GT(block.At(64, 2).a, 0.9f);  // the bright rim
}

}  // namespace
