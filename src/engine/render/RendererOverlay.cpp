/*
 * Turns text, UI items, lines and particles into coloured quads and triangles in the shared
 * immediate batch. BuildWorldImmediate refills that batch for one camera, while AddUiLayerItems
 * serves both world-space and screen layers, chosen by its flag. All text ends in AddTextLine,
 * which takes glyphs from the atlas and passes corners through the caller's map function. Placing
 * a glyph can change or grow the atlas, so UploadAtlas has to run after the text is built for new
 * glyphs to reach the GL texture. The font is loaded on first need, and without one the text paths
 * add nothing.
 */
#include "detail/RendererImpl.h"

#include "engine/ui/Utf8.h"

namespace bb {

using namespace detail;

// Tries to load once. fontTried is set before the work, so a failed load is neither repeated nor
// logged again by later calls, and text stays off until a font is set some other way.
void Renderer::Impl::EnsureFont() {
    if (font || fontTried) return;
    fontTried = true;
    std::filesystem::path file = engine.resources().Resolve(kFontResource, {".ttc", ".ttf"});
    try {
        if (file.empty()) {
            // With neither the asset nor the system font present, the throw lands in the catch
            // below, so this case and a ResourceError from Font::Load end in the same log message.
            if (!std::filesystem::exists(kSystemFont))
                throw ResourceError(kFontResource, "font not found in the assets or the system");
            engine.log().Warning(std::string("renderer: ") + kFontResource + " is not in the assets; using " +
                                 kSystemFont);
            file = kSystemFont;
        }
        font = Font::Load(file, 0);
    } catch (const ResourceError& e) {
        engine.log().Error(std::string("renderer: no text: ") + e.what());
        return;
    }
    // Reached only after a successful load; atlas and measurer are built on the same font, so
    // measured widths agree with the glyphs drawn.
    atlas = std::make_unique<GlyphAtlas>(font);
    measurer = std::make_shared<FontMeasurer>(font);
}

// Copies the atlas pixels to GL when their version differs from the last one uploaded. The atlas
// texture is left bound on the active unit.
void Renderer::Impl::UploadAtlas() {
    if (!atlas || atlas->Version() == atlasVersion) return;
    if (!atlasTexture) glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    // Rows are tightly packed at one byte per texel. With GL's default alignment of 4, a side that
    // is not a multiple of 4 would be read skewed: 510 texels would be taken as 512 bytes per row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Storage is allocated anew only when the side changed; otherwise the pixels are overwritten
    // in place.
    if (atlasAllocated != atlas->Size()) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas->Size(), atlas->Size(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     atlas->Pixels().data());
        // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, so without
        // this the texture would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        atlasAllocated = atlas->Size();
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas->Size(), atlas->Size(), GL_RED, GL_UNSIGNED_BYTE,
                        atlas->Pixels().data());
    }
    atlasVersion = atlas->Version();
}

// Sums the advances one code point at a time; Utf8::Next moves i forward, so the loop has no step
// of its own. Callers use the result to align rows.
float Renderer::Impl::TextWidth(std::string_view text, float pixelSize) {
    if (!font) return 0;
    float w = 0;
    for (size_t i = 0; i < text.size();)
        w += font->Advance(Utf8::Next(text, i), pixelSize);
    return w;
}

// Lays out one row from pen, the left end of the baseline, with y growing downwards; map takes
// each corner to the space being drawn. Without an atlas, or at a size of zero or less, nothing is
// added.
void Renderer::Impl::AddTextLine(std::string_view text, float pixelSize, glm::vec2 pen, glm::vec4 color,
                                 const std::function<glm::vec3(glm::vec2)>& map, bool depthTest) {
    if (!atlas || pixelSize <= 0) return;
    const int raster = GlyphAtlas::ClampPixelSize(pixelSize);
    // Glyphs are rastered at the clamped size and their quads stretched back to the requested one:
    // if 96 were clamped to 64, scale would be 1.5.
    const float scale = pixelSize / static_cast<float>(raster);
    ImmediateBatch::State state;
    state.depthTest = depthTest;
    // Glyph quads carry the white texture just as plain quads do; kModeGlyph is what marks them,
    // so text and plain colour can share a state.
    state.texture = whiteTexture;
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = Utf8::Next(text, i);
        if (cp == U'\n' || cp == U'\r') continue;
        const GlyphAtlas::Glyph& g = atlas->Get(cp, raster);
        // A glyph with an empty rect makes no quad, but the pen still moves past it below.
        if (g.rect.z > 0 && g.rect.w > 0) {
            const glm::vec2 tl = pen + g.offset * scale;
            const glm::vec2 br = tl + glm::vec2(g.rect.z, g.rect.w) * scale;
            // Read after Get: the atlas may have grown while placing this glyph.
            const float invNow = 1.0f / static_cast<float>(atlas->Size());
            // Atlas texels become 0..1 coordinates: a rect at x 128, 32 wide, in an atlas of side
            // 512 runs from 0.25 to 0.3125.
            const glm::vec2 uv0 = glm::vec2(g.rect.x, g.rect.y) * invNow;
            const glm::vec2 uv1 = glm::vec2(g.rect.x + g.rect.z, g.rect.y + g.rect.w) * invNow;
            batch.Quad(state, {map(tl), map({br.x, tl.y}), map(br), map({tl.x, br.y})},
                       {uv0, glm::vec2(uv1.x, uv0.y), uv1, glm::vec2(uv0.x, uv1.y)}, color, kModeGlyph);
        }
        // The advance is taken at the requested size, not the raster size, so it must not be
        // multiplied by scale.
        pen.x += font->Advance(cp, pixelSize);
    }
}

// Returns the GL texture and whether its v axis must be flipped. Named textures come first, then
// named targets, then files by path; a null entry falls through to the next step. A texture of 0
// means the quad is not to be drawn.
std::pair<GLuint, bool> Renderer::Impl::ResolveUiTexture(const std::string& name) {
    if (auto it = namedTextures.find(name); it != namedTextures.end() && it->second)
        return {cache.UseTexture(it->second), false};
    if (auto it = namedTargets.find(name); it != namedTargets.end() && it->second)
        return {cache.UseTarget(it->second).color, true}; // rendered bottom row first
    // A path that failed once is remembered, so it is not loaded and logged again every frame. The
    // check sits after the named lookups, so a name registered later still works.
    if (missingTextures.count(name)) return {0, false};
    auto it = pathTextures.find(name);
    if (it == pathTextures.end()) {
        try {
            Texture::RegisterLoader(engine.resources());
            it = pathTextures.emplace(name, engine.resources().Load<Texture>(name)).first;
        } catch (const ResourceError& e) {
            engine.log().Error(std::string("renderer: ") + e.what());
            missingTextures.insert(name);
            return {0, false};
        }
    }
    return {cache.UseTexture(it->second), false};
}

// Adds the items of either the world-space or the screen layers, in list order. toDraw is the last
// transform applied; for world layers the layer's own toWorld comes before it.
void Renderer::Impl::AddUiLayerItems(bool worldSpace, const glm::mat4& toDraw) {
    bool needFont = false;
    for (const auto& item : ui.items)
        if (item.kind == UiDrawItem::Kind::Text) needFont = true;
    if (needFont) EnsureFont();
    for (const auto& item : ui.items) {
        // Items with a layer, quad or text index outside its list are skipped, not treated as
        // errors.
        if (item.layer < 0 || static_cast<size_t>(item.layer) >= ui.layers.size()) continue;
        const UiDrawLayer& layer = ui.layers[item.layer];
        if (layer.worldSpace != worldSpace) continue;
        const glm::mat4 m = worldSpace ? toDraw * layer.toWorld : toDraw;
        // The w component is dropped without a divide, so the combined matrix has to be affine; a
        // perspective projection here would give wrong positions.
        auto map = [&m](glm::vec2 p) { return glm::vec3(m * glm::vec4(p, 0.0f, 1.0f)); };
        if (item.kind == UiDrawItem::Kind::Quad) {
            if (item.index >= ui.quads.size()) continue;
            const UiQuad& q = ui.quads[item.index];
            ImmediateBatch::State state;
            state.depthTest = worldSpace;
            state.texture = whiteTexture;
            float mode = kModeColor;
            // A copy, so that flipping v for a render target leaves the draw list as it was.
            std::array<glm::vec2, 4> uv = q.uv;
            if (!q.texture.empty()) {
                auto [tex, flip] = ResolveUiTexture(q.texture);
                if (!tex) continue;
                state.texture = tex;
                mode = kModeTexture;
                if (flip)
                    for (auto& c : uv)
                        c.y = 1.0f - c.y;
            }
            batch.Quad(state, {map(q.position[0]), map(q.position[1]), map(q.position[2]), map(q.position[3])}, uv,
                       q.colour, mode);
        } else {
            if (item.index >= ui.texts.size() || !font) continue;
            const UiTextRun& t = ui.texts[item.index];
            const float width = TextWidth(t.text, t.pixelSize);
            float x = t.rect.min.x;
            switch (t.alignment) {
            // The left-hand anchors keep rect.min.x. For a rect from x 100 to 300 and text 60
            // wide, centred text starts at 170 and right-aligned text at 240.
            case TextAnchor::UpperCenter:
            case TextAnchor::MiddleCenter:
            case TextAnchor::LowerCenter:
                x = t.rect.Center().x - width * 0.5f;
                break;
            case TextAnchor::UpperRight:
            case TextAnchor::MiddleRight:
            case TextAnchor::LowerRight:
                x = t.rect.Max().x - width;
                break;
            default:
                break;
            }
            const float ascent = font->Ascender(t.pixelSize), descent = font->Descender(t.pixelSize);
            // Centres the row in the rect's height; the descender counts as negative. With rect y
            // 10, height 40, ascent 24 and descent -8, the row is 32 high and the baseline falls
            // at 10 + 4 + 24 = 38.
            const float baseline = t.rect.min.y + (t.rect.size.y - (ascent - descent)) * 0.5f + ascent;
            if (t.outlineWidth > 0 && t.outlineColour.a > 0) {
                // The outline width is a fraction of the line height: 0.05 at a line height of 40
                // shifts by 2. Eight copies, 45 degrees apart, form the outline, and the text is
                // added after them so that it covers their middle.
                const float o = t.outlineWidth * font->LineHeight(t.pixelSize);
                for (int k = 0; k < 8; ++k) {
                    const float ang = glm::two_pi<float>() * static_cast<float>(k) / 8.0f;
                    AddTextLine(t.text, t.pixelSize,
                                glm::vec2(x, baseline) + glm::vec2(std::cos(ang), std::sin(ang)) * o, t.outlineColour,
                                map, worldSpace);
                }
            }
            if (t.colour.a > 0) AddTextLine(t.text, t.pixelSize, {x, baseline}, t.colour, map, worldSpace);
        }
    }
}

void Renderer::Impl::BuildWorldImmediate(Camera& camera, float viewportHeight) {
    // A text whose glyphs grew the atlas is built again once, on the grown atlas.
    for (int pass = 0; pass < 2; ++pass) {
        // The batch must be emptied on each pass, or the second would add everything twice and
        // keep quads whose coordinates were worked out for the smaller atlas.
        batch.Clear();
        // The atlas may not exist until a text below loads the font; 0 then stands for the earlier
        // generation, which costs at most one extra pass.
        const uint64_t generation = atlas ? atlas->Generation() : 0;
        AddWorldLines(camera);
        AddWorldParticles(camera);
        AddUiLayerItems(true, glm::mat4(1.0f));
        AddWorldTexts(camera, viewportHeight);
        if (!atlas || atlas->Generation() == generation) break;
    }
}

// Line renderers as camera-facing ribbons, widths and colours running from start to end.
void Renderer::Impl::AddWorldLines(Camera& camera) {
    const Transform& ct = camera.transform();
    const glm::vec3 eye = ct.Position();
    const glm::vec3 camRight = ct.Right(), camUp = ct.Up(), camForward = ct.Forward();
    for (const Placed& p : lines) {
        if (!camera.Sees(p.layer)) continue;
        const auto* line = static_cast<const LineRenderer*>(p.component);
        const auto& pts = line->Positions();
        // A ribbon needs at least one segment, so a line of fewer than two points draws nothing.
        if (pts.size() < 2) continue;
        std::vector<glm::vec3> world(pts.size());
        for (size_t k = 0; k < pts.size(); ++k)
            world[k] = line->UseWorldSpace() ? pts[k] : glm::vec3(p.world * glm::vec4(pts[k], 1.0f));
        // Running length up to each point. Width, colour and u follow distance, not point index:
        // points at 0, 1 and 4 get fractions 0, 0.25 and 1, so a width going from 2 to 4 is 2.5 at
        // the middle point.
        std::vector<float> along(world.size(), 0.0f);
        for (size_t k = 1; k < world.size(); ++k)
            along[k] = along[k - 1] + glm::length(world[k] - world[k - 1]);
        // When all points coincide the length is zero; 1 avoids dividing by it.
        const float total = along.back() > 0 ? along.back() : 1.0f;
        glm::vec4 tint(1.0f);
        ImmediateBatch::State state;
        state.depthTest = true;
        state.texture = whiteTexture;
        float mode = kModeColor;
        if (const auto& mat = line->GetMaterial()) {
            tint = mat->Color();
            state.additive = mat->GetBlend() == Material::Blend::Additive;
            if (mat->GetTexture()) {
                state.texture = cache.UseTexture(mat->GetTexture());
                mode = kModeTexture;
            }
        }
        std::vector<glm::vec3> left(world.size()), right(world.size());
        std::vector<glm::vec4> colors(world.size());
        for (size_t k = 0; k < world.size(); ++k) {
            // The direction at a point runs from its previous to its next neighbour, or along the
            // one segment at either end. Adjoining segments share the resulting edge points, so
            // the ribbon has no gaps at bends.
            const glm::vec3 a = world[k > 0 ? k - 1 : 0], b = world[k + 1 < world.size() ? k + 1 : k];
            glm::vec3 tangent = b - a;
            if (glm::length(tangent) < 1e-6f) tangent = camRight;
            // An orthographic camera looks along the same direction everywhere, so its position
            // must not affect which way the ribbon turns.
            const glm::vec3 toEye = camera.Orthographic() ? -camForward : eye - world[k];
            glm::vec3 side = glm::cross(tangent, toEye);
            // The cross product vanishes where the line runs straight at the eye; normalising it
            // would give NaN, so the camera's up direction is used there.
            side = glm::length(side) > 1e-6f ? glm::normalize(side) : camUp;
            const float f = along[k] / total;
            const float w = line->StartWidth() + (line->EndWidth() - line->StartWidth()) * f;
            left[k] = world[k] - side * (w * 0.5f);
            right[k] = world[k] + side * (w * 0.5f);
            colors[k] = (line->StartColor() + (line->EndColor() - line->StartColor()) * f) * tint;
        }
        for (size_t k = 0; k + 1 < world.size(); ++k) {
            const float u0 = along[k] / total, u1 = along[k + 1] / total;
            const auto c0 = detail::ToBytes(colors[k]), c1 = detail::ToBytes(colors[k + 1]);
            // Each segment is a quad cut from left[k] to right[k + 1], with v going from 0 on the
            // left edge to 1 on the right.
            batch.Triangle(state, {detail::ImVertex{left[k], {u0, 0}, c0, mode},
                                   {right[k], {u0, 1}, c0, mode},
                                   {right[k + 1], {u1, 1}, c1, mode}});
            batch.Triangle(state, {detail::ImVertex{left[k], {u0, 0}, c0, mode},
                                   {right[k + 1], {u1, 1}, c1, mode},
                                   {left[k + 1], {u1, 0}, c1, mode}});
        }
    }
}

// Particle bursts as camera-facing quads at the time of the frame.
void Renderer::Impl::AddWorldParticles(Camera& camera) {
    const Transform& ct = camera.transform();
    const glm::vec3 camRight = ct.Right(), camUp = ct.Up();
    const double now = engine.Time();
    for (const Placed& p : particles) {
        if (!camera.Sees(p.layer)) continue;
        const auto* burst = static_cast<const ParticleBurst*>(p.component);
        ImmediateBatch::State state;
        state.depthTest = true;
        state.additive = burst->GetSettings().additive;
        state.texture = whiteTexture;
        float mode = kModeDot;
        if (burst->GetTexture()) {
            state.texture = cache.UseTexture(burst->GetTexture());
            mode = kModeTexture;
        }
        for (const auto& part : burst->Particles()) {
            glm::vec3 pos;
            float size;
            glm::vec4 color;
            // Evaluate fills pos, size and color, which start uninitialised, so size may be read
            // only once it has returned true.
            if (!burst->Evaluate(part, now, pos, size, color) || size <= 0) continue;
            // Size is the full side of the quad, hence the halves on both axes.
            const glm::vec3 r = camRight * (size * 0.5f), u = camUp * (size * 0.5f);
            batch.Quad(state, {pos - r + u, pos + r + u, pos + r - u, pos - r - u},
                       {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)}, color, mode);
        }
    }
}

// Text meshes facing the camera, rastered at the size they cover on screen.
void Renderer::Impl::AddWorldTexts(Camera& camera, float viewportHeight) {
    const Transform& ct = camera.transform();
    const glm::vec3 eye = ct.Position();
    const glm::vec3 camRight = ct.Right(), camUp = ct.Up(), camForward = ct.Forward();
    if (!texts.empty()) EnsureFont();
    // Texts over everything last, so nothing drawn later hides them.
    for (int onTop = 0; onTop < 2 && font; ++onTop)
        for (const Placed& p : texts) {
            const auto* tm = static_cast<const TextMesh*>(p.component);
            if (tm->AlwaysOnTop() != (onTop == 1) || !camera.Sees(p.layer) || tm->Text().empty()) continue;
            // The length of the matrix's Y axis scales the text in both directions; the object's
            // rotation is ignored because the text faces the camera.
            const float scaleY = glm::length(glm::vec3(p.world[1]));
            const glm::vec3 origin(p.world[3]);
            int raster = tm->RasterSize();
            if (raster <= 0) {
                // As many raster pixels as the line covers on screen, in steps of 4 so a text
                // that moves or grows reuses its glyphs.
                const float depth = glm::dot(origin - eye, camForward);
                // In perspective, a text at or behind the near plane is skipped, which also keeps
                // depth from being zero or negative in the division below.
                if (!camera.Orthographic() && depth <= camera.NearClip()) continue;
                const float worldToPx =
                    camera.Orthographic()
                        ? viewportHeight / (2.0f * std::max(camera.OrthographicSize(), 1e-4f))
                        : viewportHeight / (2.0f * std::tan(glm::radians(camera.FieldOfView()) * 0.5f) * depth);
                const float onScreen = tm->Size() * scaleY * worldToPx;
                raster = static_cast<int>(std::ceil(onScreen / 4.0f)) * 4;
            }
            raster = GlyphAtlas::ClampPixelSize(static_cast<float>(raster));
            const float px = static_cast<float>(raster);
            const float lineHeight = font->LineHeight(px);
            // Undoes the raster size, so a line is Size times scale high in the world whatever
            // size was rastered: 0.5 over a line height of 40 gives 0.0125.
            const float unit = tm->Size() * scaleY / std::max(lineHeight, 1e-3f); // world units per raster pixel
            if (unit <= 0) continue;
            // Lines split at '\n'; the block is placed by its anchor around the origin.
            std::vector<std::string_view> rows;
            std::string_view all = tm->Text();
            // Empty rows are kept, so a text ending in '\n' has a blank last row that counts
            // towards the block's height.
            for (size_t start = 0;;) {
                const size_t nl = all.find('\n', start);
                rows.push_back(all.substr(start, nl == std::string_view::npos ? nl : nl - start));
                if (nl == std::string_view::npos) break;
                start = nl + 1;
            }
            float blockWidth = 0;
            std::vector<float> widths;
            for (auto r : rows) {
                widths.push_back(TextWidth(r, px));
                blockWidth = std::max(blockWidth, widths.back());
            }
            const float blockHeight = lineHeight * static_cast<float>(rows.size());
            const int a = static_cast<int>(tm->Anchor());
            // The anchor is read as a cell of a 3 by 3 grid, row by row: value 5 is column 2, row
            // 1, giving fx 1 and fy 0.5. Reordering the enum would break this.
            const float fx = static_cast<float>(a % 3) * 0.5f, fy = static_cast<float>(a / 3) * 0.5f;
            auto map = [&](glm::vec2 q) { return origin + camRight * (q.x * unit) - camUp * (q.y * unit); };
            const float ascent = font->Ascender(px), descent = font->Descender(px);
            auto drawBlock = [&](glm::vec2 shift, glm::vec4 color) {
                for (size_t r = 0; r < rows.size(); ++r) {
                    // The first term places the block, the second aligns the row inside it. With a
                    // block 100 wide, a row of 60 and fx 0.5, x is -50 + 20 = -30.
                    const float x = -blockWidth * fx + (blockWidth - widths[r]) * fx;
                    const float top = -blockHeight * fy + lineHeight * static_cast<float>(r);
                    const float baseline = top + (lineHeight - (ascent - descent)) * 0.5f + ascent;
                    // The last argument turns the depth test off for texts that are on top.
                    AddTextLine(rows[r], px, glm::vec2(x, baseline) + shift, color, map, onTop == 0);
                }
            };
            if (tm->OutlineWidth() > 0 && tm->OutlineColor().a > 0) {
                const float o = tm->OutlineWidth() * lineHeight;
                glm::vec4 oc = tm->OutlineColor();
                // The outline's alpha is multiplied by the text's, so both fade together.
                oc.a *= tm->Color().a;
                for (int k = 0; k < 8; ++k) {
                    const float ang = glm::two_pi<float>() * static_cast<float>(k) / 8.0f;
                    drawBlock(glm::vec2(std::cos(ang), std::sin(ang)) * o, oc);
                }
            }
            drawBlock(glm::vec2(0.0f), tm->Color());
        }
}

} // namespace bb
