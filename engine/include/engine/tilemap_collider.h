#pragma once
// The solid (or trigger) shapes of a tilemap layer.

#include <array>
#include <cstdint>
#include <map>

#include "engine/physics.h"
#include "engine/tilemap.h"

namespace engine {

// Turns the occupied cells of the Tilemap on the same object into shapes: within each chunk,
// neighbouring full cells are merged into as few rectangles as a greedy row-then-column sweep
// finds; a cell whose tile has a transform or a sprite smaller than the cell gets a shape of its
// own (the sprite's box moved by the cell's transform). Tiles with TileColliderType::None make
// nothing. Only chunks whose version changed are rebuilt (before the next step or query).
// Contacts report the tilemap's object, so its tag and layer apply. Tilemap shapes are always
// static: they follow the object's transform but ignore rigid bodies.
//
// A layer can hold hundreds of thousands of shapes, most of them far from anything that moves.
// A chunk's shapes therefore enter the physics world's broad phase only once a moving body comes
// near the chunk or a query reaches it; until then they cost only their memory.
class TilemapCollider2D : public Collider2D {
    ENGINE_COMPONENT(TilemapCollider2D)
   public:
    TilemapCollider2D() = default;
    TilemapCollider2D(const TilemapCollider2D& other) : Collider2D(other) {}
    ~TilemapCollider2D() override;

    // Shapes and chunk bodies currently built (for tests and measurements).
    size_t shapeCount() const { return shapeCount_; }
    size_t chunkCount() const { return chunks_.size(); }
    // Chunks whose shapes are in the broad phase.
    size_t activeChunkCount() const;

   protected:
    void AddShapes(detail::ShapeSink&) const override {}
    void Build(detail::PhysicsWorld& world) override;
    void Teardown(detail::PhysicsWorld& world) override;
    void Sync(detail::PhysicsWorld& world) override;

   private:
    friend class detail::PhysicsWorld;
    // Puts the shapes of the chunks overlapping a world box into the broad phase.
    void Activate(float minX, float minY, float maxX, float maxY);
    struct ChunkKey {
        int z, y, x;
        constexpr auto operator<=>(const ChunkKey&) const = default;
    };
    struct ChunkShapes {
        uint64_t version = 0;
        b2Body* body = nullptr;
        size_t shapes = 0;
        uint64_t seen = 0;
        bool active = false;
    };
    void BuildChunk(detail::PhysicsWorld& world, const Tilemap& map, const Tilemap::Chunk& chunk,
                    ChunkShapes& out);
    void DestroyChunk(detail::PhysicsWorld& world, ChunkShapes& shapes);
    void UpdateChunks(detail::PhysicsWorld& world, const Tilemap& map);

    std::map<ChunkKey, ChunkShapes> chunks_;
    uint64_t builtVersion_ = 0;
    bool built_ = false;
    uint64_t pass_ = 0;
    size_t shapeCount_ = 0;
    const Tilemap* builtFrom_ = nullptr;
    std::array<float, 6> worldToCells_{};  // world point -> cell coordinates (2D affine)
    bool flat_ = true;                     // every chunk has z 0
};

}  // namespace engine
