/*
 * Counts the splash's time each frame, redraws the widgets from it and requests the game scene
 * once. Everything shown derives from countTime, so a preset value moves the bar, die, percent and
 * tip together.
 */
#include "game/screens/Loading.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

int Loading::Percent(float seconds) {
    // The small addend keeps a product just below a whole percent, through float rounding, from
    // being floored to the one before.
    return static_cast<int>(std::floor(std::clamp(seconds / kWaitSeconds, 0.0f, 1.0f) * 100.0f + 1e-3f));
}

int Loading::TipIndex(float seconds, int count) {
    if (count <= 0) return -1;
    // With 3 tips, 2.5 s gives index 2 and 3.2 s wraps to 0. The check above also prevents a
    // modulo by zero.
    return static_cast<int>(std::max(seconds, 0.0f) / kTipSeconds) % count;
}

void Loading::Show() {
    const float done = std::clamp(countTime / kWaitSeconds, 0.0f, 1.0f);
    if (progress) progress->SetValueWithoutNotify(done);
    // The die rolls along the bar's front.
    if (rider) {
        // The track is centred on 0: with a length of 400, the die goes from -200 to 200 while
        // making two full turns.
        bb::RectTransform::Of(*rider).SetAnchoredPosition({(done - 0.5f) * riderTrack, riderY});
        rider->transform().SetLocalEulerAngles({0.0f, 0.0f, -done * 720.0f});
    }
    if (label) label->SetText(labelText + " " + std::to_string(Percent(countTime)) + "%");
    if (const int i = TipIndex(countTime, static_cast<int>(tips.size())); tip && i >= 0) tip->SetText(tips[i]);
}

void Loading::OnFrame() {
    countTime += static_cast<float>(engine().DeltaTime());
    Show();
    // The load happens after this frame; asking again on a later frame would only repeat it.
    if (countTime > kWaitSeconds && !requested_) {
        requested_ = true;
        engine().scenes().LoadScene(kGameScene);
    }
}
