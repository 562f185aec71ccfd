/*
 * Follows floating score texts from the pool to their release, stepping the board's clock and
 * sampling height, scale and pool state on the way. Show adds a text through the game and finds it
 * again by its wording, so the tests handle the same component the game made. Samples fall just
 * before and just after 0.6 s, which pins the length of the rise from both sides.
 */
#include "../units/EnemyFixture.h"

#include <gtest/gtest.h>

using namespace soldier_test;

namespace {

// Returns null when nothing shows the text, so callers assert before they dereference. With
// several matches it takes the last one found.
EffectScore* Show(Battle& b, const std::string& text, const glm::vec3& at, const glm::vec4& color) {
    b.game->AddEffectScore(text, at, color);
    auto found = b.Texts(text);
    return found.empty() ? nullptr : found.back();
}

} // namespace

TEST(EffectScoreRise, MinusOneRisesThreeUnitsInPointSixSecondsAtScaleOneAndIsReleased) {
    Battle b;
    const glm::vec4 red(1, 0, 0, 1);
    const int freeBefore = b.engine->pool().FreeCount(BrawlboxScene::kScoreTextTemplate);
    EffectScore* s = Show(b, "-1", {1, 0, -2}, red);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->_txtScore->Color(), red);
    EXPECT_EQ(s->transform().Rotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(b.engine->pool().FreeCount(BrawlboxScene::kScoreTextTemplate), freeBefore - 1) << "taken from the pool";

    b.game->isPause = true; // the rise takes no part in the pause
    b.RunSeconds(0.3);
    // Half way through, a steady rise would stand at 1.5; the wide bounds leave the easing free
    // while still catching a text that stays put or jumps.
    const glm::vec3 mid = s->transform().Position();
    EXPECT_GT(mid.y, 0.5f);
    EXPECT_LT(mid.y, 2.5f);
    b.RunSeconds(0.28);
    ASSERT_TRUE(s->gameObject().ActiveSelf()) << "still rising just before 0.6 s";
    EXPECT_FLOAT_EQ(s->transform().LocalScale().x, 1.0f) << "\"-1\" does not grow";
    // The clock goes from 0.58 s to 0.64 s here, across the end of the rise.
    b.RunSeconds(0.06);
    EXPECT_TRUE(s->gameObject().InPool());
    EXPECT_NEAR(glm::distance(s->transform().Position(), glm::vec3(1, 3, -2)), 0.0f, 1e-4f);
    EXPECT_EQ(b.engine->pool().FreeCount(BrawlboxScene::kScoreTextTemplate), freeBefore);
}

TEST(EffectScoreRise, PayoffTextsGrowToTwoAndAReusedTextStartsAtOne) {
    struct Case {
        const char* text;
        float scale;
    };
    // Counted in characters, so the Chinese payoff grows like the English one.
    const std::vector<Case> cases = {
        {"+3 units!", 2.0f}, {"+3 单位!", 2.0f}, {"+12", 1.0f}, {"+1234", 2.0f}, {"-1", 1.0f}};
    // One battle serves all the cases, so \"+12\" starts after texts that ended at 2 and would
    // show a scale left over from them.
    Battle b;
    for (const Case& c : cases) {
        EffectScore* s = Show(b, c.text, {0, 0, 0}, glm::vec4(1));
        ASSERT_NE(s, nullptr) << c.text;
        EXPECT_FLOAT_EQ(s->transform().LocalScale().x, 1.0f) << c.text << ": starts at 1";
        b.RunSeconds(0.58);
        if (c.scale > 1.0f)
            EXPECT_GT(s->transform().LocalScale().x, 1.9f) << c.text;
        else
            EXPECT_FLOAT_EQ(s->transform().LocalScale().x, 1.0f) << c.text;
        b.RunSeconds(0.1);
        EXPECT_TRUE(s->gameObject().InPool()) << c.text;
    }
}

TEST(EffectScoreRise, ARespawnInTheSameFrameDropsTheEarlierRise) {
    Battle b;
    EffectScore* s = Show(b, "+3 units!", {0, 0, 0}, glm::vec4(1));
    b.RunSeconds(0.3);
    s->MoveOverCallback(); // released early, then reused at once
    b.game->AddEffectScore("-1", {2, 0, 0}, glm::vec4(1));
    ASSERT_EQ(b.Texts("-1").size(), 1u);
    EffectScore* again = b.Texts("-1").front();
    // If the first rise were still running, it would finish about now and pull the text to scale 2
    // and x = 0.
    b.RunSeconds(0.3);
    EXPECT_FLOAT_EQ(again->transform().LocalScale().x, 1.0f);
    EXPECT_NEAR(again->transform().Position().x, 2.0f, 1e-5f);
}
