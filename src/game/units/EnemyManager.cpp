#include "game/units/EnemyManager.h"

#include "game/units/Enemy.h"

#include <algorithm>
#include <utility>

EnemyManager* EnemyManager::Instance = nullptr;

void EnemyManager::OnCreate() {
    Instance = this;
    // Skin ids index the sorted table, and every soldier set-up comes after this.
    BubbleSort();
}

void EnemyManager::OnDestroyed() {
    if (Instance == this) Instance = nullptr;
}

void EnemyManager::BubbleSort() {
    const int n = static_cast<int>(_enemySprits.size());
    if (n == 0) return;
    for (int last = n - 1; last > 0; --last) {
        bool swapped = false;
        for (int j = 0; j < last; ++j) {
            // Strictly greater, so equal keys keep their configured order.
            if (_enemySprits[j]._order > _enemySprits[j + 1]._order) {
                std::swap(_enemySprits[j], _enemySprits[j + 1]);
                swapped = true;
            }
        }
        if (!swapped) break;
    }
}

void EnemyManager::RemoveEnemy(Enemy* _enemy) {
    if (!_enemy) return;
    auto& list = _enemy->isMy ? MyEnemyList : ThenEnemyList;
    auto it = std::find(list.begin(), list.end(), _enemy);
    if (it != list.end()) list.erase(it);
}
