#include "game/match/PlayerBot.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"
#include "game/match/CenterWall.h"
#include "game/match/DicePlayer.h"
#include "game/match/DiceToss.h"
#include "game/match/GameManager.h"
#include "game/match/onTouch.h"
#include "game/units/DJ.h"
#include "game/units/DJManager.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"

#include <algorithm>
#include <cmath>

glm::vec3 PlayerBot::ChooseTarget(const glm::vec3& diePosition, float groupRadius) {
    const GameManager& game = *GameManager::Instance;
    const float wallZ = CenterWall::Instance ? CenterWall::Instance->transform().Position().z : 0.0f;
    std::vector<glm::vec3> intruders;
    if (EnemyManager::Instance)
        for (const Enemy* soldier : EnemyManager::Instance->ThenEnemyList) {
            const glm::vec3 p = soldier->transform().Position();
            if (soldier->gameObject().ActiveInHierarchy() && p.z < wallZ) intruders.push_back(p);
        }
    glm::vec3 target(0.0f, 0.0f, wallZ - 1.5f);
    int best = 0;
    for (const glm::vec3& p : intruders) {
        glm::vec3 sum(0.0f);
        int count = 0;
        for (const glm::vec3& q : intruders)
            if (glm::distance(p, q) <= groupRadius) {
                sum += q;
                ++count;
            }
        if (count > best) {
            best = count;
            target = sum / static_cast<float>(count);
        }
    }
    target.y = 0.0f;
    target.x = std::clamp(target.x, 0.5f - game.MAP_WIDE, game.MAP_WIDE - 0.5f);
    // Outside the die's dead zone, with room to spare, and never behind the die.
    const float nearest = diePosition.z + (diePosition.z < 0 ? 3.0f : -3.0f);
    if (diePosition.z < 0 ? target.z < nearest : target.z > nearest) target.z = nearest;
    return target;
}

std::optional<glm::vec3> PlayerBot::PadTarget(const glm::vec3& diePosition) {
    if (!DJManager::Instance) return std::nullopt;
    const DJ* best = nullptr;
    float bestDistance = 0;
    for (const DJ* pad : DJManager::Instance->DJList) {
        const float d = glm::distance(glm::vec2(pad->transform().Position().x, pad->transform().Position().z),
                                      glm::vec2(diePosition.x, diePosition.z));
        // Room to spare beyond the dead zone, after the aim is drawn short of the pad.
        if (d < 3.5f) continue;
        if (!best || d < bestDistance) {
            best = pad;
            bestDistance = d;
        }
    }
    if (!best) return std::nullopt;
    return DiceToss::AimFor(diePosition, best->transform().Position());
}

glm::vec2 PlayerBot::DiePixel(const DicePlayer& die) const {
    auto* ui = engine().GetSystem<bb::UiSystem>();
    const glm::vec2 screen = ui ? ui->ScreenSize() : glm::vec2(720, 1280);
    const GameManager& game = *GameManager::Instance;
    if (game.cameraGame)
        if (const auto* camera = game.cameraGame->GetComponent<bb::Camera>()) {
            const glm::vec3 p = camera->WorldToScreenPoint(die.transform().Position(), screen);
            if (p.z > 0 && p.x >= 0 && p.y >= 0 && p.x < screen.x && p.y < screen.y) return {p.x, p.y};
        }
    // No camera to ask: the bottom middle of the screen, where the player's tower stands.
    return {screen.x * 0.5f, screen.y * 0.85f};
}

void PlayerBot::Post(int kind, const glm::vec2& pixel) {
    bb::PointerEvent e;
    e.kind = static_cast<bb::PointerEvent::Kind>(kind);
    e.position = pixel;
    if (pointer) {
        pointer->Dispatch(e);
        return;
    }
    if (auto* ui = engine().GetSystem<bb::UiSystem>()) ui->PostPointer(e);
}

void PlayerBot::OnFixedStep() {
    GameManager* game = GameManager::Instance;
    if (!game) return;
    DicePlayer* hand = game->P_My._Dice;
    const double now = engine().Time();
    switch (phase_) {
    case Phase::Idle:
        // An aimed die is taken again: a release the die refused leaves it aimed in hand.
        if (game->isPause || game->mHelp > 0 || !hand) return;
        if (hand->mState != DicePlayer::EnumDiceState::Wait && hand->mState != DicePlayer::EnumDiceState::Aim) return;
        die_ = hand;
        touchAt_ =
            std::max(now + engine().random().Range(skill.reactionMin, skill.reactionMax), releasedAt_ + skill.cadence);
        phase_ = Phase::Waiting;
        return;
    case Phase::Waiting: {
        // A die launched stays in hand for a moment: an aim worked out from where it flies or lies
        // would be made, by a finger that is late, on the next die.
        if (hand != die_ ||
            (die_->mState != DicePlayer::EnumDiceState::Wait && die_->mState != DicePlayer::EnumDiceState::Aim)) {
            phase_ = Phase::Idle;
            return;
        }
        if (game->isPause || now < touchAt_) return;
        const glm::vec3 from = die_->transform().Position();
        bb::Random& random = engine().random();
        std::optional<glm::vec3> pad;
        if (skill.padChance > 0 && random.Range(0.0f, 1.0f) < skill.padChance) pad = PadTarget(from);
        glm::vec3 aim = pad ? *pad : ChooseTarget(from, groupRadius);
        aim.x += random.Range(-skill.aimError, skill.aimError);
        aim.z += random.Range(-skill.aimError, skill.aimError);
        // Whole pixels, as a mouse reports them, and a drag of whole pixels laid off from there: the
        // touch input reads only the difference, which is then the same at every window size (a
        // fractional start would round the difference by where the die happens to be on screen).
        downPixel_ = glm::round(DiePixel(*die_));
        // The touch input maps 25 pixels to a unit, screen right to +x and screen up (window y
        // falling) to +z.
        drag_ = glm::round(glm::vec2(aim.x - from.x, -(aim.z - from.z)) * onTouch::kPixelsPerUnit);
        upPixel_ = downPixel_ + drag_;
        if (gestureOut) {
            gestureOut(downPixel_, upPixel_);
            ++gestures_;
            touchAt_ = now + reofferAfter;
            return;
        }
        Post(static_cast<int>(bb::PointerEvent::Kind::Down), downPixel_);
        step_ = 0;
        phase_ = Phase::Dragging;
        return;
    }
    case Phase::Dragging:
        ++step_;
        if (step_ <= dragSteps) {
            const float t = static_cast<float>(step_) / static_cast<float>(dragSteps);
            Post(static_cast<int>(bb::PointerEvent::Kind::Drag), downPixel_ + glm::round(drag_ * t));
            return;
        }
        Post(static_cast<int>(bb::PointerEvent::Kind::Up), upPixel_);
        ++gestures_;
        releasedAt_ = now;
        phase_ = Phase::Idle;
        return;
    }
}
