#pragma once
#include "engine/core/Component.h"

class Enemy;

// Marks a soldier's death effect (a particle burst that plays each time it is shown) and links it
// to its soldier. Not parented to the soldier, so it stays in place after the soldier returns to the
// pool; either of the two may be removed first at a scene load.
class EnemyDestoryEffect : public bb::Component {
public:
    // Cleared by whichever of the two is removed first.
    Enemy* owner = nullptr;

    void OnDestroyed() override;
};
