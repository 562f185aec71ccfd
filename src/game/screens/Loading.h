#pragma once
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace bb {
class GameObject;
class Slider;
class Text;
} // namespace bb

// The splash of the loading scene: after just over 2 s it loads the game scene; its progress bar
// fills with the wait, the label under it counts the percent, and the tip card turns through its
// tips (one per kTipSeconds, in order: the splash draws nothing from the match's random numbers).
class Loading : public bb::Component {
public:
    static constexpr const char* kGameScene = "BrawlboxScene";
    static constexpr float kWaitSeconds = 2.0f;
    static constexpr float kTipSeconds = 1.0f;

    float countTime = 0; // seconds spent on the splash; the scene may preset it
    bb::Slider* progress = nullptr;
    bb::GameObject* rider = nullptr;  // a die rolling along the bar's front
    float riderTrack = 0, riderY = 0; // the bar's length and the rider's height, canvas units
    bb::Text* label = nullptr;
    std::string labelText; // the label's word; the percent follows it
    bb::Text* tip = nullptr;
    std::vector<std::string> tips;

    void OnFrame() override;
    // What the splash shows at `seconds`: the percent and the tip's index.
    static int Percent(float seconds);
    static int TipIndex(float seconds, int count);
    // Writes the bar, the percent and the tip for countTime.
    void Show();

private:
    bool requested_ = false;
};
