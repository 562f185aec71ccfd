#pragma once
#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"

#include <glm/glm.hpp>

class DicePlayer;

// The player's finger on the board, on a screen-covering UI element: the landing point starts at
// the die and follows the finger's displacement, one world unit per 25 pixels (screen right = +x,
// screen up = +z); the release throws. Ignored while paused and during the tutorial. One pointer.
class onTouch : public bb::Component, public bb::PointerHandler {
public:
    static constexpr float kPixelsPerUnit = 25;

    // Screen positions with y up (window pixels flipped), so a drag up is a positive y.
    glm::vec2 _firstTouch{0.0f};
    glm::vec2 _secondTouch{0.0f};
    glm::vec3 _starPosition{0.0f};
    bool isKeyDown = false;
    DicePlayer* myPlayer = nullptr;

    // While shown it is the UI's world handler: it gets the pointers that no widget takes.
    void OnShow() override;
    void OnHide() override;

    void OnPointerDown(const bb::PointerEvent& event) override;
    void OnDrag(const bb::PointerEvent& event) override;
    void OnPointerUp(const bb::PointerEvent& event) override;

    // A window position (origin top-left, y down) as the y-up screen position the aim works in.
    static glm::vec2 ScreenUp(const glm::vec2& windowPosition) { return {windowPosition.x, -windowPosition.y}; }
};
