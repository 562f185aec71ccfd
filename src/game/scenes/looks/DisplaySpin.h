#pragma once
#include "engine/core/Component.h"

#include <glm/vec3.hpp>

// Turns its object slowly about the world's up axis and rocks it a little: the display die on
// the start screen. Frame time only; no part of the match reads it.
class DisplaySpin : public bb::Component {
public:
    explicit DisplaySpin(float degreesPerSecond = 40.0f) : speed_(degreesPerSecond) {}
    void OnFrame() override;

private:
    float speed_;
    double time_ = 0;
};
