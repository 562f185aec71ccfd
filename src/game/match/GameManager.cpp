#include "game/match/GameManager.h"

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/data/OnceData.h"
#include "game/data/StageDate.h"
#include "game/match/DicePlayer.h"
#include "game/match/EffectScore.h"
#include "game/match/Formation.h"
#include "game/match/LineUpStand.h"
#include "game/match/Tower.h"
#include "game/services/AdManager.h"
#include "game/services/AdSdkManager.h"
#include "game/services/StatScenes.h"
#include "game/units/CampColours.h"
#include "game/units/DJManager.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"
#include "game/units/RobotPlayer.h"

#include <algorithm>
#include <stdexcept>

GameManager* GameManager::Instance = nullptr;

namespace {
bool IsOn(const bb::GameObject* o) {
    return o && o->ActiveSelf();
}
void SetOn(bb::GameObject* o, bool on) {
    if (o) o->SetActive(on);
}
} // namespace

GameManager::StartScreenLink& GameManager::StartScreen() {
    static StartScreenLink link;
    return link;
}

void GameManager::OnCreate() {
    Instance = this;
    if (OnceData::Instance().Init(isChinese)) {
        // Ads start with the store, once per run: the SDK (which starts analytics first), then the
        // bottom banner.
        AdSdkManager::Instance()->Init();
        AdManager::Instance()->showBanner(AdManager::Banner_BOTTOM);
    }
    SetOn(cameraGame, false);
    SetOn(cameraUI, false);
    SetOn(ObstacObj, false);
    mHelp = 0;
    isOver = false;
    P_My = PlayerManager{};
    P_Then = PlayerManager{};
    P_My._Tower = p1Trans;
    P_Then._Tower = p2Trans;
}

void GameManager::OnDestroyed() {
    if (Instance == this) Instance = nullptr;
}

void GameManager::WarmUp(const std::string& templateName, int count) {
    // Templates arrive with the units that use them; a scene without one has nothing to warm.
    if (!templateName.empty() && engine().templates().Has(templateName)) engine().pool().WarmUp(templateName, count);
}

void GameManager::OnFirstActive() {
    isPause = true;
    Ad_BigEnemy = false;
    OnceData& data = OnceData::Instance();
    const int number = data._enemyUpdates[data._SaveData.myStarNumLv].Number;
    WarmUp(DicePlayerPrefab, kWarmDice);
    WarmUp(EffectScorePrefab, kWarmScoreTexts);
    WarmUp(enemyPrefab, number * 2 + kWarmSpareSoldiers);
    const auto& skins = data._SaveData.ArrShopEnemy;
    for (int i = 0; i < static_cast<int>(skins.size()); ++i)
        if (skins[i] == 3) P_My.mEnemyID = i;
}

void GameManager::OnFixedStep() {
    if (isPause) return;
    P_My.OnUpDate();
    P_Then.OnUpDate();
}

void GameManager::OnMatchOver() {
    isPause = true;
    isOver = true;
    for (DicePlayer* die : engine().FindComponents<DicePlayer>(true))
        die->SetVisibleLine(false);
}

int GameManager::GetHelpID() const {
    return mHelp <= 0 ? 0 : (mHelp + 9) / 10;
}

const StageDate& GameManager::CurrentStage() const {
    if (!StartScreen().trophyLevel) throw std::logic_error("the stage choice needs the start screen in the scene");
    return OnceData::Instance()._StageDates[StartScreen().trophyLevel()];
}

int GameManager::DrawOpponentSkin() {
    // Among the first 9, 10 or 11 skins by the page of the player's skin, never the player's own.
    const int top = P_My.mEnemyID / 9 + 8;
    int id;
    do {
        id = engine().random().RangeInclusive(0, top);
    } while (id == P_My.mEnemyID);
    // A colour too close to the player's (gold against orange) is passed over for the next skin
    // that reads apart, without drawing again: the match's draws stay as they were.
    if (!EnemyManager::Instance) return id;
    const auto& skins = EnemyManager::Instance->_enemySprits;
    auto colour = [&](int skin) { return skins[static_cast<size_t>(skin)]._mater->Color(); };
    const int count = std::min(top + 1, static_cast<int>(skins.size()));
    if (P_My.mEnemyID < 0 || P_My.mEnemyID >= static_cast<int>(skins.size()) || id >= count) return id;
    for (int step = 0; step < count; ++step) {
        const int candidate = (id + step) % count;
        if (candidate != P_My.mEnemyID && CampColours::FarApart(colour(candidate), colour(P_My.mEnemyID)))
            return candidate;
    }
    return id;
}

void GameManager::StartEnemy(bool _isInit) {
    if (_isInit) {
        OnceData::Instance().Save();
        P_Then.mEnemyID = DrawOpponentSkin();
        // Both skins are known now: everything in camp colours follows them.
        if (p1Trans) p1Trans->SetColor();
        if (p2Trans) p2Trans->SetColor();
        if (_MenuDiceObj)
            if (auto* menuDie = _MenuDiceObj->GetComponentInChildren<bb::MeshRenderer>(true))
                menuDie->SetMaterial(GetPlayerMaterial(true));
        if (P_My.mNumber > 4 * MAP_EnemyMax) SetOn(_MenuDiceObj, false);
        if (StartScreen().recolour) StartScreen().recolour();
        // Each ending shortens the list, so the walk by index repeats until nothing is left.
        auto& lineUp = EnemyManager::Instance->MyEnemyList;
        while (!lineUp.empty())
            for (size_t i = 0; i < lineUp.size(); ++i)
                lineUp[i]->DestroyPut(false);
        // On the display stand's tiers; the match sets them out in the board formation.
        for (int i = 0; i < P_My.mNumber; ++i) {
            const glm::vec3 at = starLandTrans->Position() + LineUpStand::Offset(i, P_My.mNumber, Ad_BigEnemy);
            bb::GameObject* spawned = engine().pool().Spawn(enemyPrefab, at, starLandTrans->Rotation());
            Enemy* soldier = spawned->GetComponent<Enemy>();
            soldier->SetIsMy(true, Ad_BigEnemy, -1);
            // Registered like a match soldier, but a display figure facing the menu camera.
            soldier->transform().SetEulerAngles(glm::vec3(0.0f, 180.0f, 0.0f));
            soldier->isInGameUI = true;
        }
        if (cameraUI) {
            // The menu camera takes in the whole line-up, however large.
            const LineUpStand::Framing shot = LineUpStand::Frame(P_My.mNumber, Ad_BigEnemy);
            cameraUI->transform().SetPosition(starLandTrans->Position() + shot.eye);
            cameraUI->transform().LookAt(starLandTrans->Position() + shot.target);
        }
        return;
    }
    const int trophyLevel = StartScreen().trophyLevel ? StartScreen().trophyLevel() : 0;
    StatScenes::event_lv(StatScenes::LV_BEGIN, "Level" + std::to_string(OnceData::Instance()._SaveData.Level), "");
    StatScenes::event_lv(StatScenes::LV_BEGIN, "TrophyLevel" + std::to_string(trophyLevel), "");
    AdManager::Instance()->ShowLuStar();
    // The line-up in its order of setting up; where the display stood it does not matter.
    const auto& lineUp = EnemyManager::Instance->MyEnemyList;
    for (size_t i = 0; i < lineUp.size(); ++i) {
        Enemy* soldier = lineUp[i];
        const glm::vec3 spot = starLandTrans->Position();
        soldier->transform().SetPosition(Formation::LineUpToBoard(
            spot + Formation::LineUpOffset(static_cast<int>(i), MAP_EnemyMax, Ad_BigEnemy), spot, MAP_HIGHT));
        // Its half flags still describe the display spot; the board is where it must face the wall.
        soldier->SetIsSideUP();
        soldier->SetLookAtWall();
        soldier->isInGameUI = false;
    }
    // The table reader accepted only valid ranges, so this cannot be empty for a loaded table.
    const auto range = StageDate::ParseArmyRange(CurrentStage().ainumber).value();
    P_Then.mNumber = engine().random().RangeInclusive(range.first, range.second);
    for (int i = 0; i < P_Then.mNumber; ++i) {
        bb::GameObject* spawned = engine().pool().Spawn(
            enemyPrefab, Formation::OpponentPosition(i, MAP_EnemyMax, MAP_HIGHT), glm::quat(1, 0, 0, 0));
        // The opponent never gets the big factor.
        spawned->GetComponent<Enemy>()->SetIsMy(false, false, -1);
    }
}

void GameManager::OnGameCamera(bool _isGameCamera) {
    if (!_isGameCamera) {
        if (IsOn(cameraUI)) return;
        SetOn(cameraGame, false);
        SetOn(cameraUI, true);
        return;
    }
    if (IsOn(cameraGame)) return;
    SetOn(cameraGame, true);
    SetOn(cameraUI, false);
    StartEnemy(false);
    if (CurrentStage().obstacle >= 0 && engine().random().RangeInclusive(0, 99) < 30) SetOn(ObstacObj, true);
    if (DJManager::Instance) DJManager::Instance->SleepTime = static_cast<float>(CurrentStage().buff);
    switch (OnceData::Instance()._SaveData.Level) {
    case 0:
        mHelp = 1;
        break;
    case 1:
        mHelp = 11;
        break;
    case 2:
        mHelp = 21;
        if (DJManager::Instance) DJManager::Instance->HelpDJ();
        break;
    default:
        break;
    }
    if (RobotPlayer::Instance) RobotPlayer::Instance->OnInit();
}

std::shared_ptr<bb::Material> GameManager::GetPlayerMaterial(bool _isMy) const {
    const EnemyManager* registry = EnemyManager::Instance;
    if (!registry) return nullptr;
    const auto& skins = registry->_enemySprits;
    auto skin = [&](int id) -> const EnemySprit* {
        return id >= 0 && id < static_cast<int>(skins.size()) ? &skins[id] : nullptr;
    };
    const EnemySprit* mine = skin(P_My.mEnemyID);
    if (_isMy) return mine ? mine->_mater : nullptr;
    const EnemySprit* theirs = skin(P_Then.mEnemyID);
    if (!theirs) return nullptr;
    if (mine && theirs->_mater == mine->_mater && theirs->_bip != EnemySprit::EnumBip::Empty)
        return theirs->_bodyObj.material;
    return theirs->_mater;
}

void GameManager::AddEffectScore(const std::string& _str, const glm::vec3& _point, const glm::vec4& _color) {
    bb::GameObject* text = engine().pool().Spawn(EffectScorePrefab, _point, glm::quat(1, 0, 0, 0));
    if (auto* score = text->GetComponent<EffectScore>()) score->setInit(_str, _color);
}

void GameManager::AddKillScore(const glm::vec3& _point, const glm::vec4& _color) {
    if (EffectScore::AbsorbKill(engine(), _point, _color)) return;
    AddEffectScore("-1", _point, _color);
}

glm::vec4 GameManager::GetPlayerColor(bool _isMy) const {
    const auto material = GetPlayerMaterial(_isMy);
    return material ? material->Color() : glm::vec4(1.0f);
}
