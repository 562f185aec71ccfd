#pragma once
#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <vector>

class DicePlayer;
class DJ;
class Enemy;

// The tutorial aid: while the match controller's mHelp is above 0 it aims and throws the player's
// die as a demonstration and drives the pairing screen's hand. A twin of RobotPlayer with fixed
// timings, a Pause state that the first soldier to keep touching the wall ends, and stage targets.
class HelpPlayer : public bb::Component {
public:
    enum class EnumSeekTag { Zore = 0, DJ = 1, CampEnemy = 2, Dice = 3, Random = 4, RandomEnd = 5 };
    enum class EnumState { Pause = 0, Sleep = 1, MouseDrag = 2, MouseUp = 3 };

    // Inline so that the soldiers can wake the aid without linking its behaviour.
    inline static HelpPlayer* Instance = nullptr;

    glm::vec3 _randomSeekPoint{0.0f};
    EnumSeekTag mSeekTag = EnumSeekTag::Zore;
    // Never written: the aid does not follow the player's aim.
    glm::vec3 mDiceVector{0.0f};
    float AimTime = 3;
    float AimSpeed = 8;
    int AimTagRandom = 0;
    double seleep_lastTime = 0;
    glm::vec3 endPosition{0.0f};
    glm::vec3 movePosition{0.0f};
    // Public: a soldier at the wall moves it from Pause to Sleep.
    EnumState mState = EnumState::Pause;
    DicePlayer* _robotPlayer = nullptr;
    // Distance from the die to the target when the die was taken; scales the hand's travel.
    float _touchLong = 0;

    // The target for mSeekTag, searched among the opponent's soldiers; may switch mSeekTag.
    glm::vec3 SeekTagVector();
    // Position + (0, 0, 1) of the least crowded candidate of _list (in the opponent's half when
    // _isMyCamp, else in the player's half), earliest on ties; zero when there is none.
    glm::vec3 BubbleSortEnemy(const std::vector<Enemy*>& _list, bool _isMyCamp);
    // The pad with the greatest z, earliest on ties; null for an empty list.
    DJ* BubbleSortDJ(const std::vector<DJ*>& _list);

    void OnCreate() override;
    void OnFirstActive() override;
    void OnFixedStep() override;
    void OnDestroyed() override;
};
