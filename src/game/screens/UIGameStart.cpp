#include "game/screens/UIGameStart.h"

#include "game/data/OnceData.h"
#include "game/data/StageDate.h"
#include "game/match/GameManager.h"

UIGameStart* UIGameStart::Instance = nullptr;

void UIGameStart::OnCreate() {
    Instance = this;
}

void UIGameStart::OnDestroyed() {
    if (Instance == this) Instance = nullptr;
}

int UIGameStart::TrophyLevel(const std::vector<StageDate>& stages, double trophy, int* rawRow) {
    const int n = static_cast<int>(stages.size());
    for (int i = n - 1; i >= 0; --i) {
        if (trophy >= static_cast<double>(stages[i].number)) {
            if (rawRow) *rawRow = i;
            return i == n - 1 ? i - 1 : i;
        }
    }
    return 0;
}

int UIGameStart::GetTrophyLv() {
    OnceData& data = OnceData::Instance();
    int raw = -1;
    const int level = TrophyLevel(data._StageDates, data._SaveData.mTrophy, &raw);
    if (raw >= 0 && GameManager::Instance) GameManager::Instance->mLevel = raw;
    return level;
}
