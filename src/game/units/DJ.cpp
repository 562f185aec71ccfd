/*
 * Takes a power-up pad through one pooled life. Init dresses it, fits it on the board and lists it
 * with DJManager; trigger events then keep TriggerList and the camp colour in step; DestroyPut
 * plays the effect, releases the pad and unlists it. OnCreate has to run before Init, which relies
 * on the scale recorded there, and Init has to follow each spawn because a reused pad keeps its
 * old state.
 */
#include "game/units/DJ.h"

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "game/data/OnceData.h"
#include "game/match/DicePlayer.h"
#include "game/match/GameManager.h"
#include "game/units/DJManager.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr glm::vec4 kWhite{1.0f};

// Searches the parents too, as the touching object may be a child of the die. Null when the
// contact is no die.
DicePlayer* DieOf(const bb::Contact& contact) {
    if (contact.otherTag != "Player" || !contact.other) return nullptr;
    return contact.other->GetComponentInParent<DicePlayer>();
}

void ShowNode(bb::GameObject* o, bool on) {
    if (o) o->SetActive(on);
}
void Paint(bb::Image* image, const glm::vec4& color) {
    if (image) image->SetColor(color);
}
} // namespace

void DJ::OnCreate() {
    if (!effDestoryObj && !effPrefab.empty()) {
        effDestoryObj = engine().Instantiate(effPrefab, transform().Position(), glm::quat(1, 0, 0, 0));
        effDestoryObj->SetActive(false);
    }
    // Recorded before Init shrinks the pad to zero; it is the size the pop-up grows back to.
    _defultScale = transform().LocalScale();
}

void DJ::Init(EnumDJType _mDjType) {
    mDjType = _mDjType;
    Paint(ImBg, kWhite);
    Paint(ImEffect, kWhite);
    ShowNode(ImEffect ? &ImEffect->gameObject() : nullptr, false);
    TriggerList.clear();
    ShowNode(Imagex2, false);
    ShowNode(ImageBig, false);
    ShowNode(mDjType == EnumDJType::toBig ? ImageBig : Imagex2, true);

    transform().SetLocalScale(glm::vec3(0.0f));
    bb::Tween::Scale(&gameObject(), _defultScale, 0.2f);

    const GameManager& game = *GameManager::Instance;
    glm::vec3 p = transform().Position();
    // Taken from _defultScale because the live scale is zero at this moment.
    const float halfX = 0.5f * _defultScale.x;
    const float halfZ = 0.5f * _defultScale.z;
    // With MAP_WIDE 5 and a pad 1 wide, x = -4.8 reaches 5.3, so it becomes -4.5; copysign keeps
    // the side.
    if (std::fabs(p.x) + halfX > game.MAP_WIDE) p.x = std::copysign(game.MAP_WIDE - halfX, p.x);
    if (std::fabs(p.z) + halfZ > game.MAP_HIGHT) p.z = std::copysign(game.MAP_HIGHT - halfZ, p.z);
    transform().SetPosition(p);

    DJManager::Instance->DJList.push_back(this);
}

DicePlayer* DJ::GetTriggerObject() const {
    return TriggerList.empty() ? nullptr : TriggerList.back();
}

void DJ::ShowLast() {
    if (TriggerList.empty()) {
        ShowNode(ImEffect ? &ImEffect->gameObject() : nullptr, false);
        Paint(ImBg, kWhite);
        return;
    }
    ShowNode(ImEffect ? &ImEffect->gameObject() : nullptr, true);
    const glm::vec4 color = GameManager::Instance->GetPlayerColor(TriggerList.back()->isMy);
    Paint(ImBg, color);
    Paint(ImEffect, color);
}

void DJ::OnTriggerEnter(const bb::Contact& contact) {
    DicePlayer* die = DieOf(contact);
    if (!die) return;
    // Appended at the back, which makes this die the one that GetTriggerObject returns and
    // ShowLast colours for.
    TriggerList.push_back(die);
    ShowLast();
}

void DJ::OnTriggerLeave(const bb::Contact& contact) {
    DicePlayer* die = DieOf(contact);
    if (!die) return;
    // The die may be missing, as the list is also emptied by Init and DestroyPut.
    if (auto it = std::find(TriggerList.begin(), TriggerList.end(), die); it != TriggerList.end())
        TriggerList.erase(it);
    ShowLast();
}

void DJ::DestroyPut() {
    if (effDestoryObj) {
        effDestoryObj->transform().SetPosition(transform().Position() + glm::vec3(0.0f, 0.01f, 0.0f));
        // From hidden to shown, so the effect plays again.
        effDestoryObj->SetActive(false);
        effDestoryObj->SetActive(true);
    }
    TriggerList.clear();
    // Guards against releasing a pad that is already back in the pool.
    if (!gameObject().InPool()) engine().pool().Release(&gameObject());
    if (DJManager* pads = DJManager::Instance) {
        auto& list = pads->DJList;
        if (auto it = std::find(list.begin(), list.end(), this); it != list.end()) list.erase(it);
    }
    if (OnceData::Instance()._SaveData.Level == 2) engine().scheduler().After(&gameObject(), 1.0, [this] { HelpDJ(); });
}

void DJ::HelpDJ() {
    // Looked up when the delay ends, since the manager may have been destroyed meanwhile.
    if (DJManager::Instance) DJManager::Instance->HelpDJ();
}
