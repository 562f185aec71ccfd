/*
 * Takes one pooled die through a throw, with mState as the thread: setInit queues it in Wait,
 * SetKeyDown moves it to Aim, SetMove to Fire, and OnFixedStep then launches it, waits for it to
 * settle and pays out. Each fixed step runs a single case, so a new state is acted on at the next
 * step. The landing marker links the phases: it holds the target while aiming, and while it is
 * visible StepSettle takes the die to be in flight. OnContactBegin hides it at the first ground or
 * wall contact. isMy decides which PlayerManager is used throughout.
 */
#include "game/match/DicePlayer.h"

#include "engine/core/Engine.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "game/match/CenterWall.h"
#include "game/match/DiceToss.h"
#include "game/match/GameManager.h"
#include "game/match/PhysicsUtil.h"
#include "game/match/Tower.h"
#include "game/services/AudioManager.h"
#include "game/services/JniAndroid.h"
#include "game/units/DJ.h"
#include "game/units/DJManager.h"
#include "game/units/Enemy.h"
#include "game/units/HelpPrompt.h"
#include "game/units/RobotPlayer.h"

#include <cmath>
#include <string>

namespace {
// Dereferences GameManager::Instance unchecked, so callers need a live game manager.
PlayerManager& SideOf(bool isMy) {
    return isMy ? GameManager::Instance->P_My : GameManager::Instance->P_Then;
}
} // namespace

// The line and the marker are objects of their own, hidden until aiming starts. With an empty
// prefab name they stay null, which the methods using them check for.
void DicePlayer::OnCreate() {
    bb::Engine& e = engine();
    if (!lineRender && !linePrefab.empty()) {
        bb::GameObject* line = e.Instantiate(linePrefab, glm::vec3(0.0f), transform().Rotation());
        lineRender = line->GetComponent<bb::LineRenderer>();
        line->SetActive(false);
    }
    if (!endTrans && !endPrefab.empty()) {
        bb::GameObject* marker = e.Instantiate(endPrefab, transform().Position(), transform().Rotation());
        endTrans = &marker->transform();
        endObj_ = marker;
        marker->SetActive(false);
    }
    if (!rigidbody) rigidbody = gameObject().GetComponent<bb::RigidBody>();
    SetEffectDestory(true);
}

void DicePlayer::setInit(bool _isMy, const glm::vec3& _point) {
    mState = EnumDiceState::Wait;
    // Set before SideOf and SetMaterial, which both read it to pick the camp.
    isMy = _isMy;
    SideOf(isMy)._DiceList.push_back(this);
    // Drawn now, so the die already shows its chance face up while it waits on the turret.
    _tilt = DiceToss::Orientation(engine().random());
    transform().SetRotation(_tilt);
    transform().SetPosition({_point.x, 1.0f, _point.z});
    // The throw's fixed origin: SetMove measures the dead zone from here and Launch computes the
    // arc from here.
    starPoint = transform().Position();
    SetVisibleLine(false);
    if (rigidbody) {
        // It waits on the turret until launched: held in place, out of everyone's way.
        rigidbody->SetKinematic(true);
        rigidbody->SetVelocity(glm::vec3(0.0f));
        rigidbody->SetAngularVelocity(glm::vec3(0.0f));
    }
    SetMaterial();
    isDouble = false;
    isBig = false;
    _touchedObstacle = false;
    _diceNumlastNum = 0;
    _lastRotation = glm::quat(1, 0, 0, 0);
    gameObject().SetActive(false);
}

void DicePlayer::SetKeyDown(const glm::vec3& _endPosition) {
    if (mState == EnumDiceState::Fire || mState == EnumDiceState::Move || mState == EnumDiceState::Stop) return;
    // The dead zone is tested on the raw point, before LimitMarker. A point exactly 2.5 away is
    // still ignored, and the marker then keeps its last accepted position.
    if (glm::distance(transform().Position(), _endPosition) <= downMoveLongMAX) return;
    if (mState == EnumDiceState::Wait) SetVisibleLine(true);
    mState = EnumDiceState::Aim;
    if (endTrans) endTrans->SetPosition(LimitMarker(_endPosition));
}

glm::vec3 DicePlayer::LimitMarker(const glm::vec3& point) {
    glm::vec3 limited = point;
    const float limit = GameManager::Instance->MAP_HIGHT - 1;
    // Clamps the size and keeps the sign: with MAP_HIGHT 10 the limit is 9, so z = -12 becomes -9.
    // x and y pass through unchanged.
    if (std::fabs(limited.z) > limit) limited.z = std::copysign(limit, limited.z);
    return limited;
}

// Only flips the state; the physics work waits for Launch in the next fixed step. Without a marker
// EndPoint equals starPoint, the distance is 0 and the throw is refused.
void DicePlayer::SetMove() {
    if (mState != EnumDiceState::Aim) return;
    if (glm::distance(starPoint, EndPoint()) <= downMoveLongMAX) return;
    if (AudioManager::Instance) AudioManager::Instance->PlaySound(Sounds::DiceFire);
    mState = EnumDiceState::Fire;
}

glm::vec3 DicePlayer::EndPoint() const {
    return endTrans ? endTrans->Position() : starPoint;
}

bool DicePlayer::IsLineVisible() const {
    return lineRender && lineRender->gameObject().ActiveSelf();
}

void DicePlayer::SetVisibleLine(bool _isVisible) {
    if (lineRender) lineRender->gameObject().SetActive(_isVisible);
    if (endObj_) endObj_->SetActive(_isVisible);
    if (!_isVisible) {
        linePointCount_ = 2;
        // Cleared before WriteLine, so the two remaining points sit at the origin instead of on
        // the old arc.
        _path.fill(glm::vec3(0.0f));
        WriteLine();
    }
}

void DicePlayer::WriteLine() {
    if (!lineRender) return;
    lineRender->SetPositionCount(linePointCount_);
    for (int i = 0; i < linePointCount_; ++i)
        lineRender->SetPosition(i, _path[i]);
}

glm::vec3 DicePlayer::GetBezierPoint(float t, const glm::vec3& start, const glm::vec3& center, const glm::vec3& end) {
    const float u = 1.0f - t;
    return u * u * start + 2.0f * t * u * center + t * t * end;
}

void DicePlayer::OnFixedStep() {
    GameManager* game = GameManager::Instance;
    if (!game || game->isPause) return;
    if (transform().Position().y < -2.0f) {
        // Fell off the board: it pays nothing, so a die that settled down there must not pay out.
        DestroyPut();
        if (mState == EnumDiceState::Stop) return;
    }
    switch (mState) {
    case EnumDiceState::Aim:
        StepAim();
        break;
    case EnumDiceState::Fire:
        Launch();
        break;
    case EnumDiceState::Move:
        StepSettle();
        break;
    case EnumDiceState::Stop:
        Payoff();
        break;
    case EnumDiceState::Wait:
        break;
    }
}

void DicePlayer::StepAim() {
    const glm::vec3 p = transform().Position();
    const glm::vec3 e = EndPoint();
    if (Tower* tower = SideOf(isMy)._Tower; tower && tower->towerTran) {
        bb::Transform& turret = *tower->towerTran;
        // The target is taken at the turret's own height, so the turret turns sideways without
        // pitching up or down.
        turret.LookAt({e.x, turret.Position().y, e.z});
    }
    transform().LookAt({e.x, p.y, e.z});
    // LookAt replaces the whole rotation, so the drawn tilt is put back under it at each step. It
    // does not build up, and the face drawn in setInit survives the aiming.
    transform().SetRotation(transform().Rotation() * _tilt);
    // Half the throw distance, held between 4 and 11: a distance of 6 gives 3 and is raised to 4,
    // 14 gives 7, and 30 gives 15 and is cut to 11. Launch reuses the value from the last aiming
    // step.
    height = glm::distance(p, e) / 2.0f;
    if (height <= 4.0f)
        height = 4.0f;
    else if (height >= 11.0f)
        height = 11.0f;
    const glm::vec3 c = (p + e) / 2.0f + glm::vec3(0.0f, height, 0.0f);
    // t runs from 1/13 to 13/13, so the line starts a little ahead of the die and its last point
    // is exactly the landing point.
    for (int i = 0; i < kResolution; ++i)
        _path[i] = GetBezierPoint(static_cast<float>(i + 1) / kResolution, p, c, e);
    linePointCount_ = kResolution;
    WriteLine();
}

void DicePlayer::Launch() {
    GameManager& game = *GameManager::Instance;
    _lastTime = 0;
    if (rigidbody) {
        rigidbody->SetKinematic(false);
        rigidbody->SetLinearDamping(_flightDrag.x);
        rigidbody->SetAngularDamping(_flightDrag.y);
        rigidbody->SetVelocity(glm::vec3(0.0f));
        // Half of height, because a quadratic curve gives its control point a weight of 0.5 at t =
        // 0.5: the preview passes height / 2 above the midpoint between die and marker, and the
        // flight is given that same figure.
        const glm::vec3 v = PhysicsUtil::findInitialVelocity(starPoint, EndPoint(), height * 0.5f, 0.11f);
        // Multiplying by the mass makes the impulse change the velocity by v whatever the die
        // weighs. The velocity was zeroed above, so v is the full launch velocity.
        rigidbody->AddImpulse(v * rigidbody->Mass());
        // In help step 3 the die leaves without spin, and no spin is drawn from the random
        // generator.
        if (game.GetHelpID() != 3) {
            rigidbody->SetAngularVelocity(DiceToss::Spin(engine().random()));
        } else {
            rigidbody->SetAngularVelocity(glm::vec3(0.0f));
        }
    }
    if (Tower* tower = SideOf(isMy)._Tower) tower->SetFire(true);
    // The hand is the thrower's until then, whatever camp this pooled die serves a second later.
    const bool thrower = isMy;
    engine().scheduler().After(&gameObject(), 1.0, [thrower] {
        if (GameManager::Instance) SideOf(thrower)._Dice = nullptr;
    });
    mState = EnumDiceState::Move;
}

void DicePlayer::DelatePlayer() {
    if (GameManager::Instance) SideOf(isMy)._Dice = nullptr;
}

// Returns 0 when there are no face markers. Otherwise the names must start with a number, since
// std::stoi throws on anything else.
int DicePlayer::GetNum() const {
    const bb::GameObject* faces = gameObject().ChildCount() > 0 ? gameObject().Child(0) : nullptr;
    if (!faces || faces->ChildCount() == 0) return 0;
    // A face's world position is its parent's world matrix times its local position (what
    // Transform::Position works out for a parented object): the matrix is worked out once here.
    const glm::mat4 world = faces->transform().WorldMatrix();
    const auto height = [&world](const bb::GameObject* face) {
        return (world * glm::vec4(face->transform().LocalPosition(), 1.0f)).y;
    };
    const bb::GameObject* best = faces->Child(0);
    float bestY = height(best);
    for (int i = 1; i < faces->ChildCount(); ++i) {
        const bb::GameObject* face = faces->Child(i);
        const float y = height(face);
        if (y > bestY) {
            best = face;
            bestY = y;
        }
    }
    return std::stoi(best->Name());
}

// Decides when the die has come to rest, using two clocks: _lastTime restarts when the rotation
// changes, _diceNumlastTime when the upper face changes.
void DicePlayer::StepSettle() {
    const double now = engine().Time();
    // Marker still shown means no ground or wall contact yet. Both clocks are held at the present,
    // so time in the air does not count as rest, and the face is reset to 0 so that the first one
    // read after landing registers as a change.
    if (endObj_ && endObj_->ActiveSelf()) {
        _lastTime = _diceNumlastTime = now;
        _lastRotation = transform().Rotation();
        _diceNumlastNum = 0;
        return;
    }
    const int n = GetNum();
    if (static_cast<float>(n) != _diceNumlastNum) {
        if (isMy && JniAndroid::Instance) JniAndroid::Instance->CreateVibrator(20);
        _diceNumlastNum = static_cast<float>(n);
        _diceNumlastTime = now;
    }
    const glm::quat r = transform().Rotation();
    // Compared with the last stored rotation, not with the previous step, so slow drift adds up:
    // 0.02 a step passes 0.05 on the third step and restarts the clock.
    if (std::fabs(_lastRotation.x - r.x) > _subDiff || std::fabs(_lastRotation.z - r.z) > _subDiff) {
        _lastTime = now;
        _lastRotation = r;
    }
    // Half a second without noticeable turning is enough. The 1.3 s limit on an unchanged face
    // also ends a die that keeps rocking without changing its number.
    if (now - _lastTime > 0.5 || now - _diceNumlastTime > 1.3) {
        _lastRotation = glm::quat(1, 0, 0, 0);
        _lastTime = now;
        mState = EnumDiceState::Stop;
        if (RobotPlayer::Instance) RobotPlayer::Instance->mDiceVector = glm::vec3(0.0f);
    }
}

// Turns a settled die into soldiers: claims the pads it lies on, reads the face, spawns the units,
// then releases the die.
void DicePlayer::Payoff() {
    GameManager& game = *GameManager::Instance;
    if (game.isOver) {
        // Landed after the end: no soldiers walk into the result.
        DestroyPut();
        return;
    }
    if (DJManager* pads = DJManager::Instance) {
        // Each claim removes the pad from the list, so walk again until a walk claims nothing.
        bool claimed = true;
        while (claimed) {
            claimed = false;
            for (DJ* pad : pads->DJList) {
                if (pad->GetTriggerObject() != this) continue;
                // The pads set flags, so several of one type count once: a 3 on two doubling pads
                // pays 6, not 12. One pad of each type gives doubled, big soldiers.
                if (pad->mDjType == DJ::EnumDJType::toBig) isBig = true;
                if (pad->mDjType == DJ::EnumDJType::toDouble) isDouble = true;
                pad->DestroyPut();
                claimed = true;
                break;
            }
        }
    }
    if (AudioManager::Instance) AudioManager::Instance->PlaySound(Sounds::DiceEnd);
    SetEffectDestory(false);
    gameObject().SetActive(false);

    // Kept apart from n because the payoff hook receives both: a doubled 4 reports face 4 and
    // count 8.
    const int face = GetNum();
    int n = face;
    if (isDouble) n *= 2;
    const glm::vec3 at = transform().Position();
    if (game.moments.payoff) game.moments.payoff({at, face, n, isDouble, isBig, isMy});
    game.AddEffectScore("+" + std::to_string(n) +
                            (game.isChinese ? " 单位!"
                             : n == 1       ? " unit!"
                                            : " units!"),
                        at, game.GetPlayerColor(isMy));
    bb::Random& random = engine().random();
    // The small random offsets spread the soldiers around the die. A spawn that yields no Enemy is
    // skipped, so fewer may appear than the text announces.
    for (int i = 0; i < n; ++i) {
        const float dx = random.Range(-0.2f, 0.3f);
        const float dz = random.Range(-0.2f, 0.3f);
        bb::GameObject* obj =
            engine().pool().Spawn(game.enemyPrefab, {at.x + dx, 0.0f, at.z + dz}, glm::quat(1, 0, 0, 0));
        Enemy* soldier = obj ? obj->GetComponent<Enemy>() : nullptr;
        if (!soldier) continue;
        soldier->SetIsMy(isMy, isBig, -1);
        if (game.mHelp > 0) {
            soldier->_HelpID = game.GetHelpID();
            if (soldier->_renderer && game._HelpMaterial) soldier->_renderer->SetMaterial(game._HelpMaterial);
            HelpPrompt::Show(HelpPrompt::EnumHelpState::OverOnce, 0);
        }
    }
    // Released last, since the loop above still reads isMy and isBig from this die.
    DestroyPut();
}

void DicePlayer::OnContactBegin(const bb::Contact& contact) {
    // Contacts count only between launch and rest; a waiting, aimed or settled die ignores them.
    if (mState != EnumDiceState::Move) return;
    const bool ground = contact.otherTag == "Ground";
    const bool wall = contact.otherTag == "Wall";
    if (ground || wall) {
        if (AudioManager::Instance) AudioManager::Instance->PlaySound(Sounds::DiceMove);
        HelpPrompt::Show(HelpPrompt::EnumHelpState::HideHead, 0);
        // Also starts the settling clocks, since StepSettle waits for the marker to disappear.
        SetVisibleLine(false);
        if (rigidbody) {
            rigidbody->SetLinearDamping(_landedDrag.x);
            rigidbody->SetAngularDamping(_landedDrag.y);
        }
    }
    if (wall && GameManager::Instance && GameManager::Instance->moments.wallHit)
        GameManager::Instance->moments.wallHit(transform().Position(), isMy);
    if (wall && rigidbody) {
        const float wallZ = CenterWall::Instance ? CenterWall::Instance->transform().Position().z
                                                 : contact.other->transform().Position().z;
        // Throws the die up and back to the side it is on, dropping its sideways speed: with the
        // wall at z = 0, a die at z = -0.4 leaves with z speed -2. At exactly the wall's z it goes
        // towards positive z.
        rigidbody->SetVelocity(transform().Position().z < wallZ ? glm::vec3(0, 2, -2) : glm::vec3(0, 2, 2));
    }
    if (contact.otherTag == "Enemy" && contact.other) {
        // Searched through the parents, so a contact on a child object still finds its soldier.
        // Soldiers of the die's own camp and those already ended are left alone.
        Enemy* soldier = contact.other->GetComponentInParent<Enemy>();
        if (!soldier || soldier->IsEnded() || soldier->isMy == isMy) return;
        if (GameManager::Instance->mHelp > 0)
            soldier->HelpHid();
        else
            soldier->DestroyPut(true);
    }
}

void DicePlayer::DestroyPut() {
    SetVisibleLine(false);
    // The check makes a repeated call harmless: a die already in the pool is not released again.
    if (!gameObject().InPool()) engine().pool().Release(&gameObject());
}

bb::Image* DicePlayer::MarkerImage() const {
    if (!endObj_ || endObj_->ChildCount() == 0 || endObj_->Child(0)->ChildCount() == 0) return nullptr;
    return endObj_->Child(0)->Child(0)->GetComponent<bb::Image>();
}

void DicePlayer::ApplyColors(const glm::vec4& color) {
    if (lineRender) {
        lineRender->SetStartColor(color);
        lineRender->SetEndColor(color);
    }
    if (bb::Image* image = MarkerImage()) image->SetColor(color);
}

void DicePlayer::SetMaterial() {
    GameManager& game = *GameManager::Instance;
    if (_renderer) _renderer->SetMaterial(game.GetPlayerMaterial(isMy));
    ApplyColors(game.GetPlayerColor(isMy));
}

void DicePlayer::SetHelpMaterial() {
    GameManager& game = *GameManager::Instance;
    // Outside the tutorial, or for the opponent's die, the current material stays.
    if (game.mHelp <= 0 || !isMy || !game._HelpMaterial) return;
    glm::vec4 color = game.GetPlayerColor(true);
    color.a = 0.4f;
    // Recolours the material object held by the game manager, which Payoff also gives to tutorial
    // soldiers, so those show the same colour.
    game._HelpMaterial->SetColor(color);
    if (_renderer) _renderer->SetMaterial(game._HelpMaterial);
    ApplyColors(game._HelpMaterial->Color());
}

void DicePlayer::SetEffectDestory(bool _isInit) {
    if (_isInit) {
        if (!effectDestory && !effectDestoryPrefab.empty())
            effectDestory = engine().Instantiate(effectDestoryPrefab, transform().Position(), glm::quat(1, 0, 0, 0));
        if (effectDestory) effectDestory->SetActive(false);
        return;
    }
    if (!effectDestory) return;
    // The effect is an object of its own, so it can play at the die's position after Payoff hides
    // the die.
    effectDestory->transform().SetLocalScale(glm::vec3(3.0f));
    effectDestory->transform().SetPosition(transform().Position());
    // Shown again from hidden, so the effect replays.
    effectDestory->SetActive(false);
    effectDestory->SetActive(true);
}
