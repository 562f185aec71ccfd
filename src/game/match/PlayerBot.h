#pragma once
#include "engine/core/Component.h"

#include "game/match/BotSkill.h"

#include <functional>
#include <glm/glm.hpp>
#include <optional>

namespace bb {
class PointerInput;
}
class DicePlayer;

// A test and simulation tool, not a game feature: plays the player's camp like a finger, only
// through the pointer path the window's event pump feeds (down on the die, drags, release), so the
// UI's routing and the touch input's rules apply to it as to a player. Once a die is in hand it waits a reaction time
// (and at least its cadence since the last release), then drags toward its aim: by its skill's chance a pad in reach,
// else the largest group of opposing soldiers in the player's half, else just in front of the wall, with its skill's
// scatter. Its draws come from the engine's generator, so a seed replays it.
class PlayerBot : public bb::Component {
public:
    BotSkill skill = BotSkill::Default();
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
    // Where to aim for the pad nearest the die that lies outside its dead zone, short of it by the
    // die's usual roll; nothing when there is none.
    static std::optional<glm::vec3> PadTarget(const glm::vec3& diePosition);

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
    double releasedAt_ = -1e9;
};
