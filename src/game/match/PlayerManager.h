#pragma once
#include <vector>

class DicePlayer;
class Tower;

// One camp's side record, owned by the match controller. Holds references only: the pool owns the
// dice, the scene owns the tower.
class PlayerManager {
public:
    std::vector<DicePlayer*> _DiceList; // queued hidden dice, oldest first
    DicePlayer* _Dice = nullptr;        // the die in hand; the die clears it 1 s after its throw
    Tower* _Tower = nullptr;
    int mEnemyID = 0;
    float mPower = 0;
    int mNumber = 0;
    float mTrophy = 0;

    // Takes the oldest queued die into the empty hand, shows it and puts the tower at rest.
    void OnUpDate();
};
