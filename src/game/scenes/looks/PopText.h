#pragma once
#include "engine/core/Component.h"

#include <string>

#include <glm/vec4.hpp>

namespace bb {
class TextMesh;
}

// A pooled world text that pops: it grows past its size and settles (the first kPopTime), hangs
// and rises a little, then fades and goes back to the pool. The dice moment's callouts: the number
// rolled, "x2!", "BIG!". Drawing only.
class PopText : public bb::Component {
public:
    bb::TextMesh* text = nullptr;

    // Shows `words` in `colour`, `size` world units tall, after `delay` seconds.
    void Pop(const std::string& words, const glm::vec4& colour, float size, double delay = 0.0);
    double Age() const;

    void OnFrame() override;

    static constexpr double kPopTime = 0.18;
    static constexpr double kLife = 0.95;
    static constexpr float kRise = 1.2f;
    static constexpr float kOutline = 0.1f;

private:
    double start_ = 0;
    float size_ = 1;
    glm::vec4 colour_{1.0f};
    float baseY_ = 0;
};
