/*
 * Keeps the most recently created bridge in Instance and passes vibration requests on when the
 * player's setting allows them.
 */
#include "game/services/JniAndroid.h"

#include "engine/core/Engine.h"
#include "engine/platform/Vibrator.h"
#include "game/data/OnceData.h"

JniAndroid* JniAndroid::Instance = nullptr;

void JniAndroid::OnCreate() {
    Instance = this;
}

void JniAndroid::OnDestroyed() {
    // A newer bridge may already have taken Instance over.
    if (Instance == this) Instance = nullptr;
}

void JniAndroid::CreateVibrator(int times) {
    if (!OnceData::Instance().bIsVibrator) return;
    if (auto* vibrator = engine().GetSystem<bb::Vibrator>()) vibrator->Vibrate(times);
}
