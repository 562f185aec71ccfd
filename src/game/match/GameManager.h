#pragma once
#include "engine/core/Component.h"
#include "game/match/MatchMoments.h"
#include "game/match/ObstacSprit.h"
#include "game/match/PlayerManager.h"

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace bb {
class GameObject;
class Material;
class Transform;
} // namespace bb
struct StageDate;
class Tower;

// The match controller: board constants, the scene references a match needs, the tutorial code, the
// pause flag and both side records. One per scene; every match ends with a reload, so every match
// starts with a new controller.
class GameManager : public bb::Component {
public:
    static GameManager* Instance;

    static constexpr int kWarmDice = 8;
    static constexpr int kWarmScoreTexts = 20;
    static constexpr int kWarmSpareSoldiers = 40; // beyond twice the player's starting army

    float MAP_WIDE = 5;
    float MAP_HIGHT = 10; // end zones begin at +-(MAP_HIGHT - 1)
    int MAP_EnemyMax = 7; // soldiers per formation row
    float createTimeMax = 5;
    bool isChinese = true; // handed to the data store's Init at this controller's creation
    bb::GameObject* cameraUI = nullptr;
    bb::GameObject* cameraGame = nullptr;
    std::string DicePlayerPrefab; // template names
    std::string EffectScorePrefab;
    std::string enemyPrefab;
    Tower* p1Trans = nullptr;
    Tower* p2Trans = nullptr;
    bb::Transform* starLandTrans = nullptr;
    std::shared_ptr<bb::Material> _HelpMaterial; // tutorial die and tutorial soldiers
    int mHelp = 0;                               // tutorial code: tens = stage, units = step; 0 = no tutorial
    bb::GameObject* ObstacObj = nullptr;
    bb::GameObject* _MenuDiceObj = nullptr;
    std::vector<ObstacSprit> _ObstacSprits; // indexed by a stage's obstacle column
    int mLevel = 0;                         // raw stage row last found by the stage choice
    bool isPause = false;
    // Set once the wall has reached an end zone: from then on nothing pays out or spawns, whatever
    // lifts the pause, until the scene is reloaded.
    bool isOver = false;
    bool Ad_BigEnemy = false;
    PlayerManager P_My;
    PlayerManager P_Then;

    // true: the start-screen line-up (saves the record, draws the opponent's skin); false: both
    // armies on the board.
    void StartEnemy(bool _isInit);
    // The wall has reached an end zone: pauses the match for good and takes every aim line and
    // landing marker off the board, so none stays over the result.
    void OnMatchOver();
    // Menu camera or board camera; turning the board camera on sets the match up, once.
    void OnGameCamera(bool _isGameCamera);
    // Tutorial stage 0 to 3: mHelp / 10 rounded up.
    int GetHelpID() const;
    // The camp's skin material. The opponent wears its accessory's material instead when both
    // skins share one body material, so the camps stay apart. Null without a skin table.
    std::shared_ptr<bb::Material> GetPlayerMaterial(bool _isMy) const;
    // Colour of GetPlayerMaterial; white without a skin table.
    glm::vec4 GetPlayerColor(bool _isMy) const;
    // Shows `_str` as a floating text rising from the world point `_point` (a pooled EffectScore).
    void AddEffectScore(const std::string& _str, const glm::vec3& _point, const glm::vec4& _color);
    // A soldier's "-1" where it fell; kills of one camp close together in place and time add up in
    // one rising number instead of a row of them.
    void AddKillScore(const glm::vec3& _point, const glm::vec4& _color);
    // Hooks the look sets for the dice moment and the wall hits (see MatchMoments).
    MatchMoments moments;
    // The stage row at the current trophy level, evaluated now.
    const StageDate& CurrentStage() const;

    // What the match asks of the start screen, which sits above it: the stage row the trophies
    // choose (also setting mLevel) and a recolour once both skins are known. The start screen sets
    // these on its creation and clears them when it goes; without it they are empty.
    struct StartScreenLink {
        std::function<int()> trophyLevel;
        std::function<void()> recolour;
    };
    static StartScreenLink& StartScreen();
    // The opponent's skin for a new match: never the player's, and in a colour that reads apart
    // from the player's (one draw of the generator, as a plain draw would take).
    int DrawOpponentSkin();

    void OnCreate() override;
    void OnFirstActive() override;
    void OnFixedStep() override;
    void OnDestroyed() override;

private:
    void WarmUp(const std::string& templateName, int count);
};
