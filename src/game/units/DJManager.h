#pragma once
#include "engine/core/Component.h"

#include <string>
#include <vector>

class DJ;

// Spawns power-up pads at random places every SleepTime seconds while the match runs, at most four
// at once, and the fixed tutorial pad in the third tutorial match.
class DJManager : public bb::Component {
public:
    static DJManager* Instance;
    static constexpr int kWarmPads = 4;

    double _lastTime = 0;
    // Live pads in the order they were initialised; references only, the pool owns them.
    std::vector<DJ*> DJList;
    // Seconds between spawns; 0 or less spawns nothing (the tutorial pad aside).
    float SleepTime = 0;
    std::string DJPrefab;

    // The tutorial pad at (0, 0, -0.2 * MAP_HIGHT), only when the save record's Level is 2.
    void HelpDJ();

    void OnCreate() override;
    void OnFirstActive() override;
    void OnFixedStep() override;
    void OnDestroyed() override;
};
