#pragma once
#include "engine/core/Component.h"

// The splash of the loading scene: after just over 2 s it loads the game scene.
class Loading : public bb::Component {
public:
    static constexpr const char* kGameScene = "BrawlboxScene";
    static constexpr float kWaitSeconds = 2.0f;

    float countTime = 0; // seconds spent on the splash; the scene may preset it

    void OnFrame() override;

private:
    bool requested_ = false;
};
