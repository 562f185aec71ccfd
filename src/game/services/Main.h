#pragma once
#include "engine/core/Component.h"

// Test panel for the ad operations: starts the SDK when first active and forwards its buttons.
class Main : public bb::Component {
public:
    void OnFirstActive() override;
    void showChaping();
    void showVideo();
    void showBanner();
    void bannerVisible(bool visible);
};
