#pragma once
// Grid tilemap layers.
//
// A `Grid` gives the cell size; each `Tilemap` (usually on a child object of the Grid's object) is
// one layer of painted cells. Per cell a layer keeps a tile, a colour and a 4x4 transform.
//
// Storage is sparse: cells live in chunks of kChunkSize x kChunkSize cells that exist only where
// something was painted, so memory grows with the occupied area, not with the bounds. A chunk's
// colours and transforms are stored once per distinct value (most cells share white and the
// identity), so a cell costs about 12 bytes.
//
// Consumers that mirror a layer (chunk meshes, tilemap colliders) poll it: `version()` rises on
// every change of the layer, and each chunk's `version` takes a fresh, never reused number on each
// change of that chunk. Compare the versions you built from; a chunk you know that ForEachChunk no
// longer visits was removed (ClearAllTiles).

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/sprite.h"

namespace engine {

// What a tile asset fixes on the cells painted with it. SetTile, SetColor and SetTransformMatrix
// honour the locks; SetTiles ignores them.
enum class TileFlags : uint8_t { None = 0, LockColor = 1, LockTransform = 2, LockAll = 3 };
constexpr TileFlags operator|(TileFlags a, TileFlags b) {
    return static_cast<TileFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr TileFlags operator&(TileFlags a, TileFlags b) {
    return static_cast<TileFlags>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr TileFlags operator~(TileFlags a) {
    return static_cast<TileFlags>(~static_cast<uint8_t>(a) & static_cast<uint8_t>(TileFlags::LockAll));
}
constexpr bool HasFlag(TileFlags set, TileFlags flag) {
    return (set & flag) == flag && flag != TileFlags::None;
}

// Which shape a TilemapCollider2D makes for a cell of this tile: none, the tile's sprite extent,
// or the full grid cell. Shapes are axis-aligned boxes; Sprite uses the sprite's size (clamped
// to the cell) centred in the cell.
enum class TileColliderType { None, Sprite, Grid };

// A tile asset: long-lived catalogue data (content owns it; cells point at it).
class TileBase {
   public:
    virtual ~TileBase() = default;
    std::string name;
    SpriteRef sprite;
    Color color = Color::white();
    Matrix4x4 transform = Matrix4x4::identity();
    TileFlags flags = TileFlags::LockColor;
    TileColliderType colliderType = TileColliderType::Sprite;
};

// One cell change for Tilemap::SetTiles.
struct TileChangeData {
    Vector3Int position;
    const TileBase* tile = nullptr;  // nullptr erases the cell
    Color color = Color::white();
    Matrix4x4 transform = Matrix4x4::identity();
};

// The cell layout of its child tilemaps: cell (x, y, z) spans [x, x + 1) * cellSize.x and
// [y, y + 1) * cellSize.y in the Grid object's local space. With cellSize.z == 0 (the default)
// every world point maps to cell z 0 and cell z adds no depth.
class Grid : public Component {
    ENGINE_COMPONENT(Grid)
   public:
    Vector3 cellSize{1, 1, 0};

    Vector3Int LocalToCell(Vector3 local) const;
    Vector3 CellToLocal(Vector3Int cell) const;  // the cell's lowest corner
    Vector3Int WorldToCell(Vector3 world) const;
    Vector3 CellToWorld(Vector3Int cell) const;
    Vector3 GetCellCenterWorld(Vector3Int cell) const;
};

class Tilemap : public Component {
    ENGINE_COMPONENT(Tilemap)
   public:
    static constexpr int kChunkSize = 32;
    static constexpr int kCellsPerChunk = kChunkSize * kChunkSize;

    // A cell's contents as a value.
    struct Cell {
        const TileBase* tile = nullptr;
        Color color = Color::white();
        Matrix4x4 transform = Matrix4x4::identity();
    };

    // kChunkSize x kChunkSize cells with the lowest corner `origin` (a multiple of kChunkSize in
    // x and y; z is the cells' z). Local coordinates lx, ly run 0..kChunkSize-1.
    class Chunk {
       public:
        Chunk() = default;
        Chunk(const Chunk& other);
        Chunk(Chunk&&) noexcept = default;
        Chunk& operator=(const Chunk&) = delete;
        Chunk& operator=(Chunk&&) noexcept = default;

        Vector3Int origin;
        uint64_t version = 0;

        int tileCount() const { return count_; }
        bool empty() const { return count_ == 0; }
        const TileBase* tile(int lx, int ly) const {
            return storage_ ? storage_->tiles[Index(lx, ly)] : nullptr;
        }
        const Color& color(int lx, int ly) const;
        const Matrix4x4& transform(int lx, int ly) const;
        Cell cell(int lx, int ly) const { return {tile(lx, ly), color(lx, ly), transform(lx, ly)}; }
        // True when some occupied cell has a non-identity transform.
        bool hasTransforms() const { return transforms_.size() > freeTransforms_.size(); }

        // Calls f(Vector3Int position, const TileBase* tile, const Color& color,
        // const Matrix4x4& transform) for each occupied cell, rows from the lowest y up, each row
        // by rising x. The references are valid during the call only.
        template <class F>
        void ForEachCell(F&& f) const {
            if (!storage_ || count_ == 0) return;
            for (int ly = 0; ly < kChunkSize; ++ly) ForEachCellInRow(ly, 0, kChunkSize, f);
        }

        static constexpr int Index(int lx, int ly) { return ly * kChunkSize + lx; }

       private:
        friend class Tilemap;
        struct Storage {
            const TileBase* tiles[kCellsPerChunk] = {};
            uint16_t colorIndex[kCellsPerChunk] = {};      // into colors_
            uint16_t transformIndex[kCellsPerChunk] = {};  // 0 = identity, k = transforms_[k - 1]
        };

        // Cells of row ly with lx in [x0, x1), in rising x.
        template <class F>
        void ForEachCellInRow(int ly, int x0, int x1, F& f) const {
            const Storage& s = *storage_;
            for (int lx = x0; lx < x1; ++lx) {
                int i = Index(lx, ly);
                if (const TileBase* t = s.tiles[i]) {
                    uint16_t ti = s.transformIndex[i];
                    f(Vector3Int{origin.x + lx, origin.y + ly, origin.z}, t, colors_[s.colorIndex[i]],
                      ti == 0 ? kIdentity : transforms_[ti - 1u]);
                }
            }
        }

        void Put(int index, const TileBase* tile, const Color& color, const Matrix4x4& transform);
        void Erase(int index);
        uint16_t AcquireColor(const Color& c);
        void ReleaseColor(uint16_t index);
        uint16_t AcquireTransform(const Matrix4x4& m);
        void ReleaseTransform(uint16_t index);
        size_t MemoryBytes() const;

        static const Matrix4x4 kIdentity;
        std::unique_ptr<Storage> storage_;  // null while the chunk is empty
        int count_ = 0;
        // Distinct colours in use with their use counts (entries with count 0 are free).
        std::vector<Color> colors_;
        std::vector<uint16_t> colorUses_;
        std::vector<uint16_t> freeColors_;
        uint16_t lastColor_ = 0;
        // Distinct non-identity transforms in use, likewise.
        std::vector<Matrix4x4> transforms_;
        std::vector<uint16_t> transformUses_;
        std::vector<uint16_t> freeTransforms_;
        uint16_t lastTransform_ = 0;
    };

    Tilemap() = default;
    // A copy carries the painted cells and settings (a cloned layer shows the same tiles).
    Tilemap(const Tilemap& other);
    ~Tilemap() override;

    // The layer's own colour, multiplied with every cell's colour when drawn (the editor dims a
    // whole layer through its alpha).
    Color color = Color::white();
    // Where a tile's sprite sits within its cell, as a fraction of the cell size.
    Vector3 tileAnchor{0.5f, 0.5f, 0.0f};

    // Paints `tile` at `position` (nullptr erases the cell). The cell takes the tile's own colour
    // and transform; where the tile locks them, SetColor / SetTransformMatrix cannot change them
    // afterwards.
    void SetTile(Vector3Int position, const TileBase* tile);
    // Applies each change's tile, colour and transform as given, lock flags ignored; later
    // entries win over earlier ones for the same cell.
    void SetTiles(std::span<const TileChangeData> changes);
    void SetTile(const TileChangeData& change) { SetTiles(std::span<const TileChangeData>(&change, 1)); }

    const TileBase* GetTile(Vector3Int position) const;
    bool HasTile(Vector3Int position) const { return GetTile(position) != nullptr; }
    // White / identity for empty cells.
    Color GetColor(Vector3Int position) const;
    Matrix4x4 GetTransformMatrix(Vector3Int position) const;
    Cell GetCell(Vector3Int position) const;
    // Changes an occupied cell unless its tile locks that value; empty cells are left alone.
    void SetColor(Vector3Int position, Color value);
    void SetTransformMatrix(Vector3Int position, const Matrix4x4& value);

    // Removes every cell and every chunk; cellBounds becomes empty.
    void ClearAllTiles();
    // The smallest box holding every cell painted since the last ClearAllTiles. It grows as
    // tiles are set and does not shrink when tiles are erased. Empty: position 0, size 0.
    BoundsInt cellBounds() const { return bounds_; }
    // Occupied cells.
    size_t tileCount() const { return tileCount_; }
    // Rises on every change of a cell or of the set of chunks.
    uint64_t version() const { return version_; }
    // Approximate heap bytes held by the cells (for measurements).
    size_t MemoryBytes() const;

    // Cell conversions through the parent Grid (cell size 1 without one) and this object's
    // transform.
    Vector3 cellSize() const;
    Vector3Int WorldToCell(Vector3 world) const;
    Vector3 CellToWorld(Vector3Int cell) const;  // the cell's lowest corner
    Vector3 GetCellCenterWorld(Vector3Int cell) const;
    Grid* layoutGrid() const;

    // Every chunk, including ones emptied by erasing (tileCount 0), ordered by z, then y, then x
    // of their origins. f(const Chunk&).
    template <class F>
    void ForEachChunk(F&& f) const {
        for (const auto& entry : chunks_) f(entry.second);
    }
    // The occupied cells inside `bounds` (position inclusive, position + size exclusive; a box
    // with a negative size extent spans the same cells as its normalised box), in the order
    // X fastest, then Y, then Z (rows from the lowest y up, each by rising x). Only chunks that
    // exist are looked at. f(Vector3Int position, const TileBase* tile, const Color& color,
    // const Matrix4x4& transform).
    template <class F>
    void ForEachTileIn(const BoundsInt& bounds, F&& f) const;

    const Chunk* FindChunk(Vector3Int chunkOrigin) const;
    // The origin of the chunk holding `cell`.
    static constexpr Vector3Int ChunkOriginOf(Vector3Int cell) {
        return {FloorDiv(cell.x) * kChunkSize, FloorDiv(cell.y) * kChunkSize, cell.z};
    }

   private:
    struct ChunkKey {
        int z, y, x;  // chunk coordinates (cell / kChunkSize)
        constexpr auto operator<=>(const ChunkKey&) const = default;
    };
    static constexpr int FloorDiv(int v) {
        return v >= 0 ? v / kChunkSize : -((-v + kChunkSize - 1) / kChunkSize);
    }
    static constexpr ChunkKey KeyOf(Vector3Int cell) { return {cell.z, FloorDiv(cell.y), FloorDiv(cell.x)}; }
    static constexpr int LocalIndex(Vector3Int cell) {
        return Chunk::Index(cell.x - FloorDiv(cell.x) * kChunkSize, cell.y - FloorDiv(cell.y) * kChunkSize);
    }
    const Chunk* ChunkAt(Vector3Int cell) const;
    Chunk& ChunkForWrite(Vector3Int cell);
    void Touch(Chunk& chunk);
    void Grow(Vector3Int cell);
    void Write(Vector3Int position, const TileBase* tile, const Color& color, const Matrix4x4& transform);

    std::map<ChunkKey, Chunk> chunks_;
    mutable const Chunk* lastChunk_ = nullptr;  // look-up cache: consecutive cells share a chunk
    mutable ChunkKey lastKey_{};
    BoundsInt bounds_{};
    size_t tileCount_ = 0;
    uint64_t version_ = 0;
};

template <class F>
void Tilemap::ForEachTileIn(const BoundsInt& bounds, F&& f) const {
    Vector3Int lo = bounds.position, hi = bounds.position + bounds.size;
    if (lo.x > hi.x) std::swap(lo.x, hi.x);
    if (lo.y > hi.y) std::swap(lo.y, hi.y);
    if (lo.z > hi.z) std::swap(lo.z, hi.z);
    if (lo.x == hi.x || lo.y == hi.y || lo.z == hi.z || chunks_.empty()) return;
    const int cy0 = FloorDiv(lo.y), cy1 = FloorDiv(hi.y - 1);
    const int cx0 = FloorDiv(lo.x), cx1 = FloorDiv(hi.x - 1);
    std::vector<const Chunk*> row;
    for (auto it = chunks_.lower_bound(ChunkKey{lo.z, cy0, cx0}); it != chunks_.end();) {
        const ChunkKey key = it->first;
        if (key.z >= hi.z) break;
        if (key.y > cy1) {  // past this z's rows: jump to the next z
            it = chunks_.lower_bound(ChunkKey{key.z + 1, cy0, cx0});
            continue;
        }
        if (key.y < cy0) {
            it = chunks_.lower_bound(ChunkKey{key.z, cy0, cx0});
            continue;
        }
        // Gather the row's chunks within [cx0, cx1], then walk their cells row by row.
        row.clear();
        if (key.x < cx0) it = chunks_.lower_bound(ChunkKey{key.z, key.y, cx0});
        for (; it != chunks_.end() && it->first.z == key.z && it->first.y == key.y; ++it) {
            if (it->first.x > cx1) continue;
            if (it->second.storage_ && it->second.count_ > 0) row.push_back(&it->second);
        }
        if (!row.empty()) {
            const int baseY = key.y * kChunkSize;
            const int ly0 = std::max(lo.y - baseY, 0), ly1 = std::min(hi.y - baseY, kChunkSize);
            for (int ly = ly0; ly < ly1; ++ly)
                for (const Chunk* chunk : row) {
                    const int x0 = std::max(lo.x - chunk->origin.x, 0);
                    const int x1 = std::min(hi.x - chunk->origin.x, kChunkSize);
                    chunk->ForEachCellInRow(ly, x0, x1, f);
                }
        }
    }
}

}  // namespace engine
