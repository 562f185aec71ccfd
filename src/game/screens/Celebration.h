#pragma once
#include <glm/vec4.hpp>

namespace bb {
class GameObject;
class Text;
} // namespace bb

// A purchase or an unlock, celebrated beyond a pop: confetti and a flash of light burst out of the
// item over everything on its screen, the item bounces (stretch, squash, settle), the fanfare plays,
// and a purchase counts the gold counter down to what is left. Drawing, tweens and a clip only: the
// pieces fly on fixed paths (no random draws) and are gone when the burst ends.
class Celebration {
public:
    // An upgrade or a skin bought: everything, the counter going from `goldBefore` to `goldAfter`.
    static void Purchase(bb::GameObject* item, bb::Text* gold, int goldBefore, int goldAfter);
    // A skin the trophies have just unlocked: burst, bounce and fanfare.
    static void Unlock(bb::GameObject* item);

    // The parts, on their own.
    static void Burst(bb::GameObject* item);
    static void Bounce(bb::GameObject* item);
    static void CountDown(bb::Text* counter, int from, int to);

    static constexpr int kPieces = 20;
    static constexpr float kBurstTime = 0.9f;
    static constexpr float kCountTime = 0.6f;
    // The confetti's colours, the menu palette's brightest.
    static constexpr glm::vec4 kColours[] = {{1.0f, 0.824f, 0.247f, 1},   {0.310f, 0.765f, 0.969f, 1},
                                             {0.357f, 0.820f, 0.420f, 1}, {1.0f, 0.353f, 0.373f, 1},
                                             {0.608f, 0.420f, 1.0f, 1},   {1.0f, 1.0f, 1.0f, 1}};
    // Name of the node the pieces of a burst fly in (the screen's last child, drawn over the rest).
    static constexpr const char* kBurstNode = "Confetti";
};
