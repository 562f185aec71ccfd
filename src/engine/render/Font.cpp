/*
 * Loads one scalable face through FreeType, reports its metrics and renders single glyphs to
 * coverage bitmaps. Metrics are scaled from font design units, so they do not depend on the pixel
 * size Rasterize last set. Const methods still change shared state, namely the advance cache, the
 * face's size and its glyph slot, so threads sharing a font must take turns.
 */
#include "engine/render/Font.h"

#include "engine/core/Resources.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

namespace bb {

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    float unitsPerEm = 1000.0f;
    int sizeSet = -1; // pixel size the face is currently set to
    ~Impl() {
        // The face goes first, because closing the library also frees its faces. The null checks
        // cover a load that stopped halfway.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

std::shared_ptr<Font> Font::Load(const std::filesystem::path& file, int faceIndex) {
    // Owning the handles from the start lets each throw below release whatever was already opened.
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library)) throw ResourceError(file.string(), "cannot start FreeType");
    if (!std::filesystem::exists(file)) throw ResourceError(file.string(), "font file not found");
    if (FT_New_Face(impl->library, file.string().c_str(), faceIndex, &impl->face))
        throw ResourceError(file.string(), "not a font, or no face " + std::to_string(faceIndex));
    if (!FT_IS_SCALABLE(impl->face)) throw ResourceError(file.string(), "not a scalable font");
    impl->unitsPerEm = static_cast<float>(impl->face->units_per_EM);
    std::shared_ptr<Font> font(new Font());
    font->impl_ = std::move(impl);
    return font;
}

void Font::RegisterLoader(Resources& resources) {
    resources.RegisterLoader<Font>({".ttc", ".ttf", ".otf"},
                                   [](const std::filesystem::path& file) { return Load(file, 0); });
}

// Defined here, where Impl is complete, as unique_ptr needs to delete it.
Font::~Font() = default;

bool Font::HasGlyph(char32_t cp) const {
    return FT_Get_Char_Index(impl_->face, cp) != 0;
}

float Font::Advance(char32_t cp, float pixelSize) const {
    auto it = advanceUnits_.find(cp);
    if (it == advanceUnits_.end()) {
        FT_Fixed units = 0;
        const FT_UInt index = FT_Get_Char_Index(impl_->face, cp);
        // Unscaled advances are in design units, so one cached value serves each size: 500 units
        // of a 1000-unit em at 20 pixels give 10. A failed lookup is cached as 0.
        if (FT_Get_Advance(impl_->face, index, FT_LOAD_NO_SCALE, &units)) units = 0;
        it = advanceUnits_.emplace(cp, static_cast<float>(units)).first;
    }
    return it->second * pixelSize / impl_->unitsPerEm;
}

float Font::Ascender(float px) const {
    return impl_->face->ascender * px / impl_->unitsPerEm;
}
float Font::Descender(float px) const {
    return impl_->face->descender * px / impl_->unitsPerEm;
}
float Font::LineHeight(float px) const {
    return impl_->face->height * px / impl_->unitsPerEm;
}

Font::Bitmap Font::Rasterize(char32_t cp, int pixelSize) const {
    Bitmap out;
    FT_Face face = impl_->face;
    if (impl_->sizeSet != pixelSize) {
        // On failure the bitmap stays empty and sizeSet keeps its old value, so the next call
        // tries again.
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize))) return out;
        impl_->sizeSet = pixelSize;
    }
    // No hinting: glyph shapes then match the linear advances the layout uses.
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_NO_HINTING)) return out;
    const FT_Bitmap& bm = face->glyph->bitmap;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    // Rows are copied singly because pitch may exceed width: with width 5 and pitch 8, row 2 is
    // read from 16 and written at 10.
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.pixels[y * out.width + x] = bm.buffer[y * bm.pitch + x];
    return out;
}

} // namespace bb
