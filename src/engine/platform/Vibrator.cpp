/*
 * Sends short vibration requests to a gamepad through SDL or, on Android, to the current activity
 * through JNI. The gamepad version looks for its device on each request, so a pad plugged in later
 * is picked up without any event handling.
 */
#include "engine/platform/Vibrator.h"

#include "engine/core/Engine.h"

#include <SDL.h>

#include <algorithm>

#ifdef __ANDROID__
#include <jni.h>
#endif

namespace bb {

GamepadVibrator::~GamepadVibrator() {
    // The pad is closed first, while the subsystem it belongs to is still running.
    if (pad_) SDL_GameControllerClose(pad_);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool GamepadVibrator::FindPad() {
    // A pad that is still attached is reused; an unplugged one is closed below before another is
    // sought.
    if (pad_ && SDL_GameControllerGetAttached(pad_)) return true;
    if (pad_) {
        SDL_GameControllerClose(pad_);
        pad_ = nullptr;
    }
    if (!started_ && !unavailable_) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
            started_ = true;
        } else {
            unavailable_ = true; // no joystick support here: stay quiet for good
        }
    }
    if (!started_) return false;
    // Stops at the first controller that opens; one that fails to open leaves pad_ null and the
    // search goes on.
    for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
        if (SDL_IsGameController(i)) pad_ = SDL_GameControllerOpen(i);
    return pad_ != nullptr;
}

void GamepadVibrator::Vibrate(int value) {
    // Requests of zero or less return before the subsystem is started. Longer ones are capped
    // below at one second, so 1500 rumbles for 1000 ms.
    if (value <= 0 || !FindPad()) return;
    // A buzz, not a shake: the light high-frequency motor carries most of it.
    SDL_GameControllerRumble(pad_, 0x4000, 0xC000, static_cast<Uint32>(std::min(value, 1000)));
}

#ifdef __ANDROID__
void AndroidVibrator::Vibrate(int value) {
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    if (!env || !activity) return;
    jclass type = env->GetObjectClass(activity);
    jmethodID method = env->GetMethodID(type, "createVibrator", "(I)V");
    if (method) env->CallVoidMethod(activity, method, static_cast<jint>(value));
    // A missing method or a Java exception must not stay pending on this thread.
    if (env->ExceptionCheck()) env->ExceptionClear();
    env->DeleteLocalRef(type);
    env->DeleteLocalRef(activity);
}
#endif

Vibrator& InstallPlatformVibrator(Engine& engine) {
    if (auto* existing = engine.GetSystem<Vibrator>()) return *existing;
#ifdef __ANDROID__
    return engine.AddSystem<AndroidVibrator>();
#else
    return engine.AddSystem<GamepadVibrator>();
#endif
}

} // namespace bb
