#pragma once
#include "engine/core/Component.h"

#include <memory>

#include <glm/vec4.hpp>

namespace bb {
class Material;
}

// Keeps a material in a camp's colour mixed into a base colour (the end zones, the towers' trim):
// the camp colours come from the skins, which the start screen and the shop change at any time.
class CampTint : public bb::Component {
public:
    CampTint(std::shared_ptr<bb::Material> material, bool isMy, glm::vec4 base, float amount);

    // Base alpha is kept; `amount` 0 leaves the base, 1 is the camp colour.
    void Apply();
    void OnShow() override { Apply(); }
    void OnFrame() override { Apply(); }

private:
    std::shared_ptr<bb::Material> material_;
    bool isMy_;
    glm::vec4 base_;
    float amount_;
};
