#pragma once
#include "engine/core/Component.h"

namespace bb {
class Slider;
}

// The splash of the loading scene: after just over 2 s it loads the game scene; its progress bar
// fills with the wait.
class Loading : public bb::Component {
public:
    static constexpr const char* kGameScene = "BrawlboxScene";
    static constexpr float kWaitSeconds = 2.0f;

    float countTime = 0; // seconds spent on the splash; the scene may preset it
    bb::Slider* progress = nullptr;

    void OnFrame() override;

private:
    bool requested_ = false;
};
