/*
 * Moves an obstacle each fixed step while the match runs, and answers a die's touch by shattering
 * or by sound and vibration. The speed grade becomes a number once, at first activation; each step
 * then uses it to turn around the centre or to slide along x. What a touch does comes from the
 * ObstacleKind of the obstacle's type.
 */
#include "game/match/Obstac.h"

#include "engine/core/Engine.h"
#include "game/match/DicePlayer.h"
#include "game/match/EffectFarg.h"
#include "game/match/GameManager.h"
#include "game/match/ObstacManager.h"
#include "game/match/ObstacleKind.h"
#include "game/services/AudioManager.h"
#include "game/services/JniAndroid.h"

#include <cmath>

float Obstac::SpeedOf(EnummMoveSpeed speed) {
    switch (speed) {
    case EnummMoveSpeed::Slow:
        return 15;
    case EnummMoveSpeed::Normal:
        return 25;
    case EnummMoveSpeed::Fast:
        return 40;
    }
    return 25;
}

void Obstac::OnFirstActive() {
    vRoateAxis = glm::vec3(0, 1, 0);
    // Overwrites whatever _MoveSpeed held, so a speed is chosen through mMoveSpeed before the
    // first activation.
    _MoveSpeed = SpeedOf(mMoveSpeed);
}

void Obstac::OnFixedStep() {
    const GameManager* game = GameManager::Instance;
    if (!game || game->isPause) return;
    const float dt = static_cast<float>(engine().DeltaTime());
    if (mMoveState == EnumObsMoveState::obRotate) {
        if (centerTrans) transform().RotateAround(centerTrans->Position(), vRoateAxis, _MoveSpeed * dt);
        return;
    }
    // A Normal row moves 25 / 10 = 2.5 units per second; with MAP_WIDE at 5 it turns back past 3.5
    // on either side.
    transform().Translate(glm::vec3(isMoveLeft ? -1.0f : 1.0f, 0.0f, 0.0f) * (_MoveSpeed / 10.0f * dt));
    if (std::fabs(transform().Position().x) > game->MAP_WIDE / 2.0f + 1.0f) isMoveLeft = !isMoveLeft;
}

void Obstac::OnContactBegin(const bb::Contact& contact) {
    if (contact.otherTag != "Player") return;
    // The flag sits on the die, so touching a second obstacle does not count it again while the
    // flag is set.
    if (DicePlayer* die = contact.other ? contact.other->GetComponent<DicePlayer>() : nullptr;
        die && !die->_touchedObstacle) {
        die->_touchedObstacle = true;
        if (ObstacManager::Instance) ++ObstacManager::Instance->diceTouched[die->isMy ? 0 : 1];
    }
    const ObstacleKind& kind = ObstacleKind::Of(mType);
    if (kind.shatters) {
        AddEffectFarg();
        engine().Destroy(&gameObject());
        return;
    }
    if (AudioManager::Instance && kind.bounceSound) AudioManager::Instance->PlaySound(*kind.bounceSound);
    if (JniAndroid::Instance && kind.bounceVibrationMs > 0)
        JniAndroid::Instance->CreateVibrator(kind.bounceVibrationMs);
}

void Obstac::AddEffectFarg() {
    if (AudioManager::Instance) AudioManager::Instance->PlaySound(Sounds::Fracture);
    const ObstacManager* spawner = ObstacManager::Instance;
    if (!spawner) return;
    bb::Engine& e = engine();
    bb::Random& random = e.random();
    const glm::vec3 at = transform().Position();
    for (int i = 0; i < kFragments; ++i) {
        // Drawn into named locals because C++ leaves the evaluation order of constructor arguments
        // open; the 90 draws per pane come from the engine's generator, whose draw count goes into
        // MatchHash.
        const float dx = random.Range(-1.0f, 1.1f);
        const float dy = random.Range(-1.0f, 1.1f);
        const float dz = random.Range(-0.1f, 0.2f);
        bb::GameObject* obj =
            e.pool().Spawn(spawner->EffectFargPrefab, at + glm::vec3(dx, dy, dz), glm::quat(1, 0, 0, 0));
        if (EffectFarg* fragment = obj ? obj->GetComponent<EffectFarg>() : nullptr) fragment->Init();
    }
}
