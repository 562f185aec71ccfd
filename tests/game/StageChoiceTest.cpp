/*
 * Checks how a trophy count picks a stage: the stage to play, which stops one short of the last
 * row, and the raw row, which may be the last. The first test passes made-up ladders straight to
 * TrophyLevel; the second uses the screen of a loaded scene, where GetTrophyLv reads the store and
 * records the raw row in the controller.
 */
#include "GameTestSupport.h"

#include "game/data/OnceData.h"
#include "game/match/GameManager.h"
#include "game/screens/UIGameStart.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {
std::vector<StageDate> Ladder(std::initializer_list<int> thresholds) {
    std::vector<StageDate> rows;
    for (int t : thresholds) {
        StageDate s;
        s.number = t;
        rows.push_back(s);
    }
    return rows;
}
} // namespace

TEST(StageChoice, HighestReachedStageButNeverTheLast) {
    const auto ladder = Ladder({0, 20, 50, 100});
    struct Case {
        double trophy;
        int stage;
        int raw;
    };
    // Thresholds are inclusive and trophies are not rounded: 19.9 stays on row 0, 20 reaches row
    // 1. At 100 the raw row is 3, while the stage stays at 2.
    const Case cases[] = {{0, 0, 0},  {19, 0, 0}, {19.9, 0, 0}, {20, 1, 1},  {49.99, 1, 1},
                          {50, 2, 2}, {99, 2, 2}, {100, 2, 3},  {150, 2, 3}, {1e12, 2, 3}};
    for (const auto& c : cases) {
        int raw = -1;
        EXPECT_EQ(UIGameStart::TrophyLevel(ladder, c.trophy, &raw), c.stage) << c.trophy;
        EXPECT_EQ(raw, c.raw) << c.trophy;
    }
    int raw = -1;
    EXPECT_EQ(UIGameStart::TrophyLevel(Ladder({10, 30}), 5, &raw), 0) << "below row 0's threshold";
    EXPECT_EQ(raw, -1) << "no row found";
}

TEST(StageChoice, RecordsTheRawRowInTheControllerAndFollowsTheTrophies) {
    auto engine = Scenarios::NewEngine(kShippedAssets, {});
    LoadGameScene(*engine);
    OnceData& data = OnceData::Instance();
    data._StageDates = Ladder({10, 20, 50, 100});
    GameManager& game = *GameManager::Instance;
    UIGameStart& screen = *UIGameStart::Instance;

    // No row of the ladder has index 7, so a write would show.
    game.mLevel = 7;
    data._SaveData.mTrophy = 3;
    EXPECT_EQ(screen.GetTrophyLv(), 0);
    EXPECT_EQ(game.mLevel, 7) << "left as it was when no row qualifies";

    data._SaveData.mTrophy = 120;
    EXPECT_EQ(screen.GetTrophyLv(), 2);
    EXPECT_EQ(game.mLevel, 3);

    data._SaveData.mTrophy = 20; // evaluated afresh at every call
    EXPECT_EQ(screen.GetTrophyLv(), 1);
    EXPECT_EQ(game.mLevel, 1);
    EXPECT_EQ(&game.CurrentStage(), &data._StageDates[1]);
}
