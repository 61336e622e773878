#pragma once
// A sprite: a named piece of art with its size in world units and its pivot. The art itself is
// drawn procedurally by the renderer from `art` (a key of the procedural art catalogue), so the
// same Sprite can be shared by components, tiles and UI images.

#include <memory>
#include <string>

#include "engine/math.h"

namespace engine {

struct Sprite {
    std::string name;             // asset name (stable: level files and catalogues refer to it)
    std::string art;              // procedural art key understood by the renderer, e.g. "block", "spike"
    Vector2 size{1, 1};           // world units at scale 1
    Vector2 pivot{0.5f, 0.5f};    // 0..1 within the size
    Color tint = Color::white();  // multiplied with the renderer's colour
};

using SpriteRef = std::shared_ptr<const Sprite>;

inline SpriteRef MakeSprite(std::string name, std::string art, Vector2 size = {1, 1}) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->art = std::move(art);
    s->size = size;
    return s;
}

}  // namespace engine
