#include "harness/MatchTally.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/match/DicePlayer.h"
#include "game/match/GameManager.h"
#include "game/units/EnemyManager.h"

#include <algorithm>

void MatchTally::Observe(const GameManager& game) {
    Launch(game.P_My._Dice, 0);
    Launch(game.P_Then._Dice, 1);
    Settles();
    if (const EnemyManager* registry = EnemyManager::Instance) {
        Arrivals(registry->MyEnemyList, 0);
        Arrivals(registry->ThenEnemyList, 1);
    }
    if (!game.isPause && !game.isOver) {
        touching_ += bb::PhysicsWorld::Get(game.engine()).ContactCount();
        ++playedSteps_;
    }
}

void MatchTally::Launch(const DicePlayer* hand, int camp) {
    // A hand keeps its thrown die for a second, so every launch is seen in flight here.
    const bool flying =
        hand && hand->mState != DicePlayer::EnumDiceState::Wait && hand->mState != DicePlayer::EnumDiceState::Aim;
    if (flying && hand != counted_[camp]) {
        ++dice[camp];
        flying_.push_back(hand);
    }
    counted_[camp] = flying ? hand : nullptr;
}

void MatchTally::Settles() {
    // A settled die pays out in the next step, so its face is read here while it is in Stop.
    std::erase_if(flying_, [&](const DicePlayer* die) {
        if (die->gameObject().InPool() || die->mState == DicePlayer::EnumDiceState::Wait) return true;
        if (die->mState != DicePlayer::EnumDiceState::Stop) return false;
        ++faces[die->GetNum()];
        return true;
    });
}

void MatchTally::Arrivals(const std::vector<Enemy*>& list, int camp) {
    // A soldier set up since the last look is one not listed then (a pooled copy is released and set
    // up again only in a later step than the one that ended it). Sorted lists, reused every step.
    // Most steps neither set up nor end a soldier: the list as it was adds nobody.
    if (std::equal(list.begin(), list.end(), looked_[camp].begin(), looked_[camp].end())) return;
    looked_[camp].assign(list.begin(), list.end());
    now_.assign(list.begin(), list.end());
    std::sort(now_.begin(), now_.end());
    const std::vector<const Enemy*>& seen = seen_[camp];
    for (const Enemy* e : list)
        if (!std::binary_search(seen.begin(), seen.end(), e)) ++soldiers[camp];
    seen_[camp].swap(now_);
}
