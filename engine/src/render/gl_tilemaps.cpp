// Tilemaps in the OpenGL renderer: one cached vertex buffer per chunk, rebuilt when the chunk or
// the atlas changes, culled per camera, and dropped when its renderer is no longer drawn.

#include "engine/render.h"
#include "engine/tilemap.h"
#include "engine/time.h"
#include "gl_render_system.h"

namespace engine::detail {

void GlDrawContext::Tilemap(const TilemapRenderer& renderer, const engine::Tilemap& tilemap) {
    system_.DrawTilemap(*this, renderer, tilemap);
}

// Brings this renderer's chunk meshes up to date, then queues a command for each chunk in view.
// Execute does the drawing later.
void GlRenderSystem::DrawTilemap(DrawContext& ctx, const TilemapRenderer& renderer,
                                 const engine::Tilemap& tilemap) {
    TilemapCache& cache = tilemaps_[renderer.GetInstanceId().key()];
    // Stamped before the culling below, so a tilemap whose chunks are all out of view keeps its
    // meshes through SweepTilemaps.
    cache.lastFrame = Time::frameCount;
    if (cache.tilemapVersion != tilemap.version() || cache.atlasStamp != atlasStamp_) {
        const bool rebuildAll = cache.atlasStamp != atlasStamp_;
        for (auto& [key, mesh] : cache.chunks) mesh.seen = false;
        std::vector<Vertex> verts;
        tilemap.ForEachChunk([&](const engine::Tilemap::Chunk& chunk) {
            ChunkMesh& mesh = cache.chunks[{chunk.origin.x, chunk.origin.y, chunk.origin.z}];
            mesh.seen = true;
            // A chunk whose version has not moved keeps its buffer, unless a new atlas stamp has
            // put the texture coordinates of them all out of date.
            if (mesh.vbo && mesh.version == chunk.version && !rebuildAll) return;
            BuildChunkMesh(tilemap, chunk, atlas_, verts);
            if (!mesh.vbo) glGenBuffers(1, &mesh.vbo);
            glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)),
                         verts.data(), GL_STATIC_DRAW);
            mesh.version = chunk.version;
            mesh.quads = verts.size() / 4;
            // Inverted bounds that the first vertex replaces. A chunk without vertices keeps them,
            // and the drawing loop passes it over by its quad count.
            mesh.min = {1e30f, 1e30f};
            mesh.max = {-1e30f, -1e30f};
            for (const Vertex& v : verts) {
                mesh.min = {std::min(mesh.min.x, v.x), std::min(mesh.min.y, v.y)};
                mesh.max = {std::max(mesh.max.x, v.x), std::max(mesh.max.y, v.y)};
            }
            ++stats_.chunksRebuilt;
        });
        for (auto it = cache.chunks.begin(); it != cache.chunks.end();) {
            // Not visited by ForEachChunk this time, so the tilemap no longer has this chunk.
            if (!it->second.seen) {
                glDeleteBuffers(1, &it->second.vbo);
                it = cache.chunks.erase(it);
            } else {
                ++it;
            }
        }
        cache.tilemapVersion = tilemap.version();
        cache.atlasStamp = atlasStamp_;
    }
    const Matrix4x4& model = tilemap.transform()->localToWorldMatrix();
    for (auto& [key, mesh] : cache.chunks) {
        if (mesh.quads == 0) continue;
        Rect2D world{{1e30f, 1e30f}, {-1e30f, -1e30f}};
        // All four corners are needed because the transform may rotate: a unit square turned by 45
        // degrees has bounds about 1.41 wide.
        for (Vector2 c :
             {mesh.min, Vector2{mesh.max.x, mesh.min.y}, mesh.max, Vector2{mesh.min.x, mesh.max.y}}) {
            Vector2 p = model.MultiplyPoint({c.x, c.y, 0}).xy();
            world.min = {std::min(world.min.x, p.x), std::min(world.min.y, p.y)};
            world.max = {std::max(world.max.x, p.x), std::max(world.max.y, p.y)};
        }
        if (!world.Overlaps(ctx.view)) continue;
        DrawCommand c;
        c.kind = DrawCommand::Kind::TilemapChunk;
        // std::map does not move its elements, so the pointer holds until Execute reads it at the
        // end of the same camera pass.
        c.chunkMesh = &mesh;
        c.model = model;
        c.tint = tilemap.color;
        ctx.commands().push_back(c);
        ++stats_.chunksDrawn;
    }
}

void GlRenderSystem::SweepTilemaps() {
    // Drop the meshes of tilemap renderers that were not drawn for a while (destroyed or hidden).
    for (auto it = tilemaps_.begin(); it != tilemaps_.end();) {
        // A renderer last drawn in frame 100 is kept through frame 220 and dropped in 221; if it
        // is drawn again, its meshes are built anew.
        if (Time::frameCount - it->second.lastFrame > 120) {
            for (auto& [key, mesh] : it->second.chunks) glDeleteBuffers(1, &mesh.vbo);
            it = tilemaps_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::detail
