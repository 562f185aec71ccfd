#pragma once
#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <string>

namespace bb {
class TextMesh;
}

// A pooled world-space text that rises 3 units in 0.6 s and returns to the pool. Spawned without a
// transformed parent: the rise mixes the world position into the local one.
class EffectScore : public bb::Component {
public:
    bb::TextMesh* _txtScore = nullptr;

    void setInit(const std::string& _score, const glm::vec4& _color);
    void MoveOverCallback();
};
