#pragma once
#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace bb {
class GameObject;
class Image;
} // namespace bb
class DicePlayer;

// A power-up pad, pooled. Its trigger volume lists the dice inside; a die that comes to rest claims
// every pad whose last entrant still inside it is (the die does the claiming). Listed in
// DJManager::DJList from Init until DestroyPut.
class DJ : public bb::Component {
public:
    enum class EnumDJType { toDouble = 0, toBig = 1 };

    std::string effPrefab;
    bb::GameObject* Imagex2 = nullptr;
    bb::GameObject* ImageBig = nullptr;
    // White when empty, else the camp colour of the last die inside.
    bb::Image* ImBg = nullptr;
    // Shown only while a die is inside, in that die's camp colour.
    bb::Image* ImEffect = nullptr;
    // Created once per pooled pad; not parented, so it stays where the pad was claimed.
    bb::GameObject* effDestoryObj = nullptr;
    EnumDJType mDjType = EnumDJType::toDouble;
    // Dice inside the trigger volume, in order of entry.
    std::vector<DicePlayer*> TriggerList;
    glm::vec3 _defultScale{1.0f};

    // Sets the kind, resets the colours and the list, pops the pad up, keeps it on the board and
    // registers it.
    void Init(EnumDJType _mDjType);
    // The most recent entrant still inside, or null.
    DicePlayer* GetTriggerObject() const;
    // Shows the claim effect, releases the pad and unregisters it; in the third tutorial match the
    // fixed pad comes back 1 s later.
    void DestroyPut();
    void HelpDJ();

    void OnCreate() override;
    void OnTriggerEnter(const bb::Contact& contact) override;
    void OnTriggerLeave(const bb::Contact& contact) override;

private:
    void ShowLast();
};
