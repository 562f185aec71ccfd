#pragma once
#include "engine/core/Component.h"

#include <vector>

struct StageDate;

// The start screen. It carries the stage choice that the whole game asks through its Instance.
class UIGameStart : public bb::Component {
public:
    static UIGameStart* Instance;

    // The current stage: the highest row whose threshold the trophy total has reached, but never the
    // last row (the ladder always shows a next stage); 0 below row 0. Records the raw row found in
    // the match controller's mLevel.
    int GetTrophyLv();
    // The same choice on given data; `rawRow` receives the row found, if any.
    static int TrophyLevel(const std::vector<StageDate>& stages, double trophy, int* rawRow);

    void OnCreate() override;
    void OnDestroyed() override;
};
