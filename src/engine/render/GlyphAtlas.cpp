#include "engine/render/GlyphAtlas.h"

#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bb {

namespace {
// Empty pixels around every glyph, the atlas's edges included: linear filtering at a glyph's edge
// then always reads blank texels, never a neighbour or (at the edge, clamped) the glyph's own border
// again, so a glyph draws the same wherever in the atlas this run's history happened to put it.
constexpr int kPadding = 2;
} // namespace

GlyphAtlas::GlyphAtlas(std::shared_ptr<Font> font, int initialSize)
    : font_(std::move(font)), size_(std::clamp(initialSize, 64, kMaxSize)),
      pixels_(static_cast<size_t>(size_) * size_, 0), nextShelfY_(kPadding) {}

int GlyphAtlas::ClampPixelSize(float pixelSize) {
    if (!(pixelSize > 0)) return kMinPixelSize;
    return std::clamp(static_cast<int>(std::lround(pixelSize)), kMinPixelSize, kMaxPixelSize);
}

bool GlyphAtlas::Contains(char32_t cp, int pixelSize) const {
    return glyphs_.count(Key(cp, ClampPixelSize(static_cast<float>(pixelSize)))) != 0;
}

uint8_t GlyphAtlas::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= size_ || y >= size_) return 0;
    return pixels_[static_cast<size_t>(y) * size_ + x];
}

void GlyphAtlas::Clear() {
    glyphs_.clear();
    shelves_.clear();
    nextShelfY_ = kPadding;
    std::fill(pixels_.begin(), pixels_.end(), 0);
    ++version_;
    ++generation_;
}

bool GlyphAtlas::Place(int w, int h, glm::ivec2& at) {
    const int pw = w + kPadding, ph = h + kPadding;
    if (pw + kPadding > size_ || ph + kPadding > size_) return false;
    // The lowest shelf that fits and wastes little height.
    Shelf* best = nullptr;
    for (auto& s : shelves_)
        if (s.height >= ph && s.height <= ph + ph / 3 + 2 && s.x + pw <= size_ && (!best || s.height < best->height))
            best = &s;
    if (!best) {
        if (nextShelfY_ + ph > size_) return false;
        shelves_.push_back({nextShelfY_, ph, kPadding});
        nextShelfY_ += ph;
        best = &shelves_.back();
    }
    at = {best->x, best->y};
    best->x += pw;
    return true;
}

void GlyphAtlas::Grow() {
    const int bigger = size_ * 2;
    std::vector<uint8_t> grown(static_cast<size_t>(bigger) * bigger, 0);
    for (int y = 0; y < size_; ++y)
        std::memcpy(&grown[static_cast<size_t>(y) * bigger], &pixels_[static_cast<size_t>(y) * size_], size_);
    pixels_ = std::move(grown);
    // Shelves keep their places and now reach further right; new ones open below.
    size_ = bigger;
    ++version_;
}

const GlyphAtlas::Glyph& GlyphAtlas::Get(char32_t cp, int pixelSize) {
    const int px = ClampPixelSize(static_cast<float>(pixelSize));
    const uint64_t key = Key(cp, px);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    const Font::Bitmap bm = font_->Rasterize(cp, px);
    Glyph g;
    g.pixelSize = px;
    g.advance = font_->Advance(cp, static_cast<float>(px));
    g.offset = {static_cast<float>(bm.left), static_cast<float>(-bm.top)};
    if (bm.width > 0 && bm.height > 0) {
        glm::ivec2 at;
        bool placed = Place(bm.width, bm.height, at);
        while (!placed && size_ < kMaxSize) {
            Grow();
            placed = Place(bm.width, bm.height, at);
        }
        if (!placed) {
            Clear();
            placed = Place(bm.width, bm.height, at);
        }
        if (placed) {
            for (int y = 0; y < bm.height; ++y)
                std::memcpy(&pixels_[static_cast<size_t>(at.y + y) * size_ + at.x],
                            &bm.pixels[static_cast<size_t>(y) * bm.width], bm.width);
            g.rect = {at.x, at.y, bm.width, bm.height};
            ++version_;
        }
    }
    return glyphs_.emplace(key, g).first->second;
}

} // namespace bb
