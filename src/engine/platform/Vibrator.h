#pragma once
#include "engine/core/System.h"

#include <vector>

struct _SDL_GameController;

namespace bb {

class Engine;

// Short device vibrations. A system, so the engine owns the one in use and callers find it with
// engine.GetSystem<Vibrator>(); none installed means no vibration (headless runs).
class Vibrator : public System {
public:
    // `value` goes to the platform as it is: milliseconds of rumble on a gamepad, the activity's own
    // unit on Android.
    virtual void Vibrate(int value) = 0;
};

// Desktop: rumbles the first connected gamepad; nothing when there is none. The controller
// subsystem is started on the first request, not before.
class GamepadVibrator : public Vibrator {
public:
    ~GamepadVibrator() override;
    void Vibrate(int value) override;

private:
    bool FindPad();
    _SDL_GameController* pad_ = nullptr;
    bool started_ = false;
    bool unavailable_ = false;
};

#ifdef __ANDROID__
// Android: calls createVibrator(int) on the current activity through JNI.
class AndroidVibrator : public Vibrator {
public:
    void Vibrate(int value) override;
};
#endif

// Tests: remembers every request in order.
class RecordingVibrator : public Vibrator {
public:
    void Vibrate(int value) override { requests.push_back(value); }
    std::vector<int> requests;
};

// Installs this platform's vibrator unless the engine already has one, and returns the one in use.
Vibrator& InstallPlatformVibrator(Engine& engine);

} // namespace bb
