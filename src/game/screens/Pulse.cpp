/*
 * Swings its object's scale on a sine timed from the moment it was shown, so each showing starts
 * at normal size.
 */
#include "game/screens/Pulse.h"

#include "engine/core/Engine.h"

#include <cmath>

float Pulse::Factor(double seconds) const {
    // With the defaults the factor stays between 0.91 and 1.09.
    return 1.0f + amount * static_cast<float>(std::sin(seconds * rate * 6.283185307179586));
}

void Pulse::OnShow() {
    shownAt_ = engine().Time();
}

void Pulse::OnFrame() {
    transform().SetLocalScale(glm::vec3(Factor(engine().Time() - shownAt_)));
}

// Without this the object would keep the scale of its last beat.
void Pulse::OnHide() {
    transform().SetLocalScale(glm::vec3(1.0f));
}
