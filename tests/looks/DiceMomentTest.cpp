// The dice moment and the hits where the board camera puts them: the rolled number popping over a
// settled die with the pad's bonus after it, the puff, the camera shake that moves only the
// picture, kills close together adding up in one rising number, and a match that plays the same
// with all of it as without.
#include "LooksFixture.h"

#include "engine/render/ParticleBurst.h"
#include "engine/render/TextMesh.h"
#include "game/match/EffectScore.h"
#include "game/match/MatchHash.h"
#include "game/scenes/looks/CameraShake.h"
#include "game/scenes/looks/DiceMoment.h"
#include "game/scenes/looks/PopText.h"

#include <vector>

namespace looks_test {
namespace {

std::vector<const bb::TextMesh*> ShownTexts(bb::Engine& engine, const std::string& text) {
    std::vector<const bb::TextMesh*> found;
    for (const bb::TextMesh* t : engine.FindComponents<bb::TextMesh>())
        if (t->Text() == text && t->Color().a > 0.05f) found.push_back(t);
    return found;
}

int Differing(const bb::PixelImage& a, const bb::PixelImage& b) {
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.At(x, y) != b.At(x, y)) ++n;
    return n;
}

class DiceMomentTest : public LooksTest {
protected:
    GameManager& Game() { return *GameManager::Instance; }
    CameraShake& Shake() { return *Game().cameraGame->GetComponent<CameraShake>(); }
};

TEST_F(DiceMomentTest, TheShakeMovesThePictureButNotTheCameraOrItsRays) {
    steady = false;
    ToStartScreen();
    StartMatch(false);
    auto& camera = *Game().cameraGame->GetComponent<bb::Camera>();
    const glm::vec3 position = camera.transform().Position();
    const bb::Ray ray = camera.ScreenPointToRay({180, 400}, {kWidth, kHeight});
    const bb::PixelImage still = Draw();

    Shake().Kick(1.0f);
    Shake().OnFrame();
    ASSERT_NE(camera.DrawShift(), glm::vec2(0.0f));
    const bb::PixelImage shaken = Draw();
    EXPECT_GT(Differing(still, shaken), kWidth * kHeight / 20) << "the picture moved";
    EXPECT_EQ(camera.transform().Position(), position);
    const bb::Ray again = camera.ScreenPointToRay({180, 400}, {kWidth, kHeight});
    EXPECT_EQ(again.origin, ray.origin);
    EXPECT_EQ(again.direction, ray.direction);
    camera.SetDrawShift(glm::vec2(0.0f));
    EXPECT_EQ(Differing(still, Draw()), 0) << "nothing else changed";

    // It dies out on its own.
    Shake().Kick(1.0f);
    RunFor(CameraShake::kDecay + 0.05);
    EXPECT_EQ(camera.DrawShift(), glm::vec2(0.0f));
}

TEST_F(DiceMomentTest, ASettledDieCallsOutItsNumberPuffsAndABigPayoutShakes) {
    ToStartScreen();
    StartMatch(true);
    std::vector<MatchMoments::Payoff> paid;
    auto shown = Game().moments.payoff;
    ASSERT_TRUE(shown) << "the look listens to the payoffs";
    Game().moments.payoff = [&](const MatchMoments::Payoff& p) {
        paid.push_back(p);
        shown(p);
    };
    for (int i = 0; i < 3000 && paid.empty(); ++i)
        engine->StepHeadless();
    ASSERT_FALSE(paid.empty()) << "a die paid out";
    const MatchMoments::Payoff p = paid.front();
    EXPECT_GE(p.face, 1);
    EXPECT_LE(p.face, 6);
    EXPECT_EQ(p.soldiers, p.doubled ? 2 * p.face : p.face);

    // The number pops: after its overshoot it stands over the die in white, outlined dark.
    RunFor(PopText::kPopTime);
    const auto numbers = ShownTexts(*engine, std::to_string(p.face));
    ASSERT_FALSE(numbers.empty()) << "the rolled number is shown";
    const bb::PixelImage img = Draw();
    const glm::vec3 at = Project(numbers.front()->transform().Position());
    const int white = CountPixels(img, {static_cast<int>(at.x) - 12, static_cast<int>(at.y) - 14, 24, 28},
                                  [](glm::u8vec4 q) { return q.r > 235 && q.g > 235 && q.b > 235; });
    const int ink = CountPixels(img, {static_cast<int>(at.x) - 12, static_cast<int>(at.y) - 14, 24, 28},
                                [](glm::u8vec4 q) { return q.r < 50 && q.g < 50 && q.b < 60; });
    EXPECT_GT(white, 12) << "white figures";
    EXPECT_GT(ink, 12) << "a dark outline";
    bool puffing = false;
    for (const bb::ParticleBurst* burst : engine->FindComponents<bb::ParticleBurst>())
        if (burst->IsPlaying() && glm::distance(burst->transform().Position(), p.at) < 0.5f) puffing = true;
    EXPECT_TRUE(puffing) << "a puff where the die was";
    // Gone once its time is up.
    RunFor(PopText::kLife);
    EXPECT_TRUE(ShownTexts(*engine, std::to_string(p.face)).empty() ||
                ShownTexts(*engine, std::to_string(p.face)).front() != numbers.front());

    // The payouts that shake the camera, and the bonus pops.
    struct Case {
        MatchMoments::Payoff payoff;
        bool shakes;
        const char* bonus;
    };
    const Case cases[] = {
        {{{0, 0, -3}, 3, 3, false, false, true}, false, nullptr},
        {{{0, 0, -3}, 6, 6, false, false, true}, true, nullptr},
        {{{0, 0, -3}, 2, 4, true, false, true}, true, "x2!"},
        {{{0, 0, -3}, 2, 2, false, true, false}, true, "BIG!"},
    };
    for (const Case& c : cases) {
        // The thrown die above may have paid enough to shake; each case starts from a still camera.
        for (int i = 0; i < 5 && Shake().Strength() > 0.0f; ++i)
            RunFor(1.0);
        ASSERT_EQ(Shake().Strength(), 0.0f);
        Game().moments.payoff(c.payoff);
        EXPECT_EQ(Shake().Strength() > 0, c.shakes) << c.payoff.soldiers << " soldiers";
        RunFor(0.4);
        if (c.bonus) {
            EXPECT_EQ(ShownTexts(*engine, c.bonus).size(), 1u) << c.bonus;
        }
    }
    // A die striking the wall gives a lighter shake.
    RunFor(1.0);
    Game().moments.wallHit({0, 1, 0}, true);
    EXPECT_GT(Shake().Strength(), 0.0f);
    EXPECT_LT(Shake().Strength(), DiceMoment::ShakeOf(cases[1].payoff));
}

TEST_F(DiceMomentTest, KillsCloseTogetherAddUpInOneRisingNumber) {
    ToStartScreen();
    StartMatch(false);
    const glm::vec4 mine = Game().GetPlayerColor(true), theirs = Game().GetPlayerColor(false);
    for (int i = 0; i < 5; ++i)
        Game().AddKillScore({0.3f * static_cast<float>(i), 0, 2}, mine);
    EXPECT_EQ(ShownTexts(*engine, "-5").size(), 1u) << "five kills in a clash: one -5";
    EXPECT_TRUE(ShownTexts(*engine, "-1").empty());
    Game().AddKillScore({0, 0, 2}, theirs);
    Game().AddKillScore({4.5f, 0, -6}, mine);
    EXPECT_EQ(ShownTexts(*engine, "-1").size(), 2u) << "the other camp's kill and a far one stand alone";
    // Once a number has risen a while, the next kill there starts a new one.
    RunFor(EffectScore::kMergeTime + 0.05);
    Game().AddKillScore({0, 0, 2}, mine);
    EXPECT_EQ(ShownTexts(*engine, "-5").size(), 1u);
    EXPECT_EQ(ShownTexts(*engine, "-1").size(), 3u);
}

TEST(DiceMomentPlay, AMatchPlaysTheSameWithTheMomentsAsWithout) {
    std::string why;
    if (!SharedWindow(&why)) GTEST_SKIP() << why;
    std::vector<uint64_t> hashes;
    for (bool withMoments : {true, false}) {
        auto engine = Scenarios::NewEngine(BRAWLBOX_ASSETS_DIR, {}, 3);
        bb::TweenSystem::Of(*engine);
        bb::PhysicsWorld::Get(*engine);
        bb::PointerInput pointer;
        auto& ui = engine->AddSystem<bb::UiSystem>(*engine, glm::vec2(kWidth, kHeight));
        ui.Connect(pointer);
        ASSERT_GT(Scenarios::RunToStartScreen(*engine, {}, 2000), 0);
        if (!withMoments) GameManager::Instance->moments = MatchMoments{};
        OnceData::Instance()._SaveData.Level = 3;
        engine->CreateObject("PlayerBot")->AddComponent<PlayerBot>().pointer = &pointer;
        Scenarios::EnterPairing();
        for (int i = 0; i < 1500; ++i)
            engine->StepHeadless();
        hashes.push_back(MatchHash::Of(*engine));
        ui.Disconnect();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

} // namespace
} // namespace looks_test
