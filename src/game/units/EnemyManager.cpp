/*
 * Keeps the two camp lists and, beside each, a record of its first soldiers per half and its
 * pushers' powers, so queries need not walk the lists. Fresh renumbers a list and rebuilds its
 * record on the first use in a fixed step; within that step Follow patches the record as soldiers
 * join, leave or change state. The centre wall may take the kept sum late, so SettleSpeed has to
 * run before a pusher's record changes.
 */
#include "game/units/EnemyManager.h"

#include "engine/core/Engine.h"
#include "game/match/CenterWall.h"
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
    // The wall may still need the sum of these records, so it settles while they exist.
    if (CenterWall::Instance) CenterWall::Instance->SettleSpeed();
    if (Instance == this) Instance = nullptr;
}

void EnemyManager::BubbleSort() {
    const int n = static_cast<int>(_enemySprits.size());
    if (n == 0) return;
    // After each pass the largest key left sits at last. Keys 3, 1, 2 become 1, 2, 3 in the first
    // pass; the second swaps nothing and ends the sort.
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

void EnemyManager::AddEnemy(Enemy* _enemy) {
    auto& list = _enemy->isMy ? MyEnemyList : ThenEnemyList;
    // Before the push_back: a rebuild afterwards would already number and count the newcomer,
    // which would then take a second order.
    Firsts& f = Fresh(list);
    list.push_back(_enemy);
    _enemy->listOrder_ = f.nextOrder++;
    Follow(list, f, *_enemy, true);
}

void EnemyManager::RemoveEnemy(Enemy* _enemy) {
    if (!_enemy) return;
    auto& list = _enemy->isMy ? MyEnemyList : ThenEnemyList;
    auto it = std::find(list.begin(), list.end(), _enemy);
    if (it == list.end()) return;
    // Before the erase, so the soldier has an order of this step by which Follow can find and
    // clear its record.
    Firsts& f = Fresh(list);
    list.erase(it);
    // Still carrying its place, so a first that leaves is looked for after it.
    Follow(list, f, *_enemy, false);
    _enemy->listOrder_ = Enemy::kNotListed;
}

EnemyManager::Firsts& EnemyManager::FirstsOf(const std::vector<Enemy*>& list) {
    return &list == &MyEnemyList ? myFirsts_ : thenFirsts_;
}

EnemyManager::Firsts& EnemyManager::Fresh(std::vector<Enemy*>& list) {
    Firsts& f = FirstsOf(list);
    const uint64_t step = engine().FixedStepCount();
    if (f.step == step) return f;
    if (CenterWall::Instance) CenterWall::Instance->SettleSpeed(); // its pushers are rebuilt here
    f.step = step;
    f.first = {};
    f.pushers.clear();
    f.nextOrder = 0;
    for (Enemy* e : list) {
        e->listOrder_ = f.nextOrder++;
        f.pushers.push_back({e->mPower, e->mActionState == Enemy::EnumAction::Push});
        Enemy*& any = f.first[e->isMyCamp][0];
        if (!any) any = e;
        Enemy*& running = f.first[e->isMyCamp][1];
        if (!running && e->mActionState == Enemy::EnumAction::Run) running = e;
    }
    return f;
}

bool EnemyManager::Lists(const Enemy& soldier) const {
    if (soldier.listOrder_ == Enemy::kNotListed) return false;
    const auto& list = soldier.isMy ? MyEnemyList : ThenEnemyList;
    // The orders increase along the list; an order left from an earlier scene names someone else.
    auto it = std::lower_bound(list.begin(), list.end(), soldier.listOrder_,
                               [](const Enemy* e, uint64_t order) { return e->listOrder_ < order; });
    return it != list.end() && *it == &soldier;
}

void EnemyManager::Follow(std::vector<Enemy*>& list, Firsts& f, Enemy& soldier, bool listed) {
    // A soldier joining the list takes the next order.
    if (soldier.listOrder_ >= f.pushers.size()) f.pushers.resize(size_t(soldier.listOrder_) + 1);
    Firsts::Pusher& pusher = f.pushers[size_t(soldier.listOrder_)];
    const bool pushing = listed && soldier.mActionState == Enemy::EnumAction::Push;
    // Settled while the old value still stands, and only when the sum is affected: a change from
    // Idle to Run leaves the wall alone.
    if ((pushing || pusher.pushing) && CenterWall::Instance) CenterWall::Instance->SettleSpeed();
    pusher.pushing = pushing;
    if (pushing) pusher.power = soldier.mPower;
    for (int half = 0; half < 2; ++half)
        for (int running = 0; running < 2; ++running) {
            const auto matches = [half, running](const Enemy* e) {
                return e->isMyCamp == (half != 0) && (!running || e->mActionState == Enemy::EnumAction::Run);
            };
            Enemy*& first = f.first[half][running];
            if (listed && matches(&soldier)) {
                if (!first || soldier.listOrder_ < first->listOrder_) first = &soldier;
            } else if (first == &soldier) {
                // Nothing before it matched: look on from its place.
                first = nullptr;
                // Removals leave gaps in the orders, so the place is found by order: with 0, 2, 3
                // left after 1 has gone, the search starts at 2.
                auto from = std::lower_bound(list.begin(), list.end(), soldier.listOrder_,
                                             [](const Enemy* e, uint64_t order) { return e->listOrder_ < order; });
                for (auto it = from; it != list.end(); ++it)
                    if (*it != &soldier && matches(*it)) {
                        first = *it;
                        break;
                    }
            }
        }
}

Enemy* EnemyManager::FirstInHalf(const std::vector<Enemy*>& list, bool isMyCamp, bool running) {
    // The parameter is const, so its address picks the writable list; anything other than
    // MyEnemyList counts as ThenEnemyList.
    auto& owned = &list == &MyEnemyList ? MyEnemyList : ThenEnemyList;
    return Fresh(owned).first[isMyCamp][running];
}

float EnemyManager::PushingPower() {
    FreshLists();
    return KeptPushingPower();
}

void EnemyManager::FreshLists() {
    Fresh(MyEnemyList);
    Fresh(ThenEnemyList);
}

float EnemyManager::KeptPushingPower() const {
    // The powers are signed, so opposing pushers cancel: 1, 1 and -2 give 0. Float rounding
    // depends on the order of addition, hence the fixed walk.
    float sum = 0;
    for (const Firsts* f : {&myFirsts_, &thenFirsts_})
        for (const Firsts::Pusher& pusher : f->pushers)
            if (pusher.pushing) sum += pusher.power;
    return sum;
}

// An unlisted soldier must not get as far as Follow, which indexes the pushers by listOrder_.
void EnemyManager::NoteChanged(Enemy& soldier) {
    auto& list = soldier.isMy ? MyEnemyList : ThenEnemyList;
    Firsts& f = FirstsOf(list);
    // A stale record is rebuilt from the list as it stands, this change included.
    if (f.step != engine().FixedStepCount() || !Lists(soldier)) return;
    Follow(list, f, soldier, true);
}
