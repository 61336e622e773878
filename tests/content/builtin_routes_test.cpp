// The route of every built-in level: it runs from the start to the finish line in the modes the
// level's switchers give, moves as each mode can move, and keeps clear of every killer (and, in
// mode 1, of every platform) of the layer groups shown at the time, with the player's sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "builtin_levels.h"
#include "content/level_scenes.h"
#include "content/object_templates.h"
#include "content/physics_layers.h"
#include "content/player_values.h"
#include "content/tile_catalogue.h"
#include "levels/level_file.h"
#include "levels/level_store.h"
#include "test_support/files.h"

namespace vantorra::content {
namespace {

using engine::Vector2;
using levels::RoutePoint;
namespace kit = levels;

// Height above a switcher's position at which ModeChanges lets the new mode begin: a switcher at y
// 50 changes the mode at 50.85. It is a constant of its own beside kit::kTriggerDelay, so a change
// to that one, which the first test pins, does not reach the route checks.
constexpr float kTriggerDelay = 0.85f;

// Gap and the motion checks below measure with the numbers in kit, so these must equal what
// player_values gives the player. After a drift the clearances would hold only for a player of
// another size or speed.
TEST(BuiltInLevelDesign, AssumesThePlayerOfThePlayerValues) {
    namespace pv = player_values;
    EXPECT_EQ(kit::kPlayerRadius, pv::kPlayerRadius);
    EXPECT_EQ(kit::kMode6Radius, pv::kMode6Radius);
    EXPECT_EQ(kit::kMode3HalfBox * 2.0f, pv::kBoxSize);
    EXPECT_EQ(kit::kMoveSpeed, pv::kMoveSpeed);
    EXPECT_EQ(kit::kMode4Gravity, 4.0f * std::fabs(pv::kWorldGravity.x));
    EXPECT_EQ(kit::kMode4Thrust, 5.0f * pv::kMoveSpeed / pv::kPlayerMass);
    EXPECT_EQ(kit::kSlingStep, pv::kLengthIncreaseSpeed);
    EXPECT_EQ(kit::kPhysicsStep, pv::kFixedStep);
    EXPECT_EQ(kit::kViewHalfHeight, pv::kLensSize);
    EXPECT_FLOAT_EQ(kit::kTriggerDelay, kTriggerBandHeight / 2 + pv::kPlayerRadius * 1.2f);
}

// Edges in world units, with min no greater than max; Gap and SegmentHits rely on that order. The
// group decides, through Shown, on which stretches of a route the box counts.
struct Box {
    float minX, minY, maxX, maxY;
    int group;  // 0 for layers of neither group
};

// The boxes of one kind, by the rows they reach into, for quick look-ups near a point.
class Boxes {
   public:
    // Files the box under each row it spans and one more on either side: a box from y 3.2 to 4.7
    // goes into rows 2 to 5. Rows hold indices, not pointers, because all_ may move its elements
    // when it grows.
    void Add(const Box& b) {
        all_.push_back(b);
        for (int row = static_cast<int>(std::floor(b.minY)) - 1;
             row <= static_cast<int>(std::floor(b.maxY)) + 1; ++row)
            byRow_[row].push_back(all_.size() - 1);
    }
    // Calls f for the boxes filed under the one row that holds y, each once. Thanks to the extra
    // rows of Add, that includes boxes just above and below the row; for a wider reach the caller
    // asks again with other heights.
    template <class F>
    void Near(float y, F&& f) const {
        auto it = byRow_.find(static_cast<int>(std::floor(y)));
        if (it == byRow_.end()) return;
        for (size_t i : it->second) f(all_[i]);
    }
    const std::vector<Box>& all() const { return all_; }

   private:
    std::vector<Box> all_;
    std::map<int, std::vector<size_t>> byRow_;
};

// The colliders of the level by kind, as boxes (tiles by their collider shape).
struct Hazards {
    Boxes killers, solids, lines;
    std::vector<Vector2> portals, portalExits;
};

Box CellBox(const TileDesign& design, int x, int y, const engine::Matrix4x4& m, int group) {
    float w = 1.0f, h = 1.0f;
    if (design.collider == engine::TileColliderType::Sprite) {
        // A tile turned by a quarter has a nonzero m(0, 1), and its width and height trade places;
        // an upright or mirrored one has 0 there.
        const bool quarter = m(0, 1) != 0.0f;
        w = std::min(quarter ? design.size.y : design.size.x, 1.0f);
        h = std::min(quarter ? design.size.x : design.size.y, 1.0f);
    }
    const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
    return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, group};
}

Hazards CollectHazards(const LevelData& level) {
    Hazards out;
    std::map<std::string_view, const TileDesign*> designs;
    for (const TileDesign& d : TileDesigns()) designs[d.name] = &d;
    for (const LevelLayer& layer : kLevelLayers) {
        const PlayfieldLayerRule* rule = FindPlayfieldLayerRule(layer.sceneName);
        if (rule->collider == LayerCollider::None) continue;
        // Whatever has a collider but is neither killer nor mode 6 line counts as solid, mirrors
        // included, so a new collider layer is treated as a wall until it gets its own case.
        Boxes* into = rule->physicsLayer == physics_layer::kPlayerKillers ? &out.killers
                      : rule->physicsLayer == physics_layer::kMode6Line   ? &out.lines
                                                                          : &out.solids;
        const auto& names = level.*layer.tiles;
        for (size_t i = 0; i < names.size(); ++i) {
            const TileDesign& design = *designs.at(names[i]);
            if (design.collider == engine::TileColliderType::None) continue;
            into->Add(CellBox(design, (level.*layer.posesX)[i], (level.*layer.posesY)[i],
                              (level.*layer.transforms)[i], rule->group));
        }
    }
    for (size_t k = 0; k < level.obj.size(); ++k) {
        const Vector2 at{level.objPos_x[k], level.objPos_y[k]};
        auto add = [&](Vector2 size) {
            out.solids.Add({at.x - size.x / 2, at.y - size.y / 2, at.x + size.x / 2, at.y + size.y / 2, 0});
        };
        if (level.obj[k] == std::string(template_name::kReflectiveWall) + "(Clone)") add(kReflectiveWallSize);
        if (level.obj[k] == std::string(template_name::kReflectiveBlock) + "(Clone)")
            add(kReflectiveBlockSize);
        if (level.obj[k] == std::string(template_name::kPortal) + "(Clone)") {
            out.portals.push_back(at);
            out.portalExits.push_back({level.objPortalEndPos_x[k], level.objPortalEndPos_y[k]});
        }
    }
    return out;
}

// 0 on either side means no restriction: a box of group 2 is left out at groups 1, but counts at
// groups 2 and at groups 0, where the boxes of both groups must be avoided.
bool Shown(const Box& b, int groups) { return b.group == 0 || groups == 0 || b.group == groups; }

// How far the player's shape at `p` is from the box (negative: overlapping).
float Gap(const Box& b, Vector2 p, int mode) {
    // The box-shaped player is measured per axis and the larger gap wins: clear by 0.4 in x while
    // overlapping in y, the result is 0.4. It turns negative only when both axes overlap.
    if (mode == 3) {
        const float dx = std::max(b.minX - p.x, p.x - b.maxX) - kit::kMode3HalfBox;
        const float dy = std::max(b.minY - p.y, p.y - b.maxY) - kit::kMode3HalfBox;
        return std::max(dx, dy);
    }
    const float radius = mode == 6 ? kit::kMode6Radius : kit::kPlayerRadius;
    // Clamping at 0 gives the distance from the centre to the nearest point of the box. When the
    // centre is in the box that is 0, and the depth takes over: in a unit box, a centre 0.2 from
    // the left side and 0.5 from the bottom gives -0.2, less the radius.
    const float dx = std::max({b.minX - p.x, 0.0f, p.x - b.maxX});
    const float dy = std::max({b.minY - p.y, 0.0f, p.y - b.maxY});
    const float outside = std::sqrt(dx * dx + dy * dy);
    const float inside = std::max(b.minX - p.x, p.x - b.maxX);
    return (outside > 0.0f ? outside : std::max(inside, std::max(b.minY - p.y, p.y - b.maxY))) - radius;
}

// Tests 101 points including both ends, and touching an edge counts as a hit. Only the line
// between the centres is tested, without the player's width.
bool SegmentHits(const Box& b, Vector2 a, Vector2 c) {
    for (int i = 0; i <= 100; ++i) {
        const Vector2 p = Vector2::Lerp(a, c, static_cast<float>(i) / 100.0f);
        if (p.x >= b.minX && p.x <= b.maxX && p.y >= b.minY && p.y <= b.maxY) return true;
    }
    return false;
}

// The y at which the player leaves each switcher's band, with the mode it then has.
std::vector<std::pair<float, int>> ModeChanges(const LevelData& level) {
    // Sorted by height because the route test lets the last change at or below a point win; the
    // order of the objects in the level does not matter.
    std::vector<std::pair<float, int>> out;
    for (size_t k = 0; k < level.obj.size(); ++k)
        for (int mode = 1; mode <= 6; ++mode)
            if (level.obj[k] == std::string(SwitcherTemplateName(mode)) + "(Clone)")
                out.push_back({level.objPos_y[k] + kTriggerDelay, mode});
    std::sort(out.begin(), out.end());
    return out;
}

class BuiltInRoute : public ::testing::TestWithParam<std::string> {};

TEST_P(BuiltInRoute, ReachesTheFinishClearOfEveryKillerInTheRightModes) {
    const kit::BuiltLevel built = kit::FindRecipe(GetParam()).build();
    const LevelData& level = built.level;
    const Hazards hazards = CollectHazards(level);
    const auto changes = ModeChanges(level);
    const std::vector<RoutePoint>& route = built.route.points;
    ASSERT_GE(route.size(), 2u);
    EXPECT_EQ(route.front().x, 0.0f);
    EXPECT_EQ(route.front().y, 0.0f);
    EXPECT_GE(route.back().y, level.endPos);

    constexpr float kMargin = 0.1f;  // clearance beyond touching
    constexpr float kEps = 1e-3f;
    size_t passedPortals = 0;
    // A point carries the mode, move and groups of the segment that ends at it, so the mode of the
    // first point goes unread.
    for (size_t i = 1; i < route.size(); ++i) {
        const RoutePoint& from = route[i - 1];
        const RoutePoint& to = route[i];
        const int mode = to.mode;
        SCOPED_TRACE("route " + std::to_string(i) + ": (" + std::to_string(from.x) + ", " +
                     std::to_string(from.y) + ") -> (" + std::to_string(to.x) + ", " + std::to_string(to.y) +
                     ") mode " + std::to_string(mode));
        ASSERT_GE(to.y, from.y - kEps);  // the player never goes down

        // The mode is the one of the last switcher left behind, and no switcher lies mid-segment.
        int expected = 1;
        // With changes at 50.85 to mode 3 and 80.85 to mode 1, the segment from 50.85 to 80.85
        // expects 3: the first is already left behind, the second lies on its end, which the 0.02
        // tolerance allows.
        for (const auto& [y, target] : changes) {
            if (y <= from.y + 0.02f) expected = target;
            EXPECT_FALSE(y > from.y + 0.02f && y < to.y - 0.02f)
                << "switcher at " << y << " passed mid-segment";
        }
        EXPECT_EQ(mode, expected);

        const Vector2 a{from.x, from.y}, b{to.x, to.y};
        const float dx = b.x - a.x, dy = b.y - a.y;
        if (to.move == RoutePoint::Move::Teleport) {
            bool atPortal = false;
            for (size_t p = 0; p < hazards.portals.size(); ++p)
                if (Vector2::Distance(a, hazards.portals[p]) <= kPortalRadius + kit::kPlayerRadius + kEps &&
                    Vector2::Distance(b, hazards.portalExits[p]) < kEps)
                    atPortal = true;
            EXPECT_TRUE(atPortal) << "a teleport starts at a portal and ends at its exit";
            ++passedPortals;
            continue;
        }
        if (to.move == RoutePoint::Move::Jump) {
            EXPECT_TRUE(mode == 5 || mode == 6);
            EXPECT_EQ(dy, 0.0f);
            // The sling or hop ray finds nothing but its target on the way.
            for (const Box& k : hazards.killers.all())
                if (Shown(k, to.groups)) {
                    EXPECT_FALSE(SegmentHits(k, a, b)) << "jump across a killer";
                }
            for (const Box& s : hazards.solids.all())
                if (Shown(s, to.groups)) {
                    EXPECT_FALSE(SegmentHits(s, a, b)) << "jump through a wall";
                }
            if (mode == 6) {
                bool onEdge = false;
                hazards.lines.Near(b.y, [&](const Box& l) {
                    onEdge = onEdge || (b.y >= l.minY && b.y <= l.maxY &&
                                        (std::fabs(b.x - l.minX) < kEps || std::fabs(b.x - l.maxX) < kEps));
                });
                EXPECT_TRUE(onEdge) << "a hop lands on the near edge of a line";
            }
            continue;
        }

        // Travel: the mode's own motion.
        switch (mode) {
            // Rising dy takes dy / kMoveSpeed seconds, and the sideways chase covers at most
            // kChaseSpeed in each of them.
            case 1:
                EXPECT_LE(std::fabs(dx), dy * kit::kChaseSpeed / kit::kMoveSpeed + kEps);
                break;
            case 2:
                EXPECT_TRUE(std::fabs(std::fabs(dx) - dy) < kEps || std::fabs(dx) < kEps);
                break;
            case 3:
                EXPECT_TRUE(std::fabs(std::fabs(dx) * kit::kMoveSpeed - dy * kit::kDashSpeed) < 0.01f ||
                            std::fabs(dx) < kEps);
                break;
            case 4:
                break;  // physics: the generator simulates it
            case 5:
            case 6:
                EXPECT_LT(std::fabs(dx), kEps);
                break;
            default:
                ADD_FAILURE() << "mode " << mode;
        }
        const float length = std::sqrt(dx * dx + dy * dy);
        const int samples = std::max(1, static_cast<int>(length / 0.05f));
        for (int s = 0; s <= samples; ++s) {
            const Vector2 p = Vector2::Lerp(a, b, static_cast<float>(s) / static_cast<float>(samples));
            // Near looks into one row, so the neighbours are asked as well; a box may then be
            // tested more than once, which does no harm.
            for (float row : {p.y - 1.0f, p.y, p.y + 1.0f}) {
                hazards.killers.Near(row, [&](const Box& k) {
                    if (Shown(k, to.groups)) {
                        ASSERT_GE(Gap(k, p, mode), kMargin) << "near a killer at y " << p.y;
                    }
                });
                hazards.solids.Near(row, [&](const Box& w) {
                    if (!Shown(w, to.groups)) return;
                    // Mode 1 dies on touching a platform or mirror; the other modes slide along
                    // them but die when one is straight ahead (the head-on ray reaches 0.1 past
                    // the player).
                    if (mode == 1) {
                        ASSERT_GE(Gap(w, p, mode), kMargin) << "touches a wall in mode 1 at y " << p.y;
                    } else {
                        // A mode change swaps the player's collider (mode 3's box reaches 0.05 less
                        // far than the circle), and the wall pushes the new one out: allow that much.
                        ASSERT_GE(Gap(w, p, mode), -0.06f) << "inside a wall at y " << p.y;
                        // Strict comparisons in x keep a wall the player slides along, whose face
                        // is beside the centre, from counting as ahead.
                        const bool ahead = p.x > w.minX && p.x < w.maxX && w.minY > p.y &&
                                           w.minY < p.y + player_values::kRaysLengths + kMargin;
                        ASSERT_FALSE(ahead) << "a wall straight ahead at y " << p.y;
                    }
                });
            }
            // A failed ASSERT inside a lambda leaves only the lambda, so the test must stop here
            // itself or repeat the failure at later samples.
            if (HasFatalFailure()) return;
            if (mode == 6) {
                bool onLine = false;
                hazards.lines.Near(p.y, [&](const Box& l) {
                    onLine = onLine ||
                             (p.y >= l.minY && p.y <= l.maxY && p.x >= l.minX - kEps && p.x <= l.maxX + kEps);
                });
                ASSERT_TRUE(onLine) << "off the line at y " << p.y;
            }
        }
    }
    EXPECT_EQ(passedPortals, hazards.portals.size());
}

TEST(BuiltInRoutes, TogetherUseEveryControlMode) {
    std::set<int> modes;
    for (const auto& recipe : kit::LevelRecipes())
        for (const RoutePoint& p : recipe.build().route.points) modes.insert(p.mode);
    EXPECT_EQ(modes, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (const auto& recipe : kit::LevelRecipes()) titles.emplace_back(recipe.title);
    return titles;
}

INSTANTIATE_TEST_SUITE_P(Levels, BuiltInRoute, ::testing::ValuesIn(Titles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // GoogleTest takes only letters, digits and underscores here, so
                             // "Neon Ascent" becomes NeonAscent. Titles must still differ after
                             // this, as test names must be unique.
                             std::string name;
                             for (char ch : info.param)
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             return name;
                         });

}  // namespace
}  // namespace vantorra::content
