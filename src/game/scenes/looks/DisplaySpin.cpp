#include "game/scenes/looks/DisplaySpin.h"

#include "engine/core/Engine.h"

#include <cmath>

void DisplaySpin::OnFrame() {
    time_ += engine().DeltaTime();
    const float t = static_cast<float>(time_);
    // Tipped so three faces show, rocking slowly as it turns.
    transform().SetLocalEulerAngles({-25.0f + 6.0f * std::sin(t * 1.3f), speed_ * t, 35.0f});
}
