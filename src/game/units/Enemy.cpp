/*
 * Runs one soldier of either camp, from dressing to its return to the pool. SetIsMy starts each
 * life: it resets the state and, for a match soldier, lists it with EnemyManager. OnFixedStep then
 * moves the soldier by state, while contacts switch it between Run and Push or end it against a
 * foe. Changes of half or state are passed to the manager through NoteChanged, and a changed state
 * also has the wall's speed recomputed. DestroyPut ends the life; in the tutorial a foe that is
 * hit is hidden for a while instead.
 */
#include "game/units/Enemy.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "game/match/CenterWall.h"
#include "game/match/GameManager.h"
#include "game/services/AudioManager.h"
#include "game/units/EnemyDestoryEffect.h"
#include "game/units/EnemyManager.h"
#include "game/units/HelpPlayer.h"

#include <cmath>

namespace {

// Along z; a soldier closer to the wall than this is set back by one unit.
constexpr float kRescueDistance = 0.2f;
constexpr float kSinkSpeed = 9.0f;
// Sinking at kSinkSpeed from y = 0, a soldier gets this deep in about 0.11 s.
constexpr float kEndDepth = -1.0f;
constexpr double kIdleDelay = 0.1;
// Seconds an Idle soldier with a non-zero _HelpID lasts before it is ended.
constexpr double kHelpIdleLife = 1.0;
constexpr double kHelpHideTime = 2.0;

// An exact test is enough: SetIsMy and SeekTarget assign a literal zero to mean that there is no
// target.
bool IsZero(const glm::vec3& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// Stops exactly on the target rather than overshooting: with a step of 3 toward x = 10, x = 0
// becomes 3 and x = 8 becomes 10.
glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    if (len <= maxStep || len == 0.0f) return to;
    return from + d / len * maxStep;
}

// The first soldier to reach the wall during the tutorial wakes the aid.
void WakeHelpPlayer() {
    if (GameManager::Instance->mHelp > 0 && HelpPlayer::Instance &&
        HelpPlayer::Instance->mState == HelpPlayer::EnumState::Pause)
        HelpPlayer::Instance->mState = HelpPlayer::EnumState::Sleep;
}

} // namespace

void Enemy::OnCreate() {
    // Until SetIsMy makes it a match soldier, OnFixedStep leaves it alone.
    isInGameUI = true;
    SetEffectDestory(true);
    if (!_animator) _animator = gameObject().GetComponent<bb::Animator>();
    if (!_rigidbody) _rigidbody = gameObject().GetComponent<bb::RigidBody>();
}

void Enemy::OnDestroyed() {
    // Whichever of the soldier and its effect goes first unlinks the other (see EnemyDestoryEffect).
    if (effectDestory) {
        if (auto* fx = effectDestory->GetComponent<EnemyDestoryEffect>()) fx->owner = nullptr;
        engine().Destroy(effectDestory);
        effectDestory = nullptr;
    }
}

// With true, creates the effect if it is missing and hides it; with false, plays it where the
// soldier now stands.
void Enemy::SetEffectDestory(bool _isInit) {
    if (_isInit) {
        if (!effectDestory && !effectDestoryPrefab.empty()) {
            effectDestory = engine().Instantiate(effectDestoryPrefab, transform().Position());
            if (auto* fx = effectDestory->GetComponent<EnemyDestoryEffect>()) fx->owner = this;
        }
        if (effectDestory) effectDestory->SetActive(false);
        return;
    }
    if (!effectDestory) return;
    effectDestory->transform().SetPosition(transform().Position());
    // Showing replays it, also when the previous burst is still running.
    effectDestory->SetActive(false);
    effectDestory->SetActive(true);
}

// A negative _EnemyType makes a match soldier with its camp's skin and power. Zero or more makes a
// display soldier, which is not listed and does not move, and the value is used unchecked as an
// index into _enemySprits.
void Enemy::SetIsMy(bool _isMy, bool _isBig, int _EnemyType) {
    EnemyManager* manager = EnemyManager::Instance;
    GameManager* game = GameManager::Instance;

    mAround = 0;
    _enemyList = nullptr;
    isMy = _isMy;
    isBig = _isBig;
    _HelpID = 0;
    // Assigned directly, because a reused soldier may still be in Win, a state SetActionState
    // refuses to leave.
    mActionState = EnumAction::Idle;
    moveSpeed = manager->speedMax;
    _idelTime = engine().Time();
    _targetPosition = glm::vec3(0.0f);
    ended_ = false;
    // A reveal left over from an earlier life must not fire into this one.
    if (helpDisplayCall_) {
        engine().scheduler().Cancel(helpDisplayCall_);
        helpDisplayCall_ = 0;
    }
    SetActionInt(0);

    int skinId = _EnemyType;
    if (_EnemyType < 0) {
        isInGameUI = false;
        SetEffectDestory(true);
        // Comes before AddEnemy and SetLookAtWall: the soldier is listed with its half already
        // known, and the facing depends on isSideUP.
        SetIsSideUP();
        manager->AddEnemy(this);
        const float sidePower = isMy ? game->P_My.mPower : game->P_Then.mPower;
        // The sign tells the camps apart: a power of 3 is stored as 3 for isMy and -3 for the
        // other camp, and as 6 or -6 when big.
        mPower = isMy ? std::fabs(sidePower) : -std::fabs(sidePower);
        skinId = isMy ? game->P_My.mEnemyID : game->P_Then.mEnemyID;
        SetLookAtWall();
    } else {
        isInGameUI = true;
    }

    // mPower was set afresh above for a match soldier, so doubling here happens once per life.
    if (isBig) {
        transform().SetLocalScale(glm::vec3(1.75f));
        mPower *= 2.0f;
    } else {
        transform().SetLocalScale(glm::vec3(1.2f));
    }

    // A reused soldier may still carry the attachment of its previous skin.
    if (_addObj) {
        engine().Destroy(_addObj);
        _addObj = nullptr;
    }
    const EnemySprit& skin = manager->_enemySprits[skinId];
    if (_renderer) _renderer->SetMaterial(skin._mater);
    if (skin._bip != EnemySprit::EnumBip::Empty) {
        _addObj = engine().Instantiate(skin._bodyObj.templateName, glm::vec3(0.0f));
        // Parented before the pose is set, because the skin's position, rotation and scale are
        // relative to the arm or head.
        _addObj->SetParent(skin._bip == EnemySprit::EnumBip::Arm ? _armObj : _headObj, false);
        _addObj->transform().SetLocalPosition(skin._bodyObj.localPosition);
        _addObj->transform().SetLocalRotation(skin._bodyObj.localRotation);
        _addObj->transform().SetLocalScale(skin._bodyObj.localScale);
    }
}

// Home is the lower-z side of the wall for isMy and the higher-z side for the other camp. With the
// wall at z = 0, an isMy soldier at z = -2 has isSideUP false and isMyCamp true. A soldier exactly
// level with the wall counts as on the lower side.
void Enemy::SetIsSideUP() {
    isSideUP = transform().Position().z > CenterWall::Instance->transform().Position().z;
    const bool wasMyCamp = isMyCamp;
    isMyCamp = isSideUP == !isMy;
    if (isMyCamp != wasMyCamp) NoteChanged();
}

void Enemy::NoteChanged() {
    // A soldier that is not in the manager's list has no entry to bring up to date.
    if (listOrder_ == kNotListed) return;
    if (EnemyManager::Instance) EnemyManager::Instance->NoteChanged(*this);
}

void Enemy::SetLookAtWall() {
    const float z = transform().Position().z;
    // The point aimed at is 100 units ahead at x = 0, so the soldier faces almost straight along
    // z: from x = 2 it turns by about one degree.
    transform().LookAt(glm::vec3(0.0f, 0.0f, isSideUP ? z - 100.0f : z + 100.0f));
}

// _isEffer adds the sound, the score and the burst; without it the soldier leaves silently.
void Enemy::DestroyPut(bool _isEffer) {
    // Several contacts of one step may try to end the same soldier; only the first counts. A soldier
    // released some other way still leaves the list: the line-up clearing walks until it is empty.
    if (ended_ || gameObject().InPool() || gameObject().IsDestroyed()) {
        if (EnemyManager::Instance) EnemyManager::Instance->RemoveEnemy(this);
        return;
    }
    ended_ = true;
    if (_isEffer) {
        if (AudioManager::Instance) AudioManager::Instance->PlaySound(Sounds::EnemyOver);
        GameManager* game = GameManager::Instance;
        game->AddKillScore(transform().Position(), game->GetPlayerColor(isMy));
        SetEffectDestory(false);
    }
    if (helpDisplayCall_) {
        engine().scheduler().Cancel(helpDisplayCall_);
        helpDisplayCall_ = 0;
    }
    engine().pool().Release(&gameObject());
    CenterWall::Instance->ForgetPendingSpeed(); // recomputed right after the removal
    EnemyManager::Instance->RemoveEnemy(this);
    CenterWall::Instance->UpdateMoveSpeed();
}

// The soldier is neither ended nor unlisted, just inactive until HelpDisplay. Testing ActiveSelf
// keeps a second contact from scoring the same hit again.
void Enemy::HelpHid() {
    if (ended_ || !gameObject().ActiveSelf()) return;
    if (AudioManager::Instance) AudioManager::Instance->PlaySound(Sounds::EnemyOver);
    GameManager* game = GameManager::Instance;
    game->AddKillScore(transform().Position(), game->GetPlayerColor(isMy));
    SetEffectDestory(false);
    gameObject().SetActive(false);
    helpDisplayCall_ = engine().scheduler().After(&gameObject(), kHelpHideTime, [this] {
        // Cleared first, so later code does not try to cancel a call that has already run.
        helpDisplayCall_ = 0;
        HelpDisplay();
    });
}

void Enemy::HelpDisplay() {
    // A soldier ended while hidden stays in the pool.
    if (ended_ || gameObject().InPool()) return;
    gameObject().SetActive(true);
    // Hiding reset the animator; the soldier kept its state.
    SetActionInt(ActionValue());
}

// Counts the isMy soldiers within 0.5 units, itself included when listed. The weight comes from
// this soldier's own size: three in range give 3 for a normal soldier and 6 for a big one.
void Enemy::SetAround() {
    if (!isMy) return;
    mAround = 0;
    const glm::vec3 here = transform().Position();
    const int step = isBig ? 2 : 1;
    for (Enemy* e : EnemyManager::Instance->MyEnemyList)
        if (glm::distance(e->transform().Position(), here) < 0.5f) mAround += step;
}

void Enemy::SetActionInt(int _id) {
    if (!_animator) return;
    // Set ~1300 times a step in a crowd: the parameter's index is looked up once per controller.
    if (_actionParamSerial != _animator->ControllerSerial()) {
        _actionParam = _animator->IntegerIndex("ActionState");
        _actionParamSerial = _animator->ControllerSerial();
    }
    _animator->SetIntegerAt(_actionParam, _id);
}

int Enemy::ActionValue() const {
    switch (mActionState) {
    case EnumAction::Idle:
        return 0;
    case EnumAction::Run:
        return 1;
    case EnumAction::Push:
        // Two push animations: 3 when pushing in the foe's half, 2 when pushing in its own.
        return isSideUP == isMy ? 3 : 2;
    case EnumAction::Win:
        return 4;
    }
    return 0;
}

// Requests are ignored in Idle and Win, so a contact cannot make a newly placed soldier push
// before OnFixedStep has set it running, nor bring a winner back into play.
void Enemy::SetActionState(EnumAction _action) {
    if (mActionState == EnumAction::Idle || mActionState == EnumAction::Win) return;
    const bool changed = _action != mActionState;
    mActionState = _action;
    SetActionInt(ActionValue());
    if (changed) {
        CenterWall::Instance->ForgetPendingSpeed(); // recomputed below
        NoteChanged();
    }
    // A repeated request leaves the pushing set as it was, so the sum would come out the same; only
    // a speed left stale by the tutorial needs the recompute then.
    if (changed || !CenterWall::Instance->IsSpeedCurrent()) CenterWall::Instance->UpdateMoveSpeed();
}

// Above moveSpeed the speed drops to half of it, not to the limit: with moveSpeed 2, a z speed of
// -5 becomes -1, while 1.5 is left alone. Vertical speed is zeroed in the same step.
void Enemy::CapVelocityZ() {
    if (!_rigidbody) return;
    const glm::vec3 v = _rigidbody->Velocity();
    if (std::fabs(v.z) > moveSpeed)
        _rigidbody->SetVelocity(glm::vec3(v.x, 0.0f, (v.z > 0 ? 1.0f : -1.0f) * 0.5f * moveSpeed));
}

// The same rule for x, applied while soldiers touch, so that crowding does not build up sideways
// speed.
void Enemy::CapVelocityX() {
    if (!_rigidbody) return;
    const glm::vec3 v = _rigidbody->Velocity();
    if (std::fabs(v.x) > moveSpeed)
        _rigidbody->SetVelocity(glm::vec3((v.x > 0 ? 1.0f : -1.0f) * 0.5f * moveSpeed, 0.0f, v.z));
}

// Walks toward the wall from whichever half the soldier is in: toward lower z from the upper side,
// toward higher z from the lower one.
void Enemy::MarchStep(float dt) {
    glm::vec3 p = transform().Position();
    p.z += (isSideUP ? -1.0f : 1.0f) * moveSpeed * dt;
    transform().SetPosition(p);
    SetLookAtWall();
}

void Enemy::SeekTarget() {
    EnemyManager* manager = EnemyManager::Instance;
    // A wall contact can come before the first fixed step of a life, when the list is still unset.
    if (!_enemyList) _enemyList = isMy ? &manager->ThenEnemyList : &manager->MyEnemyList;
    _targetPosition = glm::vec3(0.0f);
    const std::vector<Enemy*>& foes = *_enemyList;
    if (foes.empty()) return;
    // At home it hunts intruders (foes outside their own half); abroad, defenders.
    const bool wantFoeAtHome = !isMyCamp;
    // The first running one in list order, else the first of any state.
    Enemy* pick = manager->FirstInHalf(foes, wantFoeAtHome, true);
    if (!pick) pick = manager->FirstInHalf(foes, wantFoeAtHome, false);
    // A copy of the foe's position, not a link to the foe; it goes stale until the next
    // SeekTarget.
    if (pick) _targetPosition = pick->transform().Position();
}

void Enemy::OnFixedStep() {
    if (isInGameUI || ended_) return;
    GameManager* game = GameManager::Instance;
    const float dt = static_cast<float>(engine().DeltaTime());

    glm::vec3 p = transform().Position();
    // Past the edge on either axis the soldier sinks a little each step until it passes kEndDepth.
    if (std::fabs(p.x) > game->MAP_WIDE || std::fabs(p.z) > game->MAP_HIGHT) {
        p.y -= kSinkSpeed * dt;
        transform().SetPosition(p);
    }
    if (p.y < kEndDepth) {
        DestroyPut(true);
        // The soldier has been released, so nothing further in this step may touch it.
        return;
    }
    // Tested after the sinking, so a soldier off the board still goes down and ends during a
    // pause.
    if (game->isPause) return;

    // Refreshed before the state code, since marching and target choice both depend on the half.
    SetIsSideUP();
    const float wallZ = CenterWall::Instance->transform().Position().z;
    // With the wall at z = 0, an isMy soldier at 0.1 goes to -0.9, and one of the other camp at
    // -0.1 goes to 0.9.
    if (std::fabs(wallZ - p.z) < kRescueDistance) {
        // Whichever half it stood in: back toward its own end, even through the wall.
        p.z += isMy ? -1.0f : 1.0f;
        transform().SetPosition(p);
    }
    CapVelocityZ();

    EnemyManager* manager = EnemyManager::Instance;
    _enemyList = isMy ? &manager->ThenEnemyList : &manager->MyEnemyList;
    switch (mActionState) {
    case EnumAction::Push:
        MarchStep(dt);
        // In its own half it keeps pushing; intruders do not call it away here.
        if (isMyCamp) break;
        // A defender standing in the half it pushes in.
        if (manager->FirstInHalf(*_enemyList, true, false)) SetActionState(EnumAction::Run);
        break;
    case EnumAction::Run:
        // Chosen again on each running step, so the soldier follows a moving foe and goes back to
        // marching once no target is left.
        SeekTarget();
        if (!IsZero(_targetPosition)) {
            transform().SetPosition(MoveTowards(transform().Position(), _targetPosition, moveSpeed * dt));
            transform().LookAt(_targetPosition);
        } else {
            MarchStep(dt);
        }
        break;
    case EnumAction::Idle:
        // With _HelpID at 0 the soldier starts running after the short delay; otherwise it stands
        // for kHelpIdleLife and is then ended.
        if (_HelpID == 0) {
            if (engine().Time() - _idelTime > kIdleDelay) {
                // Straight assignment: SetActionState ignores an Idle soldier.
                mActionState = EnumAction::Run;
                SetActionInt(1);
                NoteChanged();
            }
        } else if (engine().Time() - _idelTime > kHelpIdleLife) {
            DestroyPut(true);
        }
        break;
    case EnumAction::Win:
        break;
    }
}

Enemy* Enemy::SoldierOf(const bb::Contact& contact) {
    return contact.other ? contact.other->GetComponent<Enemy>() : nullptr;
}

void Enemy::OnContactBegin(const bb::Contact& contact) {
    if (ended_ || contact.otherTag != "Enemy") return;
    // Touching another soldier restarts the Idle wait, so one placed into a crowd holds still a
    // little longer.
    _idelTime = engine().Time();
    Enemy* other = SoldierOf(contact);
    if (!other || other->isMy == isMy) return;
    // Outside the tutorial, meeting a foe ends this soldier. During it an isMy soldier carries on
    // unharmed, and one of the other camp is hidden for a time.
    if (GameManager::Instance->mHelp <= 0)
        DestroyPut(true);
    else if (!isMy)
        HelpHid();
}

void Enemy::OnContactContinue(const bb::Contact& contact) {
    if (ended_) return;
    if (contact.otherTag == "Enemy") {
        CapVelocityX();
        if (mActionState != EnumAction::Push) return;
        Enemy* other = SoldierOf(contact);
        // Pushing spreads backwards through a crowd: a soldier at the wall passes Push to the
        // comrades touching it, and they pass it on in turn.
        if (other && other->isMy == isMy) other->SetActionState(EnumAction::Push);
    } else if (contact.otherTag == "Wall") {
        WakeHelpPlayer();
        if (isMyCamp) {
            // In its own half a soldier with a target keeps chasing it even while it touches the
            // wall.
            if (IsZero(_targetPosition)) SetActionState(EnumAction::Push);
        } else {
            // In the foe's half the target is looked up afresh first, so the choice between
            // pushing and chasing does not rest on an old position.
            SeekTarget();
            SetActionState(IsZero(_targetPosition) ? EnumAction::Push : EnumAction::Run);
        }
    }
}

void Enemy::OnContactEnd(const bb::Contact& contact) {
    if (ended_) return;
    if (contact.otherTag == "Enemy") {
        Enemy* other = SoldierOf(contact);
        if (!other || other->isMy != isMy) return;
        // Contact with a pushing comrade is what passed Push on, so losing it sends the soldier
        // back to Run; touching the wall or another pusher can set it pushing again.
        if (other->mActionState == EnumAction::Push) SetActionState(EnumAction::Run);
        // Clears the speed left over from bumping into a comrade that stands still.
        if (other->mActionState == EnumAction::Idle && _rigidbody) _rigidbody->SetVelocity(glm::vec3(0.0f));
    } else if (contact.otherTag == "Wall") {
        // Without the wall there is nothing to push; the cap then trims any excess speed along z
        // left from the contact.
        SetActionState(EnumAction::Run);
        CapVelocityZ();
    }
}
