/*
 * Converts shapes from a graphic's local space to draw space and appends them to the list. Each
 * add writes the shape to its own vector and an item holding its index there, so the two pushes
 * belong together.
 */
#include "engine/ui/UiDrawContext.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace bb {

glm::vec2 UiDrawContext::Map(glm::vec2 local) const {
    return glm::vec2(localToDraw * glm::vec3(local, 1.0f));
}

float UiDrawContext::Scale() const {
    // The length of the mapped y axis ignores flips and rotation: a scale of 2 turns font size 14
    // into 28.
    return glm::length(glm::vec2(localToDraw[1]));
}

void UiDrawContext::AddQuad(const std::array<glm::vec2, 4>& local, const std::array<glm::vec2, 4>& uv, glm::vec4 colour,
                            const std::string& texture) {
    UiQuad q;
    for (int i = 0; i < 4; ++i)
        q.position[i] = Map(local[i]);
    q.uv = uv;
    q.colour = colour;
    q.texture = texture;
    list.items.push_back({UiDrawItem::Kind::Quad, layer, list.quads.size()});
    list.quads.push_back(std::move(q));
}

void UiDrawContext::AddText(std::string text, float fontSize, glm::vec4 colour, const UiRect& local,
                            TextAnchor alignment) {
    // The map may flip or rotate, so all four corners are needed; a rotated line gets its upright
    // bounding box.
    const glm::vec2 corners[4] = {Map(local.min), Map(local.Max()), Map({local.min.x, local.Max().y}),
                                  Map({local.Max().x, local.min.y})};
    glm::vec2 lo = corners[0], hi = corners[0];
    for (const auto& c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    UiTextRun run;
    run.text = std::move(text);
    run.pixelSize = fontSize * Scale();
    run.colour = colour;
    run.rect = {lo, hi - lo};
    run.alignment = alignment;
    list.items.push_back({UiDrawItem::Kind::Text, layer, list.texts.size()});
    list.texts.push_back(std::move(run));
}

} // namespace bb
