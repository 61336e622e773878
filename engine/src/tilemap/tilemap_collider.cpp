/*
 * Builds static physics bodies from a tilemap, at most one per chunk, and keeps them in step with
 * it. Sync compares the current state with what was last built and picks the cheapest answer: a
 * full Teardown and Build, moving the bodies, refiltering them, or UpdateChunks, which rebuilds
 * just the chunks whose version changed. BuildChunk merges full cells into large boxes and adds
 * other shapes one by one. Bodies start disabled, and Activate enables those in the chunks that a
 * given world area touches.
 */
#include "engine/tilemap_collider.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "../physics/physics_world.h"
#include "engine/game_object.h"

namespace engine {
namespace {

constexpr int kN = Tilemap::kChunkSize;
static_assert(kN == 32, "the merge works on one 32-bit mask per row");

bool IsIdentity(const Matrix4x4& m) { return m == Matrix4x4::identity(); }

// A tile whose shape is exactly its cell can be merged with its neighbours.
bool FillsCell(const TileBase& tile, const Matrix4x4& transform, Vector3 cellSize, Vector3 anchor) {
    // Grid colliders use the cell itself, so the sprite and the cell's transform do not matter.
    if (tile.colliderType == TileColliderType::Grid) return true;
    if (!IsIdentity(transform)) return false;
    if (!tile.sprite) return true;
    // A merged box covers whole cells exactly, so a sprite qualifies when it has the cell's size
    // and is centred in it.
    return tile.sprite->size == Vector2{cellSize.x, cellSize.y} &&
           tile.sprite->pivot == Vector2{0.5f, 0.5f} && anchor.x == 0.5f && anchor.y == 0.5f;
}

}  // namespace

TilemapCollider2D::~TilemapCollider2D() { Leave(); }

namespace {
// The first, second and fifth numbers give the cell x of a world point, the others its cell y.
// With an identity transform and cells 0.5 wide, world x 3 becomes cell 6. An axis of size zero
// maps to 0 instead of dividing by zero.
std::array<float, 6> WorldToCells(const Transform& t, Vector3 cellSize) {
    detail::Affine2 inv = detail::Affine2::FromMatrix(t.localToWorldMatrix()).Inverse();
    float sx = cellSize.x != 0.0f ? 1.0f / cellSize.x : 0.0f,
          sy = cellSize.y != 0.0f ? 1.0f / cellSize.y : 0.0f;
    return {inv.a * sx, inv.b * sx, inv.c * sy, inv.d * sy, inv.t.x * sx, inv.t.y * sy};
}
}  // namespace

size_t TilemapCollider2D::activeChunkCount() const {
    size_t n = 0;
    for (const auto& [key, shapes] : chunks_) n += shapes.active ? 1 : 0;
    return n;
}

// Takes a world rectangle and wakes the chunks under its bounding box in cell space. All four
// corners are mapped because the map may be rotated, so some chunks just outside the rectangle can
// wake too.
void TilemapCollider2D::Activate(float minX, float minY, float maxX, float maxY) {
    if (chunks_.empty()) return;
    const auto& m = worldToCells_;
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (Vector2 p : {Vector2{minX, minY}, Vector2{maxX, minY}, Vector2{minX, maxY}, Vector2{maxX, maxY}}) {
        float cx = m[0] * p.x + m[1] * p.y + m[4], cy = m[2] * p.x + m[3] * p.y + m[5];
        lo[0] = std::min(lo[0], cx), hi[0] = std::max(hi[0], cx);
        lo[1] = std::min(lo[1], cy), hi[1] = std::max(hi[1], cy);
    }
    // Chunk coordinates, clamped so that an endless ray stays in integer range.
    auto chunkOf = [](float cell) {
        // The clamp comes before the cast because converting a float outside the int range is
        // undefined.
        return static_cast<int>(std::floor(std::clamp(cell, -1e8f, 1e8f) / static_cast<float>(kN)));
    };
    const int cx0 = chunkOf(lo[0]), cx1 = chunkOf(hi[0]), cy0 = chunkOf(lo[1]), cy1 = chunkOf(hi[1]);
    auto wake = [](ChunkShapes& shapes) {
        // A chunk stays active until its shapes are destroyed, so the body is enabled once and not
        // on each call.
        if (shapes.body && !shapes.active) shapes.body->SetEnabled(true);
        shapes.active = true;
    };
    auto inRange = [&](const ChunkKey& k) {
        // Keys hold chunk origins, which are multiples of kN, so the division is exact for
        // negative values too: -64 / 32 is -2.
        return k.x / kN >= cx0 && k.x / kN <= cx1 && k.y / kN >= cy0 && k.y / kN <= cy1;
    };
    // The row search below costs one lookup per row, so a tall area over few chunks is cheaper to
    // handle by visiting each chunk. Maps with chunks outside z 0 also come here, as the search
    // looks at z 0 alone.
    if (!flat_ || static_cast<long long>(cy1) - cy0 + 1 > static_cast<long long>(chunks_.size())) {
        for (auto& [key, shapes] : chunks_)
            if (inRange(key)) wake(shapes);
        return;
    }
    // Relies on keys being ordered by z, then y, then x: lower_bound lands on the row's first
    // chunk at or after cx0, and the walk stops past cx1 or at the end of the row.
    for (int cy = cy0; cy <= cy1; ++cy)
        for (auto it = chunks_.lower_bound(ChunkKey{0, cy * kN, cx0 * kN});
             it != chunks_.end() && it->first.z == 0 && it->first.y == cy * kN && it->first.x <= cx1 * kN;
             ++it)
            wake(it->second);
}

// Records the state that Sync compares against. Without a Tilemap it still registers and counts as
// built, so Sync does not rebuild each time but waits for a map to appear.
void TilemapCollider2D::Build(detail::PhysicsWorld& world) {
    world.AddRegional(this);
    builtFrom_ = gameObject()->GetComponent<Tilemap>();
    worldToCells_ = WorldToCells(*transform(), builtFrom_ ? builtFrom_->cellSize() : Vector3{1, 1, 0});
    builtScale_ = transform()->lossyScale();
    builtLayer_ = gameObject()->layer;
    syncedVersion_ = transform()->version();
    shapeDirty_ = false;
    built_ = true;
    if (builtFrom_) UpdateChunks(world, *builtFrom_);
}

// Must run while the physics world still exists, since it destroys the bodies there. Clearing the
// chunk records makes the next Build start from nothing.
void TilemapCollider2D::Teardown(detail::PhysicsWorld& world) {
    world.RemoveRegional(this);
    for (auto& [key, shapes] : chunks_) DestroyChunk(world, shapes);
    chunks_.clear();
    shapeCount_ = 0;
    builtVersion_ = 0;
    built_ = false;
    builtFrom_ = nullptr;
}

void TilemapCollider2D::Sync(detail::PhysicsWorld& world) {
    const Tilemap* map = gameObject()->GetComponent<Tilemap>();
    Transform* t = transform();
    bool rebuild = shapeDirty_ || !built_ || map != builtFrom_;
    if (!rebuild && t->version() != syncedVersion_) {
        // Scale is part of the shapes' geometry, so a change needs new ones; a move or a turn can
        // be applied to the existing bodies.
        rebuild = !(t->lossyScale() == builtScale_);
        if (!rebuild) {
            Vector2 p;
            float r;
            detail::FrameOf(*t, p, r);
            for (auto& [key, shapes] : chunks_)
                if (shapes.body) shapes.body->SetTransform({p.x, p.y}, r);
            // Activate maps world areas with this, so it has to follow the bodies.
            worldToCells_ = WorldToCells(*t, map ? map->cellSize() : Vector3{1, 1, 0});
            syncedVersion_ = t->version();
        }
    }
    if (rebuild) {
        Teardown(world);
        Build(world);
        return;
    }
    if (gameObject()->layer != builtLayer_) {
        builtLayer_ = gameObject()->layer;
        // The shapes are still right after a layer change; refiltering makes Box2D decide again
        // which contacts are allowed.
        for (auto& [key, shapes] : chunks_)
            if (shapes.body)
                for (b2Fixture* f = shapes.body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
    }
    if (map && map->version() != builtVersion_) UpdateChunks(world, *map);
}

// Each chunk the map still has is marked with the current pass number, and entries without that
// mark are then removed, which handles chunks dropped by ClearAllTiles.
void TilemapCollider2D::UpdateChunks(detail::PhysicsWorld& world, const Tilemap& map) {
    ++pass_;
    flat_ = true;
    map.ForEachChunk([&](const Tilemap::Chunk& chunk) {
        ChunkShapes& shapes = chunks_[ChunkKey{chunk.origin.z, chunk.origin.y, chunk.origin.x}];
        shapes.seen = pass_;
        // Updated before the early return so that unchanged chunks count as well.
        flat_ = flat_ && chunk.origin.z == 0;
        if (shapes.version == chunk.version) return;
        DestroyChunk(world, shapes);
        // An emptied chunk gets no body, but its entry and version are kept, so it is not handled
        // again until it changes.
        if (!chunk.empty()) BuildChunk(world, map, chunk, shapes);
        shapes.version = chunk.version;
    });
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        if (it->second.seen != pass_) {
            DestroyChunk(world, it->second);
            it = chunks_.erase(it);
        } else {
            ++it;
        }
    }
    builtVersion_ = map.version();
}

// Works on an entry that was never built, whose body is null. The count is subtracted before it is
// zeroed, which keeps shapeCount_ equal to the sum over all chunks.
void TilemapCollider2D::DestroyChunk(detail::PhysicsWorld& world, ChunkShapes& shapes) {
    if (shapes.body) world.world().DestroyBody(shapes.body);
    shapeCount_ -= shapes.shapes;
    shapes.body = nullptr;
    shapes.shapes = 0;
    shapes.active = false;
}

void TilemapCollider2D::BuildChunk(detail::PhysicsWorld& world, const Tilemap& map,
                                   const Tilemap::Chunk& chunk, ChunkShapes& out) {
    const Vector3 cs = map.cellSize();
    const Vector3 anchor = map.tileAnchor;
    uint32_t rows[kN] = {};
    // Holds pointers instead of copies, so it is meant for use within this call, while the chunk
    // is unchanged.
    struct Single {
        const TileBase* tile;
        Vector3Int cell;
        const Matrix4x4* transform;
    };
    std::vector<Single> singles;
    chunk.ForEachCell([&](Vector3Int cell, const TileBase* tile, const Color&, const Matrix4x4& transform) {
        if (tile->colliderType == TileColliderType::None) return;
        if (FillsCell(*tile, transform, cs, anchor))
            rows[cell.y - chunk.origin.y] |= 1u << (cell.x - chunk.origin.x);
        else
            singles.push_back({tile, cell, &transform});
    });
    bool any = !singles.empty();
    for (uint32_t r : rows) any = any || r != 0;
    // A chunk without colliding tiles ends up with no body at all.
    if (!any) return;

    detail::Affine2 toBody;
    // Out of the broad phase until something comes near (Activate).
    out.body = world.CreateStaticBody(*transform(), toBody, false);
    b2FixtureDef def = world.FixtureDefFor(*this);
    def.density = 0.0f;
    detail::ShapeSink sink(out.body, def, toBody, nullptr);

    // Greedy merge: take the lowest row's first run of cells, grow it upwards while the rows
    // above hold the same run, emit it as one box and clear it.
    for (int y = 0; y < kN; ++y) {
        while (rows[y] != 0) {
            // For a row 0b01110, x is 1, the shifted row is 0b0111, w is 3 and run is 0b01110
            // again.
            int x = std::countr_zero(rows[y]);
            uint32_t shifted = rows[y] >> x;
            int w = shifted == ~0u >> x ? kN - x : std::countr_zero(~shifted);
            // A full row is handled apart because shifting a 32-bit value by 32 is undefined.
            uint32_t run = (w == kN ? ~0u : ((1u << w) - 1u)) << x;
            int h = 1;
            while (y + h < kN && (rows[y + h] & run) == run) ++h;
            // Clears just the run, so wider rows keep the rest for later boxes: 0b0110 below
            // 0b1110 gives one 2 by 2 box and leaves 0b1000 for a box of its own. Clearing is also
            // what ends the while loop.
            for (int k = 0; k < h; ++k) rows[y + k] &= ~run;
            float x0 = static_cast<float>(chunk.origin.x + x) * cs.x,
                  y0 = static_cast<float>(chunk.origin.y + y) * cs.y;
            float wx = static_cast<float>(w) * cs.x, hy = static_cast<float>(h) * cs.y;
            // The box is given by centre and full size: origin 32, x 1, w 3 and cell width 1 give
            // a left edge of 33 and a centre of 34.5.
            sink.AddBox({x0 + wx * 0.5f, y0 + hy * 0.5f}, {wx, hy});
        }
    }
    // Cells with their own shape: the sprite's box (or the cell) around the tile anchor, moved by
    // the cell's transform.
    for (const Single& s : singles) {
        Vector2 size{cs.x, cs.y}, pivot{0.5f, 0.5f};
        if (s.tile->sprite) {
            size = s.tile->sprite->size;
            pivot = s.tile->sprite->pivot;
        }
        Vector2 at{(static_cast<float>(s.cell.x) + anchor.x) * cs.x,
                   (static_cast<float>(s.cell.y) + anchor.y) * cs.y};
        const Matrix4x4& m = *s.transform;
        // Applies the 2D part of the cell's matrix about the anchor point, so a rotated tile turns
        // around its pivot and not around the map's origin.
        auto place = [&](float lx, float ly) {
            return Vector2{at.x + m(0, 0) * lx + m(0, 1) * ly + m(0, 3),
                           at.y + m(1, 0) * lx + m(1, 1) * ly + m(1, 3)};
        };
        float l = -pivot.x * size.x, r = (1.0f - pivot.x) * size.x, b = -pivot.y * size.y,
              t = (1.0f - pivot.y) * size.y;
        // Corners run counterclockwise from the lower left, unless the cell's transform mirrors
        // them.
        sink.AddQuad({place(l, b), place(r, b), place(r, t), place(l, t)});
    }
    out.shapes = sink.count();
    shapeCount_ += out.shapes;
    // If the sink produced no shape, the body is removed again, so a chunk with a body has at
    // least one shape.
    if (out.shapes == 0) {
        world.world().DestroyBody(out.body);
        out.body = nullptr;
    }
}

}  // namespace engine
