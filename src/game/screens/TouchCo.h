#pragma once
#include "engine/core/Component.h"

#include <string>

namespace bb {
class GameObject;
}

// A hidden tap area: nine taps, each within 0.5 s of the one before, open the about panel on the
// topmost visible canvas. Needs an image and a button on its object.
class TouchCo : public bb::Component {
public:
    static constexpr double kGapSeconds = 0.5;
    static constexpr int kOpenAt = 8;

    // Taps in the current quick series minus one.
    int mNum = 0;
    float _laseTime = 0;
    // Template of the about panel.
    std::string _aboutPrefab;

    void TouchDown();
    // The canvas the about panel goes on: the highest sorting order among the enabled canvases on
    // active objects, the first found on a tie; null when there is none.
    bb::GameObject* TopCanvas() const;

    void OnCreate() override;
};
