#include "LooksFixture.h"

#include "engine/render/LineRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "game/match/CenterWall.h"
#include "game/match/DicePlayer.h"
#include "game/scenes/looks/LookPalette.h"
#include "game/scenes/looks/SoldierLook.h"
#include "game/screens/UIGameStart.h"
#include "game/screens/UIManager.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"

#include <vector>

namespace looks_test {
namespace {

// Pixels of a small square around a point of the picture that pass a test.
int AroundFrame(const bb::PixelImage& img, glm::vec3 screen, int half, const std::function<bool(glm::u8vec4)>& test) {
    const int x = static_cast<int>(screen.x), y = static_cast<int>(screen.y);
    return CountPixels(img, {x - half, y - half, 2 * half + 1, 2 * half + 1}, test);
}

bool OnPicture(glm::vec3 s) {
    // Below the balance bar and the avatars at the top.
    return s.z > 0 && s.x >= 4 && s.x < kWidth - 4 && s.y >= 110 && s.y < kHeight - 4;
}

// The cap's slate: bluish grey, darker than the chalk lines and the white tiles.
bool Slate(glm::u8vec4 q) {
    return SameHue(q, LookPalette::kWallCap, 0.12f) && std::max({q.r, q.g, q.b}) < 225;
}

glm::vec3 TorsoOf(const Enemy& soldier) {
    // The torso's middle, about 0.48 of the figure's height units up.
    const bb::Transform& t = soldier.transform();
    return t.Position() + glm::vec3(0.0f, 0.48f * t.LossyScale().y, 0.0f);
}

class BoardFrameTest : public LooksTest {
protected:
    float WallZ() const { return CenterWall::Instance->transform().Position().z; }
    glm::vec4 Camp(bool isMy) const { return GameManager::Instance->GetPlayerColor(isMy); }
    const GameManager& game() const { return *GameManager::Instance; }

    // The share of the listed soldiers that show their camp's colour where they stand, among those
    // the board camera can see (not behind the wall, not sinking off the board, not under the
    // screens' bar). Returns the number checked in `checked`.
    float ShownInCampColour(const bb::PixelImage& img, bool isMy, int& checked) {
        const auto& list = isMy ? EnemyManager::Instance->MyEnemyList : EnemyManager::Instance->ThenEnemyList;
        const glm::vec4 colour = Camp(isMy);
        int hits = 0;
        checked = 0;
        for (const Enemy* soldier : list) {
            const glm::vec3 p = soldier->transform().Position();
            if (!soldier->gameObject().ActiveInHierarchy() || p.y < -0.05f || std::fabs(p.x) > 4.6f) continue;
            // Right behind the wall, only heads show above it.
            if (p.z > WallZ() && p.z < WallZ() + 1.8f) continue;
            const glm::vec3 s = Project(TorsoOf(*soldier));
            if (!OnPicture(s)) continue;
            ++checked;
            if (AroundFrame(img, s, 2, [&](glm::u8vec4 q) { return SameHue(q, colour); }) >= 3) ++hits;
        }
        return checked ? static_cast<float>(hits) / static_cast<float>(checked) : 0.0f;
    }
};

TEST_F(BoardFrameTest, WallShowsItsBrickFaceAndSlateCapWhereItStands) {
    ToStartScreen();
    StartMatch(true);
    // Once at the start, with the wall at the centre, and again after a while of pushing.
    for (double wait : {0.0, 9.0}) {
        RunFor(wait);
        const bb::PixelImage img = Draw();
        const float z = WallZ();
        int cap = 0, open = 0, brick = 0, lawnAsWall = 0;
        // Along the wall; a pusher's head right in front of a point may cover it.
        for (float x : {-4.2f, -2.5f, -1.0f, 1.0f, 2.5f, 4.2f}) {
            const glm::vec3 top = Project({x, 0.9f, z});
            ASSERT_TRUE(OnPicture(top)) << "the wall is in the picture at x " << x;
            bool covered = false;
            for (const Enemy* e : EnemyManager::Instance->MyEnemyList) {
                const glm::vec3 p = e->transform().Position();
                covered = covered || (std::fabs(p.x - x) < 0.6f && p.z < z && p.z > z - 1.5f);
            }
            if (!covered) ++open;
            if (AroundFrame(img, top, 1, Slate) >= 5) ++cap;
            if (AroundFrame(img, Project({x, 0.12f, z - 0.61f}), 1,
                            [](glm::u8vec4 q) { return SameHue(q, LookPalette::kWallBrick); }) >= 5)
                ++brick;
            // Control: the lawn two units before the wall is not taken for it.
            if (AroundFrame(img, Project({x, 0.0f, z - 2.5f}), 1,
                            [](glm::u8vec4 q) { return Slate(q) || SameHue(q, LookPalette::kWallBrick); }) >= 5)
                ++lawnAsWall;
        }
        EXPECT_GE(open, 2);
        EXPECT_GE(cap, std::min(open, 4)) << "slate cap seen at the wall's place (z " << z << ")";
        EXPECT_GE(brick, 2) << "brick face seen below the cap, where no pusher stands in front of it";
        EXPECT_EQ(lawnAsWall, 0);
    }
}

TEST_F(BoardFrameTest, EachCampsSoldiersStandInItsOwnHalfOfThePictureAtTheStart) {
    ToStartScreen();
    StartMatch(false);
    const bb::PixelImage img = Draw();
    // The halves as rows of the picture (the board runs up the screen), up to the board's ends: the
    // armies line up from the end zones on.
    const int wallRow = static_cast<int>(Project({0, 0, WallZ()}).y);
    const int nearRow = static_cast<int>(Project({0, 0, -game().MAP_HIGHT}).y);
    const int farRow = static_cast<int>(Project({0, 0, game().MAP_HIGHT}).y);
    ASSERT_LT(farRow, wallRow);
    ASSERT_LT(wallRow, nearRow);
    // Within the board's far width, clear of the wall's bricks and the scenery beside the board.
    const int left = static_cast<int>(Project({-game().MAP_WIDE, 0, game().MAP_HIGHT}).x);
    const int right = static_cast<int>(Project({game().MAP_WIDE, 0, game().MAP_HIGHT}).x);
    const int wallFoot = static_cast<int>(Project({0, 0, WallZ() - 0.7f}).y);
    const glm::ivec4 mine{left, wallFoot, right - left, nearRow - wallFoot};
    const glm::ivec4 theirs{left, farRow, right - left, wallRow - farRow};
    auto camp = [this](bool isMy) {
        const glm::vec4 c = Camp(isMy);
        return [c](glm::u8vec4 q) { return SameHue(q, c); };
    };
    const int myInMine = CountPixels(img, mine, camp(true)), myInTheirs = CountPixels(img, theirs, camp(true));
    const int thenInTheirs = CountPixels(img, theirs, camp(false)), thenInMine = CountPixels(img, mine, camp(false));
    EXPECT_GT(myInMine, 150) << "the player's army, in the player's half";
    EXPECT_GT(thenInTheirs, 60) << "the opponent's army, smaller with distance, in its half";
    EXPECT_LT(myInTheirs * 10, myInMine);
    EXPECT_LT(thenInMine * 10, thenInTheirs);
}

TEST_F(BoardFrameTest, SoldiersOfBothCampsAreDrawnWhereTheyStandInTheirColours) {
    ToStartScreen();
    StartMatch(true);
    // Early, while both armies run at each other; and later, with dice paid out.
    for (double wait : {0.6, 7.0}) {
        RunFor(wait);
        const bb::PixelImage img = Draw();
        for (bool isMy : {true, false}) {
            int checked = 0;
            const float shown = ShownInCampColour(img, isMy, checked);
            if (wait < 1.0) {
                ASSERT_GE(checked, 3) << (isMy ? "player" : "opponent") << " soldiers in view";
            }
            if (checked) {
                EXPECT_GE(shown, 0.75f) << (isMy ? "player" : "opponent") << " at +" << wait << " s";
            }
        }
    }
}

TEST_F(BoardFrameTest, AimArcIsDrawnInTheCampColourWhileAimingAndGoneAfterwards) {
    ToStartScreen();
    StartMatch(false);
    GameManager& game = *GameManager::Instance;
    for (int i = 0; i < 200 && !game.P_My._Dice; ++i)
        engine->StepHeadless();
    DicePlayer* die = game.P_My._Dice;
    ASSERT_NE(die, nullptr) << "a die came into the player's hand";
    // Toward the right of the board, away from the opponent's arcs down the middle.
    die->SetKeyDown({3.0f, 0.0f, -3.0f});
    engine->StepHeadless();
    ASSERT_EQ(die->mState, DicePlayer::EnumDiceState::Aim);

    const glm::vec4 colour = game.GetPlayerColor(true);
    // Hiding the line also collapses it: keep the aimed points.
    const std::vector<glm::vec3> line = die->lineRender->Positions();
    auto onArc = [&](const bb::PixelImage& img) {
        int hits = 0, points = 0;
        // The middle of the arc, clear of the tower and the marker.
        for (size_t i = 2; i + 2 < line.size(); ++i) {
            const glm::vec3 s = Project(line[i]);
            if (!OnPicture(s)) continue;
            ++points;
            if (AroundFrame(img, s, 1, [&](glm::u8vec4 q) { return SameHue(q, colour); }) >= 2) ++hits;
        }
        return std::pair<int, int>(hits, points);
    };
    const auto [aimed, points] = onArc(Draw());
    ASSERT_GE(points, 6);
    EXPECT_GE(aimed, points - 1) << "the arc runs through its points in the camp colour";
    const glm::vec3 marker = Project(die->endTrans->Position());
    const bb::PixelImage withMarker = Draw();
    EXPECT_GE(AroundFrame(withMarker, marker, 6, [&](glm::u8vec4 q) { return SameHue(q, colour); }), 8)
        << "the landing ring in the camp colour";

    die->SetVisibleLine(false);
    const auto [hidden, again] = onArc(Draw());
    EXPECT_LE(hidden, 1) << "no arc once the line is hidden";
    EXPECT_EQ(again, points);
}

TEST_F(BoardFrameTest, StartScreenLineUpStandsBeforeTheMenuCameraInThePlayersColour) {
    ToStartScreen();
    const bb::PixelImage img = Draw();
    const glm::vec4 colour = Camp(true);
    int checked = 0, hits = 0;
    for (const Enemy* soldier : EnemyManager::Instance->MyEnemyList) {
        const glm::vec3 s = Project(TorsoOf(*soldier));
        if (s.z <= 0 || s.x < 2 || s.x >= kWidth - 2) continue;
        ++checked;
        if (AroundFrame(img, s, 2, [&](glm::u8vec4 q) { return SameHue(q, colour); }) >= 5) ++hits;
    }
    ASSERT_GT(checked, 0) << "line-up soldiers within the menu camera's view";
    EXPECT_EQ(hits, checked);
    // The display die, drawn in the player's material too.
    const glm::vec3 die = Project(GameManager::Instance->_MenuDiceObj->transform().Position());
    EXPECT_GE(AroundFrame(img, die, 4, [&](glm::u8vec4 q) { return SameHue(q, colour); }), 20);
}

// Every army the upgrade table allows, with and without giants: each soldier of the line-up stands
// whole between the name field and the upgrade cards, inside the picture, and shows its face
// (neither a soldier in front nor the display die covers it).
TEST_F(BoardFrameTest, StartScreenLineUpFitsBetweenTheNameFieldAndTheCardsAtEveryArmyLevel) {
    ToStartScreen();
    GameManager& g = *GameManager::Instance;
    const UIGameStart& screen = *UIGameStart::Instance;
    const bb::UiRect name = ui->ScreenRect(screen._inputName->gameObject());
    const bb::UiRect cards = ui->ScreenRect(screen._ButtonEnemyNum->gameObject());
    ASSERT_LT(name.Max().y, cards.min.y);
    std::vector<int> armies;
    for (const EnemyUpdate& row : OnceData::Instance()._enemyUpdates)
        armies.push_back(row.Number);
    ASSERT_GE(armies.size(), 2u);
    const float faceUp = SoldierLook::kHeadCentre - 0.08f;                             // below the eyes
    const float headTop = SoldierLook::kHeadCentre + SoldierLook::kHeadRadius + 0.08f; // the beanie
    for (bool big : {false, true}) {
        for (int number : armies) {
            g.P_My.mNumber = number;
            g.Ad_BigEnemy = big;
            g.StartEnemy(true);
            const bb::PixelImage img = Draw();
            const std::string what = std::to_string(number) + (big ? " giants" : " soldiers");
            int faces = 0;
            for (const Enemy* soldier : EnemyManager::Instance->MyEnemyList) {
                const glm::vec3 feet = soldier->transform().Position();
                const float scale = soldier->transform().LossyScale().y;
                const glm::vec3 top = Project(feet + glm::vec3(0, headTop * scale, 0));
                const glm::vec3 bottom = Project(feet);
                const glm::vec3 face = Project(feet + glm::vec3(0, faceUp * scale, 0));
                const float half = 0.3f * scale * (bottom.y - top.y) / (headTop * scale);
                EXPECT_GE(top.y, name.Max().y) << what << ": a head under the name field";
                EXPECT_LE(bottom.y, cards.min.y) << what << ": feet under the upgrade cards";
                EXPECT_GE(bottom.x - half, 0) << what;
                EXPECT_LE(bottom.x + half, kWidth) << what;
                if (Around(img, face, 1, [](glm::u8vec4 q) { return SameHue(q, LookPalette::kFace, 0.1f); }) >= 5)
                    ++faces;
            }
            EXPECT_EQ(faces, number) << what << ": every face shows";
        }
    }
}

} // namespace
} // namespace looks_test
