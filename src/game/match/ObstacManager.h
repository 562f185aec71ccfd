#pragma once
#include "engine/core/Component.h"

#include <string>

struct ObstacSprit;

// The obstacle spawner on the obstacle root. The match controller shows the root in a match that
// has obstacles; the spawner then lays out the current stage's row of the layout table.
class ObstacManager : public bb::Component {
public:
    static ObstacManager* Instance;

    std::string EffectFargPrefab;
    std::string _prefab; // the template of the row's kind (ObstacleKind)
    // Dice of each camp (player, opponent) that touched an obstacle this match, each die counted
    // once a throw: what the balance report and the layouts' fairness are measured by.
    int diceTouched[2] = {0, 0};

    // Creates the row's obstacles under the spawner (ring or rows), warming 30 fragments per pane.
    void Layout(const ObstacSprit& row);

    void OnCreate() override;
    // The root starts hidden, so this runs in the first step after the controller shows it.
    void OnFirstActive() override;
    void OnDestroyed() override;
};
