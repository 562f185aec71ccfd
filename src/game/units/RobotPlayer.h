#pragma once
#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace bb {
class Resources;
}
class DicePlayer;
class DJ;
class Enemy;

// The opponent's camp: picks up P_Then's die in hand, drags an aim point toward a target step by
// step, then releases, with timings and a random-throw setting from its difficulty. Idle while the
// match is paused or the save record's Level is below 3 (the tutorial matches).
class RobotPlayer : public bb::Component {
public:
    enum class EnumSeekTag { Zore = 0, DJ = 1, CampEnemy = 2, Dice = 3, Random = 4, RandomEnd = 5 };
    enum class EnumState { Sleep = 0, MouseDrag = 1, MouseUp = 2 };

    static RobotPlayer* Instance;
    static constexpr const char* kDiffAIPath = "Brawlbox/Scene/DiffAI";

    // Difficulty table: entry id becomes AimTagRandom. At least two entries; each stage's
    // difficulty indexes it.
    std::vector<int> DiffAIList;
    glm::vec3 _randomSeekPoint{0.0f};
    EnumSeekTag mSeekTag = EnumSeekTag::Zore;
    // The player's current aim (y = 0), written by the touch input, zeroed whenever a die settles.
    glm::vec3 mDiceVector{0.0f};
    float AimTime = 0.05f;
    float AimSpeed = 14;
    // >= 0: percent chance that a throw aims at a random point. < 0: (100 + value) percent chance per
    // target search to switch to following the player's aim.
    int AimTagRandom = 0;
    double seleep_lastTime = 0;
    glm::vec3 endPosition{0.0f};
    glm::vec3 movePosition{0.0f};
    EnumState mState = EnumState::Sleep;
    DicePlayer* _robotPlayer = nullptr;

    // Match start: restarts the wait and takes the difficulty of the current stage.
    void OnInit();
    // AimTagRandom from the table; AimTime and AimSpeed drawn once, faster toward the top level.
    void SetDiff(int id);
    // The target for mSeekTag; may switch mSeekTag for this or the next search.
    glm::vec3 SeekTagVector();
    // Position of the least crowded soldier of _list standing in the opponent's half (_isMyCamp true)
    // or in the player's half (false), earliest on ties; zero when there is none.
    glm::vec3 BubbleSortEnemy(const std::vector<Enemy*>& _list, bool _isMyCamp);
    // The pad with the greatest z, earliest on ties; null for an empty list.
    DJ* BubbleSortDJ(const std::vector<DJ*>& _list);

    // The difficulty table of the scene configuration ({"DiffAIList": [...]}).
    static std::vector<int> LoadDiffAIList(bb::Resources& resources, const std::string& path = kDiffAIPath);

    void OnCreate() override;
    void OnFixedStep() override;
    void OnDestroyed() override;
};
