/*
 * Runs a computer opponent as a three-state loop on the fixed step: wait, drag an aim point, hold,
 * release, wait again. OnFixedStep owns the states and the clock seleep_lastTime, which restarts
 * at the changes that begin a wait. While dragging it asks SeekTagVector for a target on each
 * step, and that search can change mSeekTag, so the target kind may shift in mid-drag. The two
 * sort helpers pick the soldier or pad to aim at. SetDiff must have run first, since AimTime,
 * AimSpeed and AimTagRandom govern the waits, the drag and the choice of target.
 */
#include "game/units/RobotPlayer.h"

#include "engine/core/Engine.h"
#include "game/data/OnceData.h"
#include "game/match/CenterWall.h"
#include "game/match/DicePlayer.h"
#include "game/match/DiceToss.h"
#include "game/match/GameManager.h"
#include "game/units/DJ.h"
#include "game/units/DJManager.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

RobotPlayer* RobotPlayer::Instance = nullptr;

void RobotPlayer::OnCreate() {
    Instance = this;
}

void RobotPlayer::OnDestroyed() {
    // A newer RobotPlayer may have taken the pointer already; the test keeps the older one's
    // destruction from clearing it.
    if (Instance == this) Instance = nullptr;
}

std::vector<int> RobotPlayer::LoadDiffAIList(bb::Resources& resources, const std::string& path) {
    // With exceptions turned off, malformed text gives a discarded value. That is not an object,
    // so it ends in the same ResourceError as a missing array.
    const auto doc = nlohmann::json::parse(resources.LoadText(path), nullptr, false);
    if (!doc.is_object() || !doc.contains("DiffAIList") || !doc["DiffAIList"].is_array())
        throw bb::ResourceError(path, "needs an array \"DiffAIList\"");
    std::vector<int> list;
    for (const auto& v : doc["DiffAIList"]) {
        // A value such as 30.5 is refused here rather than cut to 30 by get<int>.
        if (!v.is_number_integer()) throw bb::ResourceError(path, "DiffAIList holds whole numbers only");
        list.push_back(v.get<int>());
    }
    // SetDiff divides by the top level's index.
    if (list.size() < 2) throw bb::ResourceError(path, "DiffAIList needs at least two levels");
    return list;
}

void RobotPlayer::OnInit() {
    seleep_lastTime = engine().Time();
    const int difficulty = GameManager::Instance->CurrentStage().difficulty;
    SetDiff(difficulty);
}

void RobotPlayer::SetDiff(int id) {
    const int n = static_cast<int>(DiffAIList.size());
    // The checked at() throws for an id outside the table, before a field has changed.
    AimTagRandom = DiffAIList.at(id);
    const float level = n > 1 ? static_cast<float>(id) / static_cast<float>(n - 1) : 0.0f;
    bb::Random& random = engine().random();
    // The draw is lowered by level, which runs from 0 to 1. The first entry gives an AimTime of
    // about 1.1 to 2.0 seconds, the last about 0.1 to 1.0, cut to hundredths.
    const float u = random.Range(1.1f, 2.0f);
    AimTime = std::trunc((u - level) * 100.0f) * 0.01f;
    // Only the lower bound rises with the level: speeds span 8 to 14.5 at the first entry and 13
    // to 14.5 at the last.
    const float w = random.Range(8.0f + 5.0f * level, 14.5f);
    AimSpeed = std::trunc(w * 100.0f) * 0.01f;
}

namespace {
glm::vec3 StepTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    // Landing exactly on the target prevents overshoot, and equal points never reach the division
    // by a zero length.
    if (len <= maxStep || len == 0.0f) return to;
    return from + d / len * maxStep;
}
} // namespace

void RobotPlayer::OnFixedStep() {
    const GameManager* game = GameManager::Instance;
    if (!game || game->isPause || OnceData::Instance()._SaveData.Level < 3) return;
    const double now = engine().Time();
    switch (mState) {
    case EnumState::Sleep: {
        // With AimTime 0.5 the wait before a pick-up is just over 1 second, and the hold before
        // release is 0.25 seconds.
        if (!(now - seleep_lastTime > 2.0 * AimTime)) return;
        DicePlayer* die = game->P_Then._Dice;
        if (!die) {
            // Without a die the full wait starts over, so a die that turns up later is noticed at
            // the next expiry.
            seleep_lastTime = now;
            return;
        }
        _robotPlayer = die;
        movePosition = die->transform().Position();
        mState = EnumState::MouseDrag;
        const int r = engine().random().RangeInclusive(0, 99);
        // AimTagRandom 30 sends the rolls 0 to 29 to a random point, 30 throws in 100. A negative
        // setting can't win this test, so such throws start with CampEnemy.
        mSeekTag = r < AimTagRandom ? EnumSeekTag::Random : EnumSeekTag::CampEnemy;
        return;
    }
    case EnumState::MouseDrag: {
        // Searched anew on each step, because soldiers move and the search may have switched
        // mSeekTag.
        endPosition = SeekTagVector();
        if (glm::distance(endPosition, movePosition) < 0.4f) {
            // Snapping to the target makes the step below a no-op, so the die still receives the
            // exact end point before the hold begins.
            movePosition = endPosition;
            mState = EnumState::MouseUp;
            seleep_lastTime = now;
        }
        movePosition = StepTowards(movePosition, endPosition, AimSpeed * static_cast<float>(engine().DeltaTime()));
        if (_robotPlayer) _robotPlayer->SetKeyDown(movePosition);
        return;
    }
    case EnumState::MouseUp:
        if (!(now - seleep_lastTime >= 0.5 * AimTime)) return;
        if (_robotPlayer) _robotPlayer->SetMove();
        mState = EnumState::Sleep;
        seleep_lastTime = now;
        return;
    }
}

glm::vec3 RobotPlayer::SeekTagVector() {
    const GameManager& game = *GameManager::Instance;
    const std::vector<DJ*> noPads;
    const std::vector<DJ*>& pads = DJManager::Instance ? DJManager::Instance->DJList : noPads;
    const float longProp = CenterWall::Instance ? CenterWall::Instance->GetLongProp() : 0.0f;
    switch (mSeekTag) {
    // The cases that switch the tag and return zero pull the aim toward the origin for one step;
    // the new tag supplies its target on the next search.
    case EnumSeekTag::Zore:
        return glm::vec3(0.0f);
    case EnumSeekTag::DJ: {
        const DJ* pad = BubbleSortDJ(pads);
        if (!pad) return {0.0f, 0.0f, game.MAP_HIGHT / 5.0f};
        // Short of the pad by the die's usual roll, so it comes to rest on it. (A fifth of the way
        // toward the thrower's end was short by 1 to 4 units: the die never rolls that far.)
        const glm::vec3 from = _robotPlayer ? _robotPlayer->transform().Position() : glm::vec3(0, 0, game.MAP_HIGHT);
        return DiceToss::AimFor(from, pad->transform().Position());
    }
    case EnumSeekTag::CampEnemy: {
        const std::vector<Enemy*>& mine = EnemyManager::Instance->MyEnemyList;
        if (mine.empty()) {
            if (!pads.empty()) mSeekTag = EnumSeekTag::DJ;
            return glm::vec3(0.0f);
        }
        const glm::vec3 intruder = BubbleSortEnemy(mine, true);
        // An intruder outranks the other choices only while longProp is above 0.8. Zero is
        // BubbleSortEnemy's answer for no match, hence the first test.
        if (intruder != glm::vec3(0.0f) && longProp > 0.8f) return {intruder.x, 0.0f, intruder.z};
        const int r = engine().random().RangeInclusive(-100, -1);
        // At AimTagRandom -40 the rolls -100 to -41 switch, 60 in 100. This search still finishes
        // below, and a wall moving with negative speed can replace the new tag with DJ.
        if (AimTagRandom < 0 && r < AimTagRandom) mSeekTag = EnumSeekTag::Dice;
        const float wallSpeed = CenterWall::Instance ? CenterWall::Instance->MoveSpeed() : 0.0f;
        if (wallSpeed < 0.0f && !pads.empty()) {
            mSeekTag = EnumSeekTag::DJ;
            return glm::vec3(0.0f);
        }
        const glm::vec3 home = BubbleSortEnemy(mine, false);
        return {home.x, 0.0f, home.z};
    }
    case EnumSeekTag::Dice:
        return {mDiceVector.x, 0.0f, mDiceVector.z + 1.0f};
    case EnumSeekTag::Random: {
        bb::Random& random = engine().random();
        const float x = random.Range(1 - game.MAP_WIDE, game.MAP_WIDE - 1);
        const float wallZ = CenterWall::Instance ? CenterWall::Instance->transform().Position().z : 0.0f;
        // A high longProp shortens the reach: with MAP_HIGHT 10, z is drawn between the wall and 2
        // instead of 8.
        const float f = longProp > 0.6f ? 0.2f : 0.8f;
        // The range runs downward when the wall is already past f * MAP_HIGHT.
        const float z = random.Range(wallZ, f * game.MAP_HIGHT);
        _randomSeekPoint = {x, 0.0f, z};
        // RandomEnd holds the drawn point for the rest of the drag; drawing again on each step
        // would leave the aim chasing a new target.
        mSeekTag = EnumSeekTag::RandomEnd;
        return _randomSeekPoint;
    }
    case EnumSeekTag::RandomEnd:
        return _randomSeekPoint;
    }
    return glm::vec3(0.0f);
}

glm::vec3 RobotPlayer::BubbleSortEnemy(const std::vector<Enemy*>& _list, bool _isMyCamp) {
    if (_list.empty()) return glm::vec3(0.0f);
    std::vector<Enemy*> candidates;
    for (Enemy* soldier : _list) {
        // The count is cleared on the whole list, but SetAround runs just for the soldiers in the
        // wanted half.
        soldier->mAround = 0;
        // Seen from the AI's side: its own camp's half is the player's foreign half.
        if (_isMyCamp ? !soldier->isMyCamp : soldier->isMyCamp) {
            soldier->SetAround();
            candidates.push_back(soldier);
        }
    }
    const int n = static_cast<int>(candidates.size());
    for (int last = n - 1; last > 0; --last) {
        bool swapped = false;
        for (int j = 0; j < last; ++j) {
            // The strict comparison leaves equal counts in list order, which is what makes the
            // earliest soldier win a tie.
            if (candidates[j]->mAround > candidates[j + 1]->mAround) {
                std::swap(candidates[j], candidates[j + 1]);
                swapped = true;
            }
        }
        if (!swapped) break;
    }
    return candidates.empty() ? glm::vec3(0.0f) : candidates.front()->transform().Position();
}

DJ* RobotPlayer::BubbleSortDJ(const std::vector<DJ*>& _list) {
    if (_list.empty()) return nullptr;
    // Sorting a copy leaves the order of the manager's own list untouched.
    std::vector<DJ*> sorted = _list;
    const int n = static_cast<int>(sorted.size());
    for (int last = n - 1; last > 0; --last) {
        bool swapped = false;
        for (int j = 0; j < last; ++j) {
            if (sorted[j]->transform().Position().z < sorted[j + 1]->transform().Position().z) {
                std::swap(sorted[j], sorted[j + 1]);
                swapped = true;
            }
        }
        if (!swapped) break;
    }
    return sorted.front();
}
