/*
 * Stores tiles sparsely in square chunks and converts between world, local and cell coordinates.
 * Setting, recolouring or removing a tile ends in Write, which finds the chunk, updates its slots
 * and its shared colour and transform tables, and stamps it with a new map version, so readers can
 * tell which chunks changed. Lookups go through a one-entry cache of the last chunk found, shared
 * by reads and writes. An emptied chunk stays in the map as a header until ClearAllTiles, which
 * also has to drop the cached pointer.
 */
#include "engine/tilemap.h"

#include <cmath>
#include <cstring>

#include "engine/game_object.h"

namespace engine {
namespace {

constexpr Color kWhite = Color::white();

// Compares bytes, not numbers: 0.0 and -0.0 differ, while a NaN matches an identical NaN. A table
// entry therefore stands in for exactly the value that was asked for.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Floor rather than truncation keeps cells even across the origin: -0.5 with size 1 lands in cell
// -1, where a plain cast would give 0. An axis of size zero has the single cell 0.
int FloorToCell(float v, float size) { return size == 0.0f ? 0 : static_cast<int>(std::floor(v / size)); }

Vector3Int LocalToCellWith(Vector3 local, Vector3 cellSize) {
    return {FloorToCell(local.x, cellSize.x), FloorToCell(local.y, cellSize.y),
            FloorToCell(local.z, cellSize.z)};
}

Vector3 CellToLocalWith(Vector3Int cell, Vector3 cellSize) {
    return {static_cast<float>(cell.x) * cellSize.x, static_cast<float>(cell.y) * cellSize.y,
            static_cast<float>(cell.z) * cellSize.z};
}

// A component without a transform treats local and world space as the same.
Vector3 ToWorld(const Component& c, Vector3 local) {
    return c.transform() ? c.transform()->TransformPoint(local) : local;
}
Vector3 ToLocal(const Component& c, Vector3 world) {
    return c.transform() ? c.transform()->InverseTransformPoint(world) : world;
}

}  // namespace

// ---------------------------------------------------------------- Grid

Vector3Int Grid::LocalToCell(Vector3 local) const { return LocalToCellWith(local, cellSize); }
// Gives the cell's lower corner, not its centre.
Vector3 Grid::CellToLocal(Vector3Int cell) const { return CellToLocalWith(cell, cellSize); }
Vector3Int Grid::WorldToCell(Vector3 world) const { return LocalToCell(ToLocal(*this, world)); }
Vector3 Grid::CellToWorld(Vector3Int cell) const { return ToWorld(*this, CellToLocal(cell)); }
Vector3 Grid::GetCellCenterWorld(Vector3Int cell) const {
    return ToWorld(*this,
                   CellToLocal(cell) + Vector3{cellSize.x * 0.5f, cellSize.y * 0.5f, cellSize.z * 0.5f});
}

// ---------------------------------------------------------------- Chunk

const Matrix4x4 Tilemap::Chunk::kIdentity = Matrix4x4::identity();

Tilemap::Chunk::Chunk(const Chunk& other)
    : origin(other.origin),
      version(other.version),
      storage_(other.storage_ ? std::make_unique<Storage>(*other.storage_) : nullptr),
      count_(other.count_),
      colors_(other.colors_),
      colorUses_(other.colorUses_),
      freeColors_(other.freeColors_),
      lastColor_(other.lastColor_),
      transforms_(other.transforms_),
      transformUses_(other.transformUses_),
      freeTransforms_(other.freeTransforms_),
      lastTransform_(other.lastTransform_) {}

// An empty cell reads as white. The reference may point into the chunk's table, so a later write
// to the chunk can change or move what it refers to.
const Color& Tilemap::Chunk::color(int lx, int ly) const {
    int i = Index(lx, ly);
    return storage_ && storage_->tiles[i] ? colors_[storage_->colorIndex[i]] : kWhite;
}

// Index 0 stands for identity and has no table entry, so the stored indices are one higher than
// the table positions.
const Matrix4x4& Tilemap::Chunk::transform(int lx, int ly) const {
    int i = Index(lx, ly);
    if (!storage_ || !storage_->tiles[i] || storage_->transformIndex[i] == 0) return kIdentity;
    return transforms_[storage_->transformIndex[i] - 1u];
}

// Both tables below keep each distinct value once with a use count; a chunk rarely holds more
// than a handful, so a linear search after a check of the last value found is the fast path.
uint16_t Tilemap::Chunk::AcquireColor(const Color& c) {
    // The use count must be checked because a released slot keeps its old value. Matching such a
    // slot would put it in use while it is still on the free list, and a later value could
    // overwrite it.
    if (lastColor_ < colors_.size() && colorUses_[lastColor_] > 0 && SameBits(colors_[lastColor_], c)) {
        ++colorUses_[lastColor_];
        return lastColor_;
    }
    for (size_t i = 0; i < colors_.size(); ++i)
        if (colorUses_[i] > 0 && SameBits(colors_[i], c)) {
            ++colorUses_[i];
            return lastColor_ = static_cast<uint16_t>(i);
        }
    uint16_t index;
    // Released slots are reused before the table grows. A live entry needs at least one cell using
    // it, so the number of entries is bounded by the cells in a chunk and the index fits 16 bits.
    if (!freeColors_.empty()) {
        index = freeColors_.back();
        freeColors_.pop_back();
        colors_[index] = c;
    } else {
        index = static_cast<uint16_t>(colors_.size());
        colors_.push_back(c);
        // A placeholder that keeps both tables the same length; the count becomes 1 below for new
        // and reused slots alike.
        colorUses_.push_back(0);
    }
    colorUses_[index] = 1;
    return lastColor_ = index;
}

// The entry stays in place so that the indices held by other cells remain valid; just its slot
// becomes available.
void Tilemap::Chunk::ReleaseColor(uint16_t index) {
    if (--colorUses_[index] == 0) freeColors_.push_back(index);
}

uint16_t Tilemap::Chunk::AcquireTransform(const Matrix4x4& m) {
    // Identity takes no slot and no count, which ReleaseTransform mirrors by ignoring index 0.
    if (SameBits(m, kIdentity)) return 0;
    if (lastTransform_ < transforms_.size() && transformUses_[lastTransform_] > 0 &&
        SameBits(transforms_[lastTransform_], m)) {
        ++transformUses_[lastTransform_];
        // Table position plus one, as zero is taken by identity: the entry at position 0 is handed
        // out as 1.
        return static_cast<uint16_t>(lastTransform_ + 1);
    }
    for (size_t i = 0; i < transforms_.size(); ++i)
        if (transformUses_[i] > 0 && SameBits(transforms_[i], m)) {
            ++transformUses_[i];
            lastTransform_ = static_cast<uint16_t>(i);
            return static_cast<uint16_t>(i + 1);
        }
    uint16_t index;
    if (!freeTransforms_.empty()) {
        index = freeTransforms_.back();
        freeTransforms_.pop_back();
        transforms_[index] = m;
    } else {
        index = static_cast<uint16_t>(transforms_.size());
        transforms_.push_back(m);
        transformUses_.push_back(0);
    }
    transformUses_[index] = 1;
    lastTransform_ = index;
    return static_cast<uint16_t>(index + 1);
}

void Tilemap::Chunk::ReleaseTransform(uint16_t index) {
    if (index == 0) return;
    uint16_t i = static_cast<uint16_t>(index - 1);
    if (--transformUses_[i] == 0) freeTransforms_.push_back(i);
}

// Expects a non-null tile, since count_ rises for each slot that was empty before; removal goes
// through Erase.
void Tilemap::Chunk::Put(int index, const TileBase* tile, const Color& color, const Matrix4x4& transform) {
    if (!storage_) storage_ = std::make_unique<Storage>();
    Storage& s = *storage_;
    // The old values are released before the new ones are acquired, so their slots can be reused
    // at once: turning a chunk's single red tile blue frees slot 0 and stores blue in slot 0.
    if (s.tiles[index]) {
        ReleaseColor(s.colorIndex[index]);
        ReleaseTransform(s.transformIndex[index]);
    } else {
        ++count_;
    }
    s.tiles[index] = tile;
    s.colorIndex[index] = AcquireColor(color);
    s.transformIndex[index] = AcquireTransform(transform);
}

// The cell must hold a tile. Write checks this first; otherwise storage_ could be null, or the use
// counts and count_ would drop once too often.
void Tilemap::Chunk::Erase(int index) {
    Storage& s = *storage_;
    ReleaseColor(s.colorIndex[index]);
    ReleaseTransform(s.transformIndex[index]);
    s.tiles[index] = nullptr;
    if (--count_ > 0) return;
    // An emptied chunk keeps only its header (origin and version) so mirrors see the change.
    storage_.reset();
    colors_ = {};
    colorUses_ = {};
    freeColors_ = {};
    transforms_ = {};
    transformUses_ = {};
    freeTransforms_ = {};
    lastColor_ = lastTransform_ = 0;
}

// Counts allocated capacity rather than used size, and leaves out the Chunk object itself, which
// Tilemap::MemoryBytes adds.
size_t Tilemap::Chunk::MemoryBytes() const {
    return (storage_ ? sizeof(Storage) : 0) + colors_.capacity() * sizeof(Color) +
           (colorUses_.capacity() + freeColors_.capacity() + transformUses_.capacity() +
            freeTransforms_.capacity()) *
               sizeof(uint16_t) +
           transforms_.capacity() * sizeof(Matrix4x4);
}

// ---------------------------------------------------------------- Tilemap

Tilemap::Tilemap(const Tilemap& other)
    : Component(other),
      color(other.color),
      tileAnchor(other.tileAnchor),
      chunks_(other.chunks_),
      bounds_(other.bounds_),
      tileCount_(other.tileCount_),
      version_(other.version_) {}

Tilemap::~Tilemap() = default;

// Neighbouring lookups mostly hit the cached chunk and skip the search. The pointer survives
// insertions because map nodes do not move. This const method writes the cache, so concurrent
// reads of one map need a lock. A miss leaves the cache as it was.
const Tilemap::Chunk* Tilemap::ChunkAt(Vector3Int cell) const {
    ChunkKey key = KeyOf(cell);
    if (lastChunk_ && lastKey_ == key) return lastChunk_;
    auto it = chunks_.find(key);
    if (it == chunks_.end()) return nullptr;
    lastKey_ = key;
    return lastChunk_ = &it->second;
}

// Creates the chunk if it is missing, so it is used for placing tiles and not for removing them. A
// new chunk's origin is its key times the chunk size: key -1 starts at cell -32 when chunks are 32
// wide.
Tilemap::Chunk& Tilemap::ChunkForWrite(Vector3Int cell) {
    ChunkKey key = KeyOf(cell);
    if (lastChunk_ && lastKey_ == key) return const_cast<Chunk&>(*lastChunk_);
    auto [it, inserted] = chunks_.try_emplace(key);
    if (inserted) it->second.origin = {key.x * kChunkSize, key.y * kChunkSize, key.z};
    lastKey_ = key;
    lastChunk_ = &it->second;
    return it->second;
}

const Tilemap::Chunk* Tilemap::FindChunk(Vector3Int chunkOrigin) const { return ChunkAt(chunkOrigin); }

// The map's counter and the chunk's stamp move together, so no two edits in one map share a
// number.
void Tilemap::Touch(Chunk& chunk) { chunk.version = ++version_; }

// Bounds grow and are not reduced when a tile is erased, so they may cover empty cells.
void Tilemap::Grow(Vector3Int cell) {
    if (bounds_.size.x == 0 || bounds_.size.y == 0 || bounds_.size.z == 0) {
        bounds_ = {cell, {1, 1, 1}};
        return;
    }
    Vector3Int lo = bounds_.position, hi = bounds_.position + bounds_.size;
    lo = {std::min(lo.x, cell.x), std::min(lo.y, cell.y), std::min(lo.z, cell.z)};
    // The upper end is exclusive, hence the + 1. Adding cell (-2, 3, 0) to bounds holding just (0,
    // 0, 0) gives lo (-2, 0, 0), hi (1, 4, 1) and size (3, 4, 1).
    hi = {std::max(hi.x, cell.x + 1), std::max(hi.y, cell.y + 1), std::max(hi.z, cell.z + 1)};
    bounds_ = {lo, hi - lo};
}

void Tilemap::Write(Vector3Int position, const TileBase* tile, const Color& cellColor,
                    const Matrix4x4& transform) {
    if (!tile) {
        // Erasing an empty cell changes nothing, so it neither raises the version nor creates a
        // chunk. Past this check ChunkAt cannot return null.
        if (!GetTile(position)) return;
        Chunk& chunk = const_cast<Chunk&>(*ChunkAt(position));
        chunk.Erase(LocalIndex(position));
        --tileCount_;
        Touch(chunk);
        return;
    }
    Chunk& chunk = ChunkForWrite(position);
    int before = chunk.count_;
    chunk.Put(LocalIndex(position), tile, cellColor, transform);
    // The difference is 1 for a newly filled cell and 0 for a replaced tile.
    tileCount_ += static_cast<size_t>(chunk.count_ - before);
    Grow(position);
    Touch(chunk);
}

// Colour and transform come from the tile asset here, whereas SetTiles takes them from each change
// without looking at the tile's lock flags.
void Tilemap::SetTile(Vector3Int position, const TileBase* tile) {
    if (!tile) {
        Write(position, nullptr, kWhite, Chunk::kIdentity);
        return;
    }
    Write(position, tile, tile->color, tile->transform);
}

void Tilemap::SetTiles(std::span<const TileChangeData> changes) {
    for (const TileChangeData& change : changes)
        Write(change.position, change.tile, change.color, change.transform);
}

const TileBase* Tilemap::GetTile(Vector3Int position) const {
    const Chunk* chunk = ChunkAt(position);
    // An emptied chunk is still found but has no storage.
    if (!chunk || !chunk->storage_) return nullptr;
    return chunk->storage_->tiles[LocalIndex(position)];
}

Color Tilemap::GetColor(Vector3Int position) const {
    const Chunk* chunk = ChunkAt(position);
    int i = LocalIndex(position);
    // Splits the row-by-row index back into x and y: with 32 cells per row, index 70 is x 6, y 2.
    return chunk ? chunk->color(i % kChunkSize, i / kChunkSize) : kWhite;
}

Matrix4x4 Tilemap::GetTransformMatrix(Vector3Int position) const {
    const Chunk* chunk = ChunkAt(position);
    int i = LocalIndex(position);
    return chunk ? chunk->transform(i % kChunkSize, i / kChunkSize) : Chunk::kIdentity;
}

Tilemap::Cell Tilemap::GetCell(Vector3Int position) const {
    const Chunk* chunk = ChunkAt(position);
    int i = LocalIndex(position);
    return chunk ? chunk->cell(i % kChunkSize, i / kChunkSize) : Cell{};
}

// Does nothing on an empty cell or when the tile locks its colour. The tile and its transform are
// written back unchanged.
void Tilemap::SetColor(Vector3Int position, Color value) {
    const TileBase* tile = GetTile(position);
    if (!tile || HasFlag(tile->flags, TileFlags::LockColor)) return;
    Write(position, tile, value, GetTransformMatrix(position));
}

void Tilemap::SetTransformMatrix(Vector3Int position, const Matrix4x4& value) {
    const TileBase* tile = GetTile(position);
    if (!tile || HasFlag(tile->flags, TileFlags::LockTransform)) return;
    // GetColor returns a copy, so the value outlives the release of its table entry inside Put.
    Write(position, tile, GetColor(position), value);
}

void Tilemap::ClearAllTiles() {
    // The version goes on rising instead of restarting, so chunks created later cannot repeat a
    // stamp that a reader has already seen.
    if (!chunks_.empty() || tileCount_ != 0) ++version_;
    chunks_.clear();
    lastChunk_ = nullptr;
    bounds_ = {};
    tileCount_ = 0;
}

size_t Tilemap::MemoryBytes() const {
    // A map node holds the key, the chunk and about four pointers of tree links.
    size_t bytes = 0;
    for (const auto& [key, chunk] : chunks_)
        bytes += sizeof(ChunkKey) + sizeof(Chunk) + 4 * sizeof(void*) + chunk.MemoryBytes();
    return bytes;
}

Grid* Tilemap::layoutGrid() const {
    // Looked up on each call, so moving the map under another Grid takes effect at once.
    return gameObject() ? gameObject()->GetComponentInParent<Grid>() : nullptr;
}

Vector3 Tilemap::cellSize() const {
    Grid* grid = layoutGrid();
    // Without a Grid cells are 1 by 1 and flat; the zero depth puts each position in z cell 0.
    return grid ? grid->cellSize : Vector3{1, 1, 0};
}

Vector3Int Tilemap::WorldToCell(Vector3 world) const {
    return LocalToCellWith(ToLocal(*this, world), cellSize());
}
Vector3 Tilemap::CellToWorld(Vector3Int cell) const {
    return ToWorld(*this, CellToLocalWith(cell, cellSize()));
}
// Unlike Grid's version, this offsets by tileAnchor, so the result is the cell's middle when the
// anchor is 0.5 on each axis.
Vector3 Tilemap::GetCellCenterWorld(Vector3Int cell) const {
    Vector3 size = cellSize();
    return ToWorld(*this, CellToLocalWith(cell, size) +
                              Vector3{size.x * tileAnchor.x, size.y * tileAnchor.y, size.z * tileAnchor.z});
}

}  // namespace engine
