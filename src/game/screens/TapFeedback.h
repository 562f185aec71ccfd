#pragma once
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bb {
class GameObject;
class Text;
} // namespace bb

// What a tap answers with when it cannot or did do something: a refused tap shakes the button and
// flashes its price red, a purchase pops the button and bursts a ring of coins out of it. Drawing
// and tweens only.
class TapFeedback {
public:
    // Side to side a few times, back where it was (a second refusal during the shake restarts it).
    static void Shake(bb::GameObject* target);
    // The price in red for a moment, then its own colour again.
    static void FlashRed(bb::Text* price);
    // Grows past its size and settles.
    static void Pop(bb::GameObject* target);
    // Comes in from `offset` (local units) to where it rests: a switch turned on, a shop page.
    static void SlideIn(bb::GameObject* target, const glm::vec3& offset, float seconds = kSlideTime);

    // As light as a red can be (red twice green) on the prices' dark pills, where a deep red
    // fell below 4.5:1.
    static constexpr glm::vec4 kRefused{1.0f, 0.49f, 0.47f, 1.0f};
    static constexpr float kShakeTime = 0.36f;
    static constexpr float kFlashTime = 0.7f;
    static constexpr float kSlideTime = 0.2f;
};
