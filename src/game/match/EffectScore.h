#pragma once
#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <string>

namespace bb {
class Engine;
class TextMesh;
} // namespace bb

// A pooled world-space text that rises 3 units in 0.6 s and returns to the pool. Spawned without a
// transformed parent: the rise mixes the world position into the local one.
class EffectScore : public bb::Component {
public:
    bb::TextMesh* _txtScore = nullptr;

    void setInit(const std::string& _score, const glm::vec4& _color);
    void MoveOverCallback();

    // A kill within kMergeRadius and kMergeTime of a "-N" of the same colour still rising adds to
    // it ("-N" becomes "-N-1", a little larger) and shows nothing new. False when none is near.
    static bool AbsorbKill(bb::Engine& engine, const glm::vec3& at, const glm::vec4& colour);
    int Kills() const { return kills_; }

    static constexpr float kMergeRadius = 2.5f;
    static constexpr double kMergeTime = 0.45;

    void OnHide() override;

private:
    int kills_ = 0; // a kill count while this shows "-N", else 0
    double born_ = 0;
    glm::vec3 origin_{0.0f};
    glm::vec4 colour_{1.0f};
};
