#pragma once
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/UiDrawList.h"

#include <array>
#include <string>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace bb {

// What a graphic needs to add itself to the draw list: the map from its local space (canvas
// units, y up, pivot at the origin) into its layer's draw space, and the alpha of the groups
// above it.
struct UiDrawContext {
    UiDrawList& list;
    int layer = 0;
    glm::mat3 localToDraw{1.0f};
    float groupAlpha = 1.0f;
    const TextMeasurer& measurer;
    double time = 0;

    glm::vec2 Map(glm::vec2 local) const;
    // Draw-space units per local unit along the local y axis (the size factor for text).
    float Scale() const;

    // Corners in local space, in the order top-left, top-right, bottom-right, bottom-left.
    void AddQuad(const std::array<glm::vec2, 4>& local, const std::array<glm::vec2, 4>& uv, glm::vec4 colour,
                 const std::string& texture);
    // A text line whose box is `local` (local space) at `fontSize` canvas units.
    void AddText(std::string text, float fontSize, glm::vec4 colour, const UiRect& local, TextAnchor alignment);
};

} // namespace bb
