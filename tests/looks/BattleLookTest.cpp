// The stage worlds, the camp marks and the pads where the board camera puts them: each stage's
// ground, land and props in its own colours, every soldier's camp on its feet and on its head (over
// the wall, where only heads show), camp colours that read apart, pads as pulsing power-ups.
#include "LooksFixture.h"

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/data/OnceData.h"
#include "game/match/CenterWall.h"
#include "game/match/DicePlayer.h"
#include "game/scenes/DiceLoopScene.h"
#include "game/scenes/looks/LookPalette.h"
#include "game/scenes/looks/PadLook.h"
#include "game/scenes/looks/SoldierLook.h"
#include "game/scenes/looks/StageScenery.h"
#include "game/scenes/looks/StageTheme.h"
#include "game/units/CampColours.h"
#include "game/units/DJ.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"

#include <vector>

namespace looks_test {
namespace {

int Around(const bb::PixelImage& img, glm::vec3 screen, int half, const std::function<bool(glm::u8vec4)>& test) {
    const int x = static_cast<int>(screen.x), y = static_cast<int>(screen.y);
    return CountPixels(img, {x - half, y - half, 2 * half + 1, 2 * half + 1}, test);
}

class BattleLookTest : public LooksTest {
protected:
    // The start screen again after the save record's trophies put the player on `row`.
    void ToStage(int row) {
        ToStartScreen();
        OnceData& data = OnceData::Instance();
        data._SaveData.mTrophy = data._StageDates.at(static_cast<size_t>(row)).number;
        data.Save();
        engine->scenes().ReloadActive();
        engine->StepHeadless();
        for (int i = 0; i < 2000 && !Scenarios::AtStartScreen(); ++i)
            engine->StepHeadless();
        ASSERT_TRUE(Scenarios::AtStartScreen());
        ASSERT_EQ(StageTheme::CurrentRow(), row);
    }
    float WallZ() const { return CenterWall::Instance->transform().Position().z; }
    glm::vec4 Camp(bool isMy) const { return GameManager::Instance->GetPlayerColor(isMy); }
};

TEST_F(BattleLookTest, EachStageDressesTheBoardAndTheLandAroundItInItsOwnColours) {
    // Grass, sand, water, desert, snow and a cavern: grounds far apart in colour.
    for (int row : {0, 1, 3, 6, 7, 10}) {
        SCOPED_TRACE("stage row " + std::to_string(row));
        ToStage(row);
        StartMatch(false);
        const bb::PixelImage img = Draw();
        const StageTheme& theme = StageTheme::ForRow(row);
        const GameManager& game = *GameManager::Instance;

        // The board itself: its stripes where the lawn is clear, near the player's end.
        int lawn = 0;
        for (float x : {-3.0f, 3.0f})
            for (float z : {-6.5f, -5.5f})
                if (Around(img, Project({x, 0, z}), 1, [&](glm::u8vec4 q) {
                        return SameHue(q, theme.lawnLight, 0.25f) || SameHue(q, theme.lawnDark, 0.25f);
                    }) >= 5)
                    ++lawn;
        EXPECT_GE(lawn, 3) << "the board in the stage's stripes";

        // Beside the far half of the board, where the camera sees widest: the land in the stage's
        // colour once the props are out of the way, and props that change the picture there.
        std::vector<glm::ivec4> strips;
        for (float side : {-1.0f, 1.0f}) {
            const glm::vec3 a = Project({side * (game.MAP_WIDE + 2.0f), -1.2f, 2.0f});
            const glm::vec3 b = Project({side * (game.MAP_WIDE + 9.0f), -1.2f, game.MAP_HIGHT});
            const int x0 = std::max(static_cast<int>(std::min(a.x, b.x)), 0);
            const int x1 = std::min(static_cast<int>(std::max(a.x, b.x)), kWidth);
            strips.push_back({x0, static_cast<int>(b.y), x1 - x0, static_cast<int>(a.y - b.y)});
        }
        int total = 0;
        for (const glm::ivec4& r : strips)
            total += std::max(r.z, 0) * std::max(r.w, 0);
        ASSERT_GT(total, 2000) << "the sides of the board are in the picture";
        bb::GameObject* scenery = engine->Find("Scenery");
        ASSERT_NE(scenery, nullptr);
        scenery->SetActive(false);
        const bb::PixelImage bare = Draw();
        scenery->SetActive(true);
        int land = 0, changed = 0;
        for (const glm::ivec4& r : strips) {
            land += CountPixels(bare, r, [&](glm::u8vec4 q) { return SameHue(q, theme.surround, 0.2f); });
            for (int y = r.y; y < r.y + r.w; ++y)
                for (int x = r.x; x < r.x + r.z; ++x)
                    if (glm::any(glm::greaterThan(glm::abs(glm::ivec4(img.At(x, y)) - glm::ivec4(bare.At(x, y))),
                                                  glm::ivec4(24))))
                        ++changed;
        }
        EXPECT_GT(land * 10, total * 8) << "the land in the stage's colour";
        EXPECT_GT(changed * 30, total) << "props stand at the sides (" << changed << " of " << total << " pixels)";
    }
}

TEST_F(BattleLookTest, StagePropsKeepClearOfTheBoard) {
    const float hw = 5.0f, hl = 10.0f;
    for (int row = 0; row < StageTheme::RowCount(); ++row) {
        const auto mesh = StageScenery::Props(StageTheme::ForRow(row), hw, hl);
        ASSERT_TRUE(mesh) << "row " << row;
        const auto& vertices = mesh->Vertices();
        ASSERT_GT(vertices.size(), 100u) << "row " << row;
        int onBoard = 0;
        for (const auto& v : vertices)
            // Above the land and over the board's own rectangle (its sides included).
            if (v.position.y > 0.05f && std::fabs(v.position.x) < hw + 0.2f && std::fabs(v.position.z) < hl + 0.2f)
                ++onBoard;
        EXPECT_EQ(onBoard, 0) << "row " << row << ": nothing stands on the board";
    }
}

TEST_F(BattleLookTest, EverySoldierWearsItsCampOnItsFeetAndOnItsHeadEvenBehindTheWall) {
    ToStartScreen();
    StartMatch(false);
    // Early, with the armies in the open; later, pushing at the wall from both sides.
    for (double wait : {0.6, 6.0}) {
        RunFor(wait);
        const bb::PixelImage img = Draw();
        for (bool isMy : {true, false}) {
            const auto& list = isMy ? EnemyManager::Instance->MyEnemyList : EnemyManager::Instance->ThenEnemyList;
            const glm::vec4 colour = Camp(isMy);
            auto inCamp = [&](glm::u8vec4 q) { return SameHue(q, colour); };
            int heads = 0, headsShown = 0, rings = 0, ringsShown = 0;
            for (const Enemy* soldier : list) {
                const glm::vec3 p = soldier->transform().Position();
                const float scale = soldier->transform().LossyScale().y;
                if (!soldier->gameObject().ActiveInHierarchy() || p.y < -0.05f) continue;
                // The beanie's top, where the figure's pose has put it (pushers lean into the wall):
                // it is part of the torso's mesh, the body object's.
                const bb::GameObject* body = soldier->gameObject().FindChild("Rig/Body");
                ASSERT_NE(body, nullptr);
                const glm::vec3 head = Project(glm::vec3(
                    body->transform().WorldMatrix() *
                    glm::vec4(0, SoldierLook::kHeadCentre + SoldierLook::kBandAbove - SoldierLook::kHipHeight + 0.05f,
                              0, 1)));
                if (head.y > 110 && head.x > 4 && head.x < kWidth - 4) {
                    ++heads;
                    if (Around(img, head, 3, inCamp) >= 4) ++headsShown;
                }
                // The ring's sides, for soldiers with nobody close by to cover them.
                bool alone = true;
                for (const auto* other : {&EnemyManager::Instance->MyEnemyList, &EnemyManager::Instance->ThenEnemyList})
                    for (const Enemy* o : *other)
                        if (o != soldier && glm::distance(o->transform().Position(), p) < 1.0f) alone = false;
                if (!alone || std::fabs(p.z - WallZ()) < 1.5f) continue;
                ++rings;
                const float r = 0.5f * (SoldierLook::kRingInner + SoldierLook::kRingOuter) * scale;
                int sides = 0;
                for (float dx : {-r, r})
                    if (Around(img, Project(p + glm::vec3(dx, 0.02f, 0)), 1, inCamp) >= 2) ++sides;
                if (sides == 2) ++ringsShown;
            }
            const char* who = isMy ? "player" : "opponent";
            ASSERT_GE(heads, 3) << who << " heads in view at +" << wait << " s";
            EXPECT_GE(headsShown * 10, heads * 8) << who << " heads in the camp colour at +" << wait << " s";
            if (rings) {
                EXPECT_GE(ringsShown * 10, rings * 7) << who << " rings at +" << wait << " s";
            }
        }
    }
}

TEST_F(BattleLookTest, PadsGlowInTheirKindsColourPulseAndShowTheCampOfTheDieOnThem) {
    ToStartScreen();
    StartMatch(false);
    GameManager& game = *GameManager::Instance;
    for (int i = 0; i < 200 && !game.P_My._Dice; ++i)
        engine->StepHeadless();
    ASSERT_NE(game.P_My._Dice, nullptr) << "a die came into the player's hand";
    struct Case {
        DJ::EnumDJType kind;
        glm::vec4 colour;
        glm::vec3 at;
    };
    for (const Case c : {Case{DJ::EnumDJType::toBig, LookPalette::kBig, {2.5f, 0, -4.0f}},
                         Case{DJ::EnumDJType::toDouble, LookPalette::kDouble, {-2.5f, 0, -4.0f}}}) {
        bb::GameObject* obj = engine->pool().Spawn(DiceLoopScene::kPadTemplate, c.at, glm::quat(1, 0, 0, 0));
        DJ* pad = obj->GetComponent<DJ>();
        pad->Init(c.kind);
        RunFor(0.3); // it pops up
        const float scale = obj->transform().LocalScale().x;
        // The halo's bright frame lies 0.68 of its side out from the centre, past the tile's edge.
        const float halo = 0.5f * 0.85f * PadLook::kHaloSize * scale;
        auto haloPixels = [&](const bb::PixelImage& img, glm::vec4 colour) {
            int sides = 0, pixels = 0;
            for (glm::vec3 d : {glm::vec3(halo, 0, 0), glm::vec3(-halo, 0, 0), glm::vec3(0, 0, -halo)}) {
                const int n =
                    Around(img, Project(c.at + d), 2, [&](glm::u8vec4 q) { return SameHue(q, colour, 0.15f); });
                pixels += n;
                if (n >= 3) ++sides;
            }
            return std::pair<int, int>(sides, pixels);
        };
        const bb::PixelImage img = Draw();
        EXPECT_GE(Around(img, Project(c.at + glm::vec3(0.4f * scale, 0, 0)), 3,
                         [&](glm::u8vec4 q) { return SameHue(q, c.colour, 0.15f); }),
                  15)
            << "the tile in the kind's colour";
        EXPECT_EQ(haloPixels(img, c.colour).first, 3) << "a halo around the tile";
        EXPECT_EQ(Around(img, Project(c.at + glm::vec3(1.2f * scale, 0, 0)), 2,
                         [&](glm::u8vec4 q) { return SameHue(q, c.colour, 0.15f); }),
                  0)
            << "and nothing of it farther out";

        // The halo beats: over a beat its frame moves across the sample points.
        int least = 1 << 20, most = 0;
        for (int k = 0; k < 6; ++k) {
            RunFor(0.15);
            const int n = haloPixels(Draw(), c.colour).second;
            least = std::min(least, n);
            most = std::max(most, n);
        }
        EXPECT_GT(most, least + 4) << "the halo pulses";

        // A die on the pad: the halo takes its camp's colour, and gives it back once it leaves.
        const glm::vec4 camp = game.GetPlayerColor(true);
        pad->TriggerList.push_back(game.P_My._Dice);
        RunFor(0.05);
        EXPECT_GE(haloPixels(Draw(), camp).first, 2) << "the halo in the claiming camp's colour";
        pad->TriggerList.clear();
        RunFor(0.05);
        EXPECT_EQ(haloPixels(Draw(), camp).second, 0);
        pad->DestroyPut();
    }
}

TEST_F(BattleLookTest, TheOpponentsColourReadsApartFromThePlayersWithoutExtraDraws) {
    ToStartScreen();
    GameManager& game = *GameManager::Instance;
    const auto& skins = EnemyManager::Instance->_enemySprits;
    ASSERT_GE(skins.size(), 20u);
    auto colour = [&](int id) { return skins[static_cast<size_t>(id)]._mater->Color(); };
    // The pairs the camps must never be: gold against orange, yellow against orange.
    EXPECT_FALSE(CampColours::FarApart(colour(13), colour(5)));
    EXPECT_FALSE(CampColours::FarApart(colour(3), colour(5)));
    EXPECT_TRUE(CampColours::FarApart(colour(0), colour(5)));
    for (int mine = 0; mine < static_cast<int>(skins.size()); ++mine) {
        game.P_My.mEnemyID = mine;
        for (int draw = 0; draw < 12; ++draw) {
            // The draws the plain rule makes, on a copy of the generator.
            bb::Random plain = engine->random();
            int id;
            do {
                id = plain.RangeInclusive(0, mine / 9 + 8);
            } while (id == mine);
            const int drawn = game.DrawOpponentSkin();
            EXPECT_NE(drawn, mine);
            EXPECT_TRUE(CampColours::FarApart(colour(drawn), colour(mine))) << mine << " against " << drawn;
            EXPECT_EQ(engine->random().DrawCount(), plain.DrawCount());
        }
    }
}

} // namespace
} // namespace looks_test
