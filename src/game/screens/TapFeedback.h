#pragma once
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

    static constexpr glm::vec4 kRefused{1.0f, 0.33f, 0.33f, 1.0f};
    static constexpr float kShakeTime = 0.36f;
    static constexpr float kFlashTime = 0.7f;
};
