#pragma once
#include <glm/glm.hpp>

namespace bb {
class GameObject;
}
class UiKit;
class UIReady;

// The pairing screen's widgets: the two name blocks around "VS", the balance bar at the top (hidden
// until the "isStar" entrance brings it in) and the tutorial layer. Everything that is not a button
// lets the pointer through to the board.
class PairingLayout {
public:
    // Where the bar stands during the match, and where the two trophy labels go beside it.
    static constexpr glm::vec2 kBarPosition{0, 548};
    static constexpr float kLabelX = 262;
    static constexpr float kLabelY = 470;

    static UIReady& Build(const UiKit& kit, bb::GameObject* panel);
};
