#include "game/match/Tower.h"

#include "engine/core/Transform.h"

void Tower::OnFirstActive() { _cdTime = 0; }
void Tower::OnFixedStep() {}

void Tower::SetFire(bool _isFire) {
    isFire_ = _isFire;
    if (_isFire || !towerTran) return;
    towerTran->SetEulerAngles(isMy ? glm::vec3(0) : glm::vec3(0, 180, 0));
}
