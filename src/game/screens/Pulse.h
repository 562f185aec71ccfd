#pragma once
#include "engine/core/Component.h"

// Makes a button beat while it is shown, so the eye goes to it: its scale swings a little about
// its own size. Drawing only.
class Pulse : public bb::Component {
public:
    float amount = 0.09f; // of its size, each way
    float rate = 1.3f;    // beats a second

    // The scale factor at `seconds` since it was shown.
    float Factor(double seconds) const;

    void OnShow() override;
    void OnFrame() override;
    void OnHide() override;

private:
    double shownAt_ = 0;
};
