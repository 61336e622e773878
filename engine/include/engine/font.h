#pragma once
// Text: the TrueType font (DejaVu Sans), its glyph atlas and the layout of strings in a box.
//
// Glyphs are rasterised on first use as signed-distance fields into one atlas (one byte per
// texel), so a single atlas serves every text size. Layout works headless (sizes, line breaks);
// only drawing needs a renderer. Strings are UTF-8.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextSettings {
    float fontSize = 14.0f;  // the em size in layout units
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
    float lineSpacing = 1.0f;
    // Shrinks the size (down to minSize) until the text fits its box.
    bool bestFit = false;
    float minSize = 10.0f;
};

// One glyph placed by a layout: a rectangle in the box's units (origin at the box's lower-left
// corner, y up) and its atlas coordinates (0..1, v up).
struct GlyphQuad {
    Vector2 min, max;
    Vector2 uvMin, uvMax;
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    Vector2 size;  // extent of the laid-out lines
    int lineCount = 0;
    float fontSize = 0;  // the size used (after best fit)
};

class Font {
   public:
    // DejaVu Sans from the installed data folder ("fonts/DejaVuSans.ttf") or the system's
    // fonts-dejavu-core. A missing font is logged once; layouts are then empty.
    static Font& Default();
    explicit Font(std::vector<uint8_t> ttf);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool loaded() const { return loaded_; }

    // Lays out `text` in a box of `box` units (width 0 or wrap Overflow: no wrapping).
    TextLayout Layout(std::string_view text, const TextSettings& settings, Vector2 box);
    // The size the text needs (lines broken at `wrapWidth` when finite).
    Vector2 PreferredSize(std::string_view text, float fontSize, float lineSpacing = 1.0f,
                          float wrapWidth = std::numeric_limits<float>::infinity());
    float LineHeight(float fontSize, float lineSpacing = 1.0f) const;

    // ---- atlas (for renderers)
    static constexpr int kAtlasSize = 1024;
    // The distance field spans ±kSpread atlas texels around each outline at kBaseSize.
    static constexpr float kBaseSize = 48.0f;
    static constexpr int kSpread = 6;
    const std::vector<uint8_t>& atlasPixels() const { return atlas_; }
    // Rises whenever a glyph was added to the atlas.
    unsigned atlasVersion() const { return atlasVersion_; }

    static std::vector<uint32_t> DecodeUtf8(std::string_view text);

   private:
    struct Glyph {
        bool present = false;
        float advance = 0;     // in base pixels
        float x0 = 0, y0 = 0;  // quad offset from the pen, base pixels, y up (lower-left)
        float w = 0, h = 0;    // quad size, base pixels
        Vector2 uvMin, uvMax;
    };
    const Glyph& GetGlyph(uint32_t codepoint);
    float Kern(uint32_t a, uint32_t b) const;
    struct Line {
        size_t begin, end;  // range in the codepoint vector
        float width;
    };
    std::vector<Line> BreakLines(const std::vector<uint32_t>& cps, float scale, float wrapWidth);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool loaded_ = false;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    std::vector<uint8_t> atlas_;
    unsigned atlasVersion_ = 1;
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;  // in base pixels
    bool atlasFullLogged_ = false;
};

}  // namespace engine
