/*
 * Turns an image into textured quads for the draw context. Emit works out the colour, skips
 * invisible images and picks one of three paths: a plain quad, a nine-part grid that keeps the
 * borders' size, or a partial fill. The plain and filled paths get texture coordinates by mapping
 * positions through UvMap, while the sliced path computes its own cuts. Without a sprite the
 * texture name is empty and the coordinates span 0 to 1.
 */
#include "engine/ui/Image.h"

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiDrawContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace bb {

namespace {

// Maps a point of the rectangle to the sprite's texture coordinates (origin top-left).
struct UvMap {
    UiRect rect;
    glm::vec4 uv; // x, y, width, height
    glm::vec2 operator()(glm::vec2 p) const {
        // The floor keeps a rectangle of zero width or height from dividing by zero.
        const glm::vec2 f = (p - rect.min) / glm::max(rect.size, glm::vec2(1e-6f));
        // Flips y, since the rectangle grows upward and the texture downward: the top edge, f.y 1,
        // maps to uv.y.
        return {uv.x + f.x * uv.z, uv.y + (1.0f - f.y) * uv.w};
    }
};

// Order is top-left, top-right, bottom-right, bottom-left; the quads of the sliced path follow it
// too.
std::array<glm::vec2, 4> Corners(const UiRect& r) {
    return {glm::vec2{r.min.x, r.Max().y}, r.Max(), glm::vec2{r.Max().x, r.min.y}, r.min};
}

} // namespace

void Image::SetSprite(const std::string& path) {
    sprite_ = engine().resources().Load<Sprite>(path);
}

void Image::SetFillAmount(float amount) {
    // NaN passes through clamp, so it is turned into an empty fill first.
    fill_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

void Image::SetNativeSize() {
    if (sprite_) rectTransform().SetSize(glm::vec2(sprite_->size));
}

void Image::Emit(UiDrawContext& context) const {
    const glm::vec4 colour = DrawColour(context.groupAlpha);
    if (colour.a <= 0) return;
    if (type_ == Type::Filled) return EmitFilled(context, colour);
    // A sliced image without a sprite or borders has nothing to slice and falls through to the
    // plain quad.
    if (type_ == Type::Sliced && sprite_ && sprite_->HasBorder()) return EmitSliced(context, colour);
    const UiRect rect = rectTransform().LocalRect();
    const UvMap uv{rect, sprite_ ? sprite_->uvRect : glm::vec4(0, 0, 1, 1)};
    const auto corners = Corners(rect);
    context.AddQuad(corners, {uv(corners[0]), uv(corners[1]), uv(corners[2]), uv(corners[3])}, colour,
                    sprite_ ? sprite_->texture : std::string());
}

void Image::EmitSliced(UiDrawContext& context, glm::vec4 colour) const {
    const UiRect rect = rectTransform().LocalRect();
    const Sprite& s = *sprite_;
    // Borders keep their pixel size unless the rectangle is too small for both; then they shrink.
    float left = s.border.x, bottom = s.border.y, right = s.border.z, top = s.border.w;
    if (left + right > rect.size.x && left + right > 0) {
        // Both sides shrink by one factor: borders of 30 and 10 in a width of 20 give k 0.5, so 15
        // and 5, and the middle column vanishes.
        const float k = rect.size.x / (left + right);
        left *= k, right *= k;
    }
    if (bottom + top > rect.size.y && bottom + top > 0) {
        const float k = rect.size.y / (bottom + top);
        bottom *= k, top *= k;
    }
    const float xs[4] = {rect.min.x, rect.min.x + left, rect.Max().x - right, rect.Max().x};
    const float ys[4] = {rect.min.y, rect.min.y + bottom, rect.Max().y - top, rect.Max().y};
    // Texture coordinates of the same cuts, in the sprite's own pixels.
    const glm::vec2 px(std::max(s.size.x, 1), std::max(s.size.y, 1));
    // Uses the unshrunk borders, so a shrunk strip still shows its whole border art. A sprite 100
    // pixels wide with borders 20 and 10 is cut at 0, 0.2, 0.9 and 1.
    const float us[4] = {0, s.border.x / px.x, 1 - s.border.z / px.x, 1};
    const float vs[4] = {1, 1 - s.border.y / px.y, s.border.w / px.y, 0}; // bottom to top
    const auto u = [&](float f) { return s.uvRect.x + f * s.uvRect.z; };
    const auto v = [&](float f) { return s.uvRect.y + f * s.uvRect.w; };
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // Skips cells with no area, such as the column of a missing border or a middle
            // squeezed out by the borders.
            if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
            context.AddQuad({glm::vec2{xs[col], ys[row + 1]}, glm::vec2{xs[col + 1], ys[row + 1]},
                             glm::vec2{xs[col + 1], ys[row]}, glm::vec2{xs[col], ys[row]}},
                            {glm::vec2{u(us[col]), v(vs[row + 1])}, glm::vec2{u(us[col + 1]), v(vs[row + 1])},
                             glm::vec2{u(us[col + 1]), v(vs[row])}, glm::vec2{u(us[col]), v(vs[row])}},
                            colour, s.texture);
        }
}

void Image::EmitFilled(UiDrawContext& context, glm::vec4 colour) const {
    if (fill_ <= 0) return;
    const UiRect rect = rectTransform().LocalRect();
    const UvMap uv{rect, sprite_ ? sprite_->uvRect : glm::vec4(0, 0, 1, 1)};
    const std::string texture = sprite_ ? sprite_->texture : std::string();
    const auto quad = [&](const std::array<glm::vec2, 4>& c) {
        context.AddQuad(c, {uv(c[0]), uv(c[1]), uv(c[2]), uv(c[3])}, colour, texture);
    };

    if (method_ == FillMethod::Horizontal || method_ == FillMethod::Vertical) {
        // Only the geometry shrinks; uv still maps over the full rectangle, so the picture is
        // cropped and not squashed.
        UiRect part = rect;
        if (method_ == FillMethod::Horizontal) {
            part.size.x *= fill_;
            // Either far origin anchors the part at the far side, so an origin from the other axis
            // still has a defined result.
            if (origin_ == FillOrigin::Right || origin_ == FillOrigin::Top) part.min.x = rect.Max().x - part.size.x;
        } else {
            part.size.y *= fill_;
            if (origin_ == FillOrigin::Top || origin_ == FillOrigin::Right) part.min.y = rect.Max().y - part.size.y;
        }
        return quad(Corners(part));
    }

    // Radial: a fan from the centre through the rectangle's edge, one triangle per stretch of edge
    // between the sweep's ends and the corners it passes. Each triangle is a quad repeating a corner.
    constexpr float kTau = 2.0f * std::numbers::pi_v<float>;
    const glm::vec2 centre = rect.Center();
    const glm::vec2 half = rect.size * 0.5f;
    const float startAngles[4] = {-0.25f * kTau, 0.0f, 0.25f * kTau, 0.5f * kTau}; // Bottom, Right, Top, Left
    // The enum value indexes the table, so the order of FillOrigin must match it.
    const float start = startAngles[static_cast<int>(origin_)];
    const float sweep = fill_ * kTau;
    const float dir = clockwise_ ? -1.0f : 1.0f; // y up: clockwise turns toward smaller angles
    // Finds where a ray from the centre leaves the rectangle: the nearer of the vertical and
    // horizontal edges wins. With half 50x20 and angle 0, tx is 50 and ty is 1e30, so the point
    // lies 50 to the right.
    const auto edgePoint = [&](float angle) {
        const glm::vec2 d(std::cos(angle), std::sin(angle));
        const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
        const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
        return centre + d * std::min(tx, ty);
    };
    std::vector<std::pair<float, glm::vec2>> edge{{0.0f, edgePoint(start)}};
    const glm::vec2 cornerOffsets[4] = {{half.x, half.y}, {-half.x, half.y}, {-half.x, -half.y}, {half.x, -half.y}};
    for (const auto& off : cornerOffsets) {
        float along = dir * (std::atan2(off.y, off.x) - start);
        // Wraps the angle into 0 up to a full turn: the first fmod may leave it negative, adding a
        // turn makes it positive, and the second trims the excess.
        along = std::fmod(std::fmod(along, kTau) + kTau, kTau);
        // Corners at the very start or end of the sweep are left out, since the end points already
        // cover them.
        if (along > 0 && along < sweep) edge.push_back({along, centre + off});
    }
    edge.push_back({sweep, edgePoint(start + dir * sweep)});
    // Corners were gathered in a fixed order, whatever the start and direction. On a square, a
    // clockwise half fill from Bottom keeps bottom-left at 45 degrees and top-left at 135; with
    // the ends at 0 and 180 that makes three triangles.
    std::sort(edge.begin(), edge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i + 1 < edge.size(); ++i) {
        const glm::vec2 a = edge[i].second, b = edge[i + 1].second;
        quad({centre, a, b, b});
    }
}

} // namespace bb
