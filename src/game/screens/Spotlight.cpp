/*
 * Draws a dimmed rectangle with holes by cutting it into plain quads, then lays the card and the
 * first hole's rim on top. Emit rebuilds the quads from the stored holes and card on each call,
 * while Dims answers the same question for a single point.
 */
#include "game/screens/Spotlight.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDrawContext.h"

#include <algorithm>

namespace {

void Quad(bb::UiDrawContext& context, glm::vec2 lo, glm::vec2 hi, glm::vec4 colour) {
    // Emit relies on this: spans that are empty or reversed, as with touching or overlapping
    // holes, are simply dropped.
    if (hi.x <= lo.x || hi.y <= lo.y) return;
    const glm::vec2 uv(0.5f);
    context.AddQuad({glm::vec2(lo.x, hi.y), hi, glm::vec2(hi.x, lo.y), lo}, {uv, uv, uv, uv}, colour, "");
}

} // namespace

void Spotlight::OnCreate() {
    Graphic::OnCreate();
    SetRaycastTarget(false);
}

// Edges count as inside, so a point on a hole's border is not dimmed.
bool Spotlight::Dims(glm::vec2 p) const {
    const bb::UiRect r = rectTransform().LocalRect();
    auto inside = [&p](const bb::UiRect& q) {
        return p.x >= q.min.x && p.x <= q.Max().x && p.y >= q.min.y && p.y <= q.Max().y;
    };
    if (!inside(r)) return false;
    return std::none_of(holes_.begin(), holes_.end(), inside);
}

void Spotlight::Emit(bb::UiDrawContext& context) const {
    const glm::vec4 colour = DrawColour(context.groupAlpha);
    // A fully transparent mask draws nothing at all, neither card nor rim.
    if (colour.a <= 0) return;
    const bb::UiRect r = rectTransform().LocalRect();
    // Bands between the holes' top and bottom edges; in each band, the spans between the holes
    // that cross it.
    std::vector<float> ys = {r.min.y, r.Max().y};
    for (const bb::UiRect& h : holes_)
        for (float y : {h.min.y, h.Max().y})
            ys.push_back(std::clamp(y, r.min.y, r.Max().y));
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        // Every hole edge within the rectangle is a band border, so a hole crosses a band fully or
        // not at all, and testing the middle height settles it.
        const float y0 = ys[i], y1 = ys[i + 1], mid = (y0 + y1) * 0.5f;
        std::vector<std::pair<float, float>> cuts;
        for (const bb::UiRect& h : holes_)
            if (h.min.y <= mid && h.Max().y >= mid) cuts.emplace_back(h.min.x, h.Max().x);
        std::sort(cuts.begin(), cuts.end());
        float x = r.min.x;
        // x is the right end of what is already covered. With cuts 10 to 50 and 20 to 30, the
        // first moves x to 50; the second asks for a span from 50 to 20, which is dropped, and max
        // keeps x at 50.
        for (const auto& [a, b] : cuts) {
            Quad(context, {x, y0}, {std::min(a, r.Max().x), y1}, colour);
            x = std::max(x, b);
        }
        Quad(context, {x, y0}, {r.Max().x, y1}, colour);
    }
    // The card and the rim fade with the mask as a whole.
    const float fade = colour.a / std::max(Color().a, 1e-3f);
    if (card_.size.x > 0 && card_.size.y > 0)
        Quad(context, card_.min, card_.Max(), glm::vec4(glm::vec3(kCardColour), kCardColour.a * fade));
    if (holes_.empty()) return;
    const bb::UiRect& h = holes_.front();
    const glm::vec4 rim(glm::vec3(kRimColour), kRimColour.a * fade);
    // The top and bottom strips include the corners and the side strips span only the hole's
    // height, so no two overlap and a half-faded rim has no darker corners.
    Quad(context, {h.min.x - kRim, h.Max().y}, {h.Max().x + kRim, h.Max().y + kRim}, rim);
    Quad(context, {h.min.x - kRim, h.min.y - kRim}, {h.Max().x + kRim, h.min.y}, rim);
    Quad(context, {h.min.x - kRim, h.min.y}, {h.min.x, h.Max().y}, rim);
    Quad(context, {h.Max().x, h.min.y}, {h.Max().x + kRim, h.Max().y}, rim);
}
