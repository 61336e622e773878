/*
 * Turns UTF-8 text into positioned glyph quads, using signed distance field glyphs that are
 * rasterised on first use and packed into a single atlas. Layout decodes the text, splits it into
 * lines with BreakLines and places quads, while GetGlyph fills the glyph cache and the atlas along
 * the way, so even measuring text can change both. Glyph metrics are held in pixels at kBaseSize,
 * and callers scale them by fontSize / kBaseSize. If no font could be loaded, measuring and layout
 * return empty results instead of failing.
 */
#include "engine/font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/log.h"
#include "engine/paths.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace engine {

struct Font::Impl {
    // The stb font info keeps a pointer into these bytes, so they must stay alive and unmoved for
    // as long as info is used.
    std::vector<uint8_t> data;
    stbtt_fontinfo info{};
    float scale = 1.0f;  // font units -> base pixels
};

namespace {

// A missing file and an empty file both give an empty vector, which callers treat as not found.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

Font& Font::Default() {
    // The lambda runs once, on the first call, and the first candidate that yields bytes wins. If
    // none does, the font is built from an empty vector and stays unloaded.
    static Font font([] {
        const std::string candidates[] = {
            paths::StreamingAssetsPath() + "fonts/DejaVuSans.ttf",
            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        };
        for (const auto& path : candidates) {
            auto bytes = ReadFile(path);
            if (!bytes.empty()) return bytes;
        }
        Log::Error("Font: DejaVuSans.ttf not found (install fonts-dejavu-core); text is not drawn");
        return std::vector<uint8_t>{};
    }());
    return font;
}

Font::Font(std::vector<uint8_t> ttf)
    : impl_(std::make_unique<Impl>()), atlas_(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0) {
    // The bytes move into impl_ before stb sees them, because the font info goes on reading from
    // that buffer.
    impl_->data = std::move(ttf);
    if (impl_->data.empty()) return;
    const unsigned char* bytes = impl_->data.data();
    int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
    if (offset < 0 || !stbtt_InitFont(&impl_->info, bytes, offset)) {
        Log::Error("Font: the font file could not be read");
        return;
    }
    // Maps the em square, not ascent to descent, to kBaseSize pixels, so a fontSize is an em size.
    impl_->scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, kBaseSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    ascent_ = static_cast<float>(ascent) * impl_->scale;
    descent_ = static_cast<float>(descent) * impl_->scale;
    lineGap_ = static_cast<float>(gap) * impl_->scale;
    // Set last, so that every early return above leaves the font unloaded and the other methods
    // take their empty paths.
    loaded_ = true;
}

// Defined here because destroying impl_ needs the complete Impl type.
Font::~Font() = default;

// Decodes by lead byte: C3 A9 gives (3 << 6) | 0x29 = 0xE9. A byte that cannot lead a sequence, or
// a sequence cut off by the end of the string, yields U+FFFD and skips one byte, so the loop moves
// forward on any input.
std::vector<uint32_t> Font::DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6 && i + 1 < s.size()) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            n = 2;
        } else if ((c >> 4) == 0xE && i + 2 < s.size()) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            n = 3;
        } else if ((c >> 3) == 0x1E && i + 3 < s.size()) {
            cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
            n = 4;
        }
        out.push_back(cp);
        i += n;
    }
    return out;
}

const Font::Glyph& Font::GetGlyph(uint32_t cp) {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    if (loaded_) {
        int index = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp));
        // Index 0 means the font lacks the character. It then borrows the '?' glyph, cached under
        // its own code so the lookup happens once. Excluding '?' itself ends the recursion, and
        // codes up to 32 are left alone so blanks do not turn into question marks.
        if (index == 0 && cp != '?' && cp > 32) return glyphs_[cp] = GetGlyph('?');
        int advance = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&impl_->info, index, &advance, &lsb);
        g.present = true;
        g.advance = static_cast<float>(advance) * impl_->scale;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        // Value 128 marks the outline and falls by 128 / kSpread per pixel outward, reaching 0 at
        // kSpread pixels, which is also the margin added around the glyph.
        unsigned char* sdfBitmap =
            stbtt_GetGlyphSDF(&impl_->info, impl_->scale, index, kSpread, 128,
                              128.0f / static_cast<float>(kSpread), &w, &h, &xoff, &yoff);
        if (sdfBitmap && w > 0 && h > 0) {
            // Glyphs fill shelves from left to right. When one does not fit, a new shelf starts
            // below the tallest glyph of the current one, with a pixel between neighbours to limit
            // filtering bleed.
            if (shelfX_ + w + 1 > kAtlasSize) {
                shelfX_ = 1;
                shelfY_ += shelfHeight_ + 1;
                shelfHeight_ = 0;
            }
            if (shelfY_ + h + 1 > kAtlasSize) {
                // The glyph is still cached with its advance but gets no picture, so text keeps
                // its spacing. The warning is logged once per font.
                if (!atlasFullLogged_)
                    Log::Warning("Font: the glyph atlas is full; further glyphs are not drawn");
                atlasFullLogged_ = true;
            } else {
                for (int row = 0; row < h; ++row)
                    std::memcpy(&atlas_[static_cast<size_t>(shelfY_ + row) * kAtlasSize +
                                        static_cast<size_t>(shelfX_)],
                                sdfBitmap + static_cast<size_t>(row) * static_cast<size_t>(w),
                                static_cast<size_t>(w));
                const float S = static_cast<float>(kAtlasSize);
                g.x0 = static_cast<float>(xoff);
                // stb measures yoff downward from the baseline to the bitmap's top, while y0 is
                // the bottom edge with y up. With yoff = -40 and h = 50, y0 = -10, ten pixels
                // below the baseline.
                g.y0 = static_cast<float>(-yoff - h);
                g.w = static_cast<float>(w);
                g.h = static_cast<float>(h);
                // The bitmap's first row is its top: it sits at the lower v.
                g.uvMin = {static_cast<float>(shelfX_) / S, static_cast<float>(shelfY_ + h) / S};
                g.uvMax = {static_cast<float>(shelfX_ + w) / S, static_cast<float>(shelfY_) / S};
                shelfX_ += w + 1;
                shelfHeight_ = std::max(shelfHeight_, h);
                // Changes with the atlas pixels, so a holder of a copy can tell that it is out of
                // date.
                ++atlasVersion_;
            }
        }
        if (sdfBitmap) stbtt_FreeSDF(sdfBitmap, nullptr);
    }
    return glyphs_[cp] = g;
}

float Font::Kern(uint32_t a, uint32_t b) const {
    if (!loaded_) return 0.0f;
    return static_cast<float>(
               stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b))) *
           impl_->scale;
}

float Font::LineHeight(float fontSize, float lineSpacing) const {
    // The descent is negative below the baseline, so subtracting it adds its depth.
    return (ascent_ - descent_ + lineGap_) * (fontSize / kBaseSize) * lineSpacing;
}

// Greedy wrapping into half-open index ranges, where k scales base pixels to the font size. With
// advances of 10 and wrapWidth 50, "aaa bbb" overflows at the second b, giving ranges 0-3 and 4-7,
// both 30 wide. Empty input gives one empty line, and so does the end of text after a final
// newline.
std::vector<Font::Line> Font::BreakLines(const std::vector<uint32_t>& cps, float k, float wrapWidth) {
    std::vector<Line> lines;
    size_t lineStart = 0, lastSpace = SIZE_MAX;
    float width = 0.0f, widthAtSpace = 0.0f;
    auto advanceOf = [&](size_t i) {
        float a = GetGlyph(cps[i]).advance * k;
        // Kerning applies only within a line, so the result depends on the current lineStart and
        // must be recomputed when that moves.
        if (i > lineStart) a += Kern(cps[i - 1], cps[i]) * k;
        return a;
    };
    for (size_t i = 0; i < cps.size(); ++i) {
        uint32_t c = cps[i];
        if (c == '\n') {
            lines.push_back({lineStart, i, width});
            lineStart = i + 1;
            width = 0.0f;
            lastSpace = SIZE_MAX;
            continue;
        }
        float a = advanceOf(i);
        // Spaces may hang past the edge without causing a break. Requiring i > lineStart leaves at
        // least one character on a line, even if it is wider than wrapWidth.
        if (c != ' ' && width + a > wrapWidth + 1e-3f && i > lineStart) {
            if (lastSpace != SIZE_MAX && lastSpace > lineStart) {
                lines.push_back({lineStart, lastSpace, widthAtSpace});
                lineStart = lastSpace + 1;
                // Measure the carried-over part of the word again from the new line start.
                width = 0.0f;
                for (size_t j = lineStart; j < i; ++j) width += advanceOf(j);
            } else {
                lines.push_back({lineStart, i, width});
                lineStart = i;
                width = 0.0f;
            }
            lastSpace = SIZE_MAX;
            a = advanceOf(i);
        }
        if (c == ' ') {
            lastSpace = i;
            // Taken before the space's own advance is added, so a line broken here does not count
            // it.
            widthAtSpace = width;
        }
        width += a;
    }
    lines.push_back({lineStart, cps.size(), width});
    return lines;
}

Vector2 Font::PreferredSize(std::string_view text, float fontSize, float lineSpacing, float wrapWidth) {
    if (!loaded_ || text.empty()) return {0, 0};
    auto cps = DecodeUtf8(text);
    auto lines = BreakLines(cps, fontSize / kBaseSize, wrapWidth);
    float w = 0.0f;
    for (const auto& l : lines) w = std::max(w, l.width);
    return {w, LineHeight(fontSize, lineSpacing) * static_cast<float>(lines.size())};
}

TextLayout Font::Layout(std::string_view text, const TextSettings& settings, Vector2 box) {
    TextLayout out;
    if (!loaded_ || text.empty()) return out;
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap && box.x > 0.0f;
    const float wrapWidth = wrap ? box.x : std::numeric_limits<float>::infinity();
    float size = settings.fontSize;
    if (settings.bestFit && box.x > 0 && box.y > 0) {
        // Shrinks in steps of one, with the last step clamped to minSize: 20.5 with a minimum of
        // 18 tries 20.5, 19.5 and 18.5, then accepts 18 without measuring. Text that still does
        // not fit overflows.
        while (size > settings.minSize) {
            Vector2 need = PreferredSize(text, size, settings.lineSpacing, wrapWidth);
            if (need.x <= box.x + 1e-3f && need.y <= box.y + 1e-3f) break;
            size = std::max(settings.minSize, size - 1.0f);
        }
    }
    out.fontSize = size;
    const float k = size / kBaseSize;
    auto cps = DecodeUtf8(text);
    auto lines = BreakLines(cps, k, wrapWidth);
    const float lineHeight = LineHeight(size, settings.lineSpacing);
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    const int anchor = static_cast<int>(settings.alignment);
    const int column = anchor % 3, row = anchor / 3;  // row 0 upper, 1 middle, 2 lower
    // y runs up from 0 at the box's bottom. For a box 100 high and a block of 40, the block's top
    // is at 100, 70 or 40.
    float blockTop = row == 0 ? box.y : (row == 1 ? (box.y + blockHeight) * 0.5f : blockHeight);
    float maxWidth = 0.0f;
    int lineIndex = 0;
    for (const auto& line : lines) {
        float top = blockTop - lineHeight * static_cast<float>(lineIndex);
        ++lineIndex;
        float bottom = top - lineHeight;
        // Lines that stick out are dropped whole, with a tolerance of 1% of the line height for
        // rounding. lineIndex has already advanced, so the remaining lines keep their places.
        if (settings.verticalOverflow == VerticalWrapMode::Truncate && box.y > 0 &&
            (top > box.y + 0.01f * lineHeight || bottom < -0.01f * lineHeight))
            continue;
        ++out.lineCount;
        maxWidth = std::max(maxWidth, line.width);
        float x = column == 0 ? 0.0f : (column == 1 ? (box.x - line.width) * 0.5f : box.x - line.width);
        // The line's box holds ascent + descent (+ gap spread below) around the baseline.
        float baseline = top - (ascent_ + lineGap_ * 0.5f) * k * settings.lineSpacing;
        for (size_t i = line.begin; i < line.end; ++i) {
            const Glyph& g = GetGlyph(cps[i]);
            // Must match the kerning in BreakLines, or the aligned line would not have the width
            // computed for it.
            if (i > line.begin) x += Kern(cps[i - 1], cps[i]) * k;
            if (g.w > 0 && g.h > 0) {
                GlyphQuad q;
                q.min = {x + g.x0 * k, baseline + g.y0 * k};
                q.max = {q.min.x + g.w * k, q.min.y + g.h * k};
                q.uvMin = g.uvMin;
                q.uvMax = g.uvMax;
                out.quads.push_back(q);
            }
            x += g.advance * k;
        }
    }
    out.size = {maxWidth, lineHeight * static_cast<float>(out.lineCount)};
    return out;
}

}  // namespace engine
