#pragma once
#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"

#include <vector>

// A dimming over its whole rectangle but for holes, where what it talks about shows undimmed: the
// tutorial's mask. The first hole gets a gold rim. Holes are in local space (canvas units, y up,
// pivot at the origin); they may overlap each other. Drawing only: pointers pass through.
class Spotlight : public bb::Graphic {
public:
    static constexpr float kRim = 5.0f;
    static constexpr glm::vec4 kRimColour{1.0f, 0.824f, 0.247f, 1.0f};

    void SetHoles(std::vector<bb::UiRect> holes) { holes_ = std::move(holes); }
    // A darker card over the dimming, for words to stand on a calm ground (none when empty).
    void SetCard(bb::UiRect card) { card_ = card; }
    static constexpr glm::vec4 kCardColour{0.059f, 0.082f, 0.149f, 0.72f};
    const std::vector<bb::UiRect>& Holes() const { return holes_; }
    // Whether a local point is dimmed (inside the rectangle and outside every hole).
    bool Dims(glm::vec2 local) const;

    void OnCreate() override;
    void Emit(bb::UiDrawContext& context) const override;

private:
    std::vector<bb::UiRect> holes_;
    bb::UiRect card_;
};
