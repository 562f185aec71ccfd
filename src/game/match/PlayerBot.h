#pragma once
#include "engine/core/Component.h"

#include <functional>
#include <glm/glm.hpp>

namespace bb {
class PointerInput;
}
class DicePlayer;

// A test and simulation tool, not a game feature: plays the player's camp like a finger, only
// through the pointer path the window's event pump feeds (down on the die, drags, release), so the
// UI's routing and the touch input's rules apply to it as to a player. Once a die is in hand it waits a reaction time,
// then drags toward its aim: the largest group of opposing soldiers in the player's half, else just in front of the
// wall, with a human-sized scatter. Its draws come from the engine's generator, so a seed replays it.
class PlayerBot : public bb::Component {
public:
    // Seconds between a die coming into the hand and the finger going down.
    float reactionMin = 0.3f;
    float reactionMax = 1.0f;
    // Half-width of the square scatter around the aim, world units.
    float aimError = 1.0f;
    // Fixed steps from down to up; one drag event per step.
    int dragSteps = 6;
    // Neighbours within this distance make a group.
    float groupRadius = 1.5f;
    // The channel the UI listens to; without one the bot posts to the UI system directly.
    bb::PointerInput* pointer = nullptr;
    // When set, the bot hands each gesture (down on the die, up at the aim; drawable pixels) here
    // instead of making it, and offers it again every `reofferAfter` seconds while the die waits in
    // hand: a finger outside the game (a browser test's touches) makes it.
    std::function<void(glm::vec2 down, glm::vec2 up)> gestureOut;
    float reofferAfter = 2.0f;

    // Where the bot would throw now: the centre of the largest group of opposing soldiers standing
    // in the player's half (ties: the earliest listed), else just in front of the wall on the
    // player's side; always outside the die's dead zone and on the board.
    static glm::vec3 ChooseTarget(const glm::vec3& diePosition, float groupRadius = 1.5f);

    // Gestures completed (down, drags, up sent).
    int Gestures() const { return gestures_; }

    void OnFixedStep() override;

private:
    enum class Phase { Idle, Waiting, Dragging };
    glm::vec2 DiePixel(const DicePlayer& die) const;
    void Post(int kind, const glm::vec2& pixel);

    Phase phase_ = Phase::Idle;
    DicePlayer* die_ = nullptr;
    double touchAt_ = 0;
    int step_ = 0;
    glm::vec2 downPixel_{0.0f};
    glm::vec2 drag_{0.0f}; // whole pixels from down to up
    glm::vec2 upPixel_{0.0f};
    int gestures_ = 0;
};
