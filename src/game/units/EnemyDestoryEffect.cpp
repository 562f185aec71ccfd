/*
 * Breaks the soldier's link as the effect goes, leaving no dangling pointer.
 */
#include "game/units/EnemyDestoryEffect.h"

#include "game/units/Enemy.h"

void EnemyDestoryEffect::OnDestroyed() {
    if (owner) owner->effectDestory = nullptr;
    owner = nullptr;
}
