#pragma once
#include "engine/core/Component.h"

namespace bb {
class Text;
}

// The about panel, itself a button: shows the ad SDK's version text and, from one second after it
// opened, removes itself when tapped (with `_root`, the dimming it stands on, when it has one).
class AboutCo : public bb::Component {
public:
    static constexpr double kArmSeconds = 1.0;

    bb::Text* _verText = nullptr;
    bb::GameObject* _root = nullptr;

    void OnInit();
    void onClickBtn();

    void OnFirstActive() override;
};
