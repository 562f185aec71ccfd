/*
 * Plays the demonstration throw as a small state machine run at each fixed step. Sleep waits,
 * takes the player's die and fixes a target; MouseDrag slides the aim from the die to that target
 * and passes it to the die on the way; MouseUp holds briefly, lets go and returns to Sleep. The
 * code here does not leave Pause, so the wake-up has to come from outside. Targets come from
 * SeekTagVector, which ranks soldiers or pads through the two sort helpers, and from fixed points
 * in some tutorial stages.
 */
#include "game/units/HelpPlayer.h"

#include "engine/core/Engine.h"
#include "game/match/CenterWall.h"
#include "game/match/DicePlayer.h"
#include "game/match/DiceToss.h"
#include "game/match/GameManager.h"
#include "game/units/DJ.h"
#include "game/units/DJManager.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"
#include "game/units/HelpPrompt.h"

#include <utility>

namespace {
// The aid's hand travels this far up while the aim reaches the target.
constexpr float kHandTravel = 300;
constexpr float kArrived = 0.4f;

const std::vector<DJ*>& Pads() {
    static const std::vector<DJ*> none;
    return DJManager::Instance ? DJManager::Instance->DJList : none;
}

void Prompt(HelpPrompt::EnumHelpState state, float value) {
    HelpPrompt::Show(state, value);
}
} // namespace

void HelpPlayer::OnCreate() {
    Instance = this;
}

void HelpPlayer::OnDestroyed() {
    if (Instance == this) Instance = nullptr;
}

void HelpPlayer::OnFirstActive() {
    AimTime = 3;
    AimSpeed = 8;
    // At 0 the CampEnemy search cannot switch to Dice, as that needs a negative value.
    AimTagRandom = 0;
    seleep_lastTime = engine().Time();
}

void HelpPlayer::OnFixedStep() {
    GameManager* game = GameManager::Instance;
    if (!game || game->isPause || game->mHelp <= 0) return;
    const double now = engine().Time();
    switch (mState) {
    case EnumState::Pause:
        return;
    case EnumState::Sleep: {
        if (now - seleep_lastTime <= AimTime) return;
        if (!game->P_My._Dice) {
            seleep_lastTime = now;
            return;
        }
        _robotPlayer = game->P_My._Dice;
        _robotPlayer->SetHelpMaterial();
        movePosition = _robotPlayer->transform().Position();
        mState = EnumState::MouseDrag;
        // Set again for each throw, as SeekTagVector may have switched the tag during the last
        // one.
        mSeekTag = EnumSeekTag::CampEnemy;
        endPosition = SeekTagVector();
        // Some stages replace the target just found: with MAP_HIGHT 10, stage 1 aims at z -6 and
        // stage 3 leads a throw to z -2.
        switch (game->GetHelpID()) {
        case 1:
            endPosition = glm::vec3(0, 0, -0.6f * game->MAP_HIGHT);
            break;
        case 3:
            // The tutorial pad, short by the die's usual roll so the demonstration claims it (a
            // point 1.5 short, as first laid out, never reached the pad).
            endPosition = DiceToss::AimFor(movePosition, glm::vec3(0, 0, -0.2f * game->MAP_HIGHT));
            break;
        default:
            break;
        }
        _touchLong = glm::distance(endPosition, movePosition);
        Prompt(HelpPrompt::EnumHelpState::TochDown, 0);
        return;
    }
    case EnumState::MouseDrag: {
        // The prompt gets the distance still to go, scaled: 4 left of 10 gives 120, and the value
        // falls towards 0.
        const float d = glm::distance(endPosition, movePosition);
        // A die taken right on its target has no travel to show.
        Prompt(HelpPrompt::EnumHelpState::TouchMove, _touchLong > 0 ? d / _touchLong * kHandTravel : 0.0f);
        if (d < kArrived) {
            movePosition = endPosition;
            mState = EnumState::MouseUp;
            // The hold in MouseUp is timed from here; the rest of this step still passes the final
            // aim to the die.
            seleep_lastTime = now;
        }
        const float step = AimSpeed * static_cast<float>(engine().DeltaTime());
        const glm::vec3 to = endPosition - movePosition;
        const float left = glm::length(to);
        // Clamped so that the aim cannot overshoot; the zero test also avoids dividing by zero
        // when the step is 0 too.
        movePosition = left <= step || left == 0 ? endPosition : movePosition + to / left * step;
        if (_robotPlayer) _robotPlayer->SetKeyDown(movePosition);
        return;
    }
    case EnumState::MouseUp:
        // With AimTime 3 the aim rests on the target for one second.
        if (now - seleep_lastTime < AimTime / 3) return;
        if (_robotPlayer) _robotPlayer->SetMove();
        mState = EnumState::Sleep;
        seleep_lastTime = now;
        Prompt(HelpPrompt::EnumHelpState::TouchUp, 0);
        return;
    }
}

glm::vec3 HelpPlayer::SeekTagVector() {
    GameManager* game = GameManager::Instance;
    const float wide = game ? game->MAP_WIDE : 5.0f;
    const float hight = game ? game->MAP_HIGHT : 10.0f;
    CenterWall* wall = CenterWall::Instance;
    const float longProp = wall ? wall->GetLongProp() : 0.0f;
    static const std::vector<Enemy*> noSoldiers;
    const std::vector<Enemy*>& theirs = EnemyManager::Instance ? EnemyManager::Instance->ThenEnemyList : noSoldiers;
    bb::Random& random = engine().random();
    switch (mSeekTag) {
    case EnumSeekTag::Zore:
        return glm::vec3(0.0f);
    case EnumSeekTag::DJ: {
        if (DJ* pad = BubbleSortDJ(Pads())) return DiceToss::AimFor(movePosition, pad->transform().Position());
        return {0.0f, 0.0f, hight / 5.0f};
    }
    case EnumSeekTag::CampEnemy: {
        if (theirs.empty()) {
            // The new tag counts from the next call; this one still returns the origin.
            if (!Pads().empty()) mSeekTag = EnumSeekTag::DJ;
            return glm::vec3(0.0f);
        }
        // The flag names the soldiers to skip: true leaves those whose isMyCamp is false. A zero
        // vector means none was found.
        const glm::vec3 intruder = BubbleSortEnemy(theirs, true);
        if (intruder != glm::vec3(0.0f) && longProp > 0.8f) return intruder;
        const int r = random.RangeInclusive(-100, -1);
        // r runs from -100 to -1, so an AimTagRandom of -30 would switch on 70 of the 100 values.
        if (AimTagRandom < 0 && r < AimTagRandom) mSeekTag = EnumSeekTag::Dice;
        if (wall && wall->MoveSpeed() < 0 && !Pads().empty()) {
            mSeekTag = EnumSeekTag::DJ;
            return glm::vec3(0.0f);
        }
        return BubbleSortEnemy(theirs, false);
    }
    case EnumSeekTag::Dice:
        return {mDiceVector.x, 0.0f, mDiceVector.z + 1.0f};
    case EnumSeekTag::Random: {
        const float x = random.Range(1.0f - wide, wide - 1.0f);
        const float wallZ = wall ? wall->transform().Position().z : 0.0f;
        const float f = longProp > 0.6f ? 0.2f : 0.8f;
        // The wall can lie on either side of the limit, so the ends are put in order first: hight
        // 10 and longProp 0.7 give a limit of 2, and a wall at 3 draws from 2 to 3.
        const float a = wallZ, b = f * hight;
        const float z = a <= b ? random.Range(a, b) : random.Range(b, a);
        _randomSeekPoint = {x, 0.0f, z};
        mSeekTag = EnumSeekTag::RandomEnd;
        return _randomSeekPoint;
    }
    case EnumSeekTag::RandomEnd:
        return _randomSeekPoint;
    }
    return glm::vec3(0.0f);
}

glm::vec3 HelpPlayer::BubbleSortEnemy(const std::vector<Enemy*>& _list, bool _isMyCamp) {
    if (_list.empty()) return glm::vec3(0.0f);
    std::vector<Enemy*> candidates;
    for (Enemy* soldier : _list) {
        // Cleared for skipped soldiers too, so no count from an earlier search remains.
        soldier->mAround = 0;
        if (soldier->isMyCamp == _isMyCamp) continue;
        soldier->SetAround();
        candidates.push_back(soldier);
    }
    for (size_t last = candidates.size(); last > 1; --last) {
        bool swapped = false;
        for (size_t j = 0; j + 1 < last; ++j) {
            if (candidates[j]->mAround > candidates[j + 1]->mAround) {
                std::swap(candidates[j], candidates[j + 1]);
                swapped = true;
            }
        }
        if (!swapped) break;
    }
    if (candidates.empty()) return glm::vec3(0.0f);
    const glm::vec3 p = candidates.front()->transform().Position();
    return {p.x, 0.0f, p.z + 1.0f};
}

DJ* HelpPlayer::BubbleSortDJ(const std::vector<DJ*>& _list) {
    if (_list.empty()) return nullptr;
    // Sorted as a copy, so the caller's list keeps its order; z values 1, 4, 2 end as 4, 2, 1.
    std::vector<DJ*> pads = _list;
    for (size_t last = pads.size(); last > 1; --last) {
        bool swapped = false;
        for (size_t j = 0; j + 1 < last; ++j) {
            if (pads[j]->transform().Position().z < pads[j + 1]->transform().Position().z) {
                std::swap(pads[j], pads[j + 1]);
                swapped = true;
            }
        }
        if (!swapped) break;
    }
    return pads.front();
}
