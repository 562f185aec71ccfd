#pragma once
#include "engine/core/Component.h"

// The bridge to the phone's side of the application: vibration. Goes through the engine's
// vibrator (the Android activity, a gamepad's rumble on the desktop, nothing when there is none).
class JniAndroid : public bb::Component {
public:
    static JniAndroid* Instance;

    // Asks for a short vibration, passing `times` on, unless vibration is switched off.
    void CreateVibrator(int times);

    void OnCreate() override;
    void OnDestroyed() override;
};
