/*
 * Exercises one die at a time through its whole life on the game board: aim, release, flight,
 * settling and payout, plus the rules for pause, tutorial, pads and match end. The tests follow
 * the die's states in order: Wait, Aim, Fire after a release, Move once a step has launched it,
 * and Stop when it has settled. SetKeyDown and SetMove only request something, so a step has to
 * run before the flight or the payoff can be observed. Real throws go through DiceThrow;
 * DicePayoff instead lays a die at rest, often on pads, so that the face and place are known in
 * advance.
 */
#include "DiceBoard.h"

#include "engine/physics/RigidBody.h"
#include "engine/platform/Vibrator.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/data/OnceData.h"
#include "game/match/CenterWall.h"
#include "game/match/EffectScore.h"
#include "game/services/JniAndroid.h"
#include "game/units/DJ.h"
#include "game/units/DJManager.h"

#include <cmath>
#include <tuple>

using namespace dice_testing;
using State = DicePlayer::EnumDiceState;

namespace {

// Where a real throw comes to rest, how long it took and what it paid.
struct Landing {
    // False when the die did not reach Stop in time; the other values then describe a die that may
    // still be moving.
    bool settled = false;
    // Where the die was really aimed, which can differ from the requested target because the aim
    // limits z.
    glm::vec3 marker{0.0f};
    glm::vec3 rest{0.0f};
    // From release to Stop, in engine time, so it is counted in whole steps.
    double seconds = 0;
    int face = 0;
    // Growth of the thrower's soldier list, to be compared with the face.
    int paid = 0;
};

// Throws dice through the same calls as a player's drag and release, and reports each result as a
// Landing. The board is reused between throws, so each throw removes the soldiers it produced.
class DiceThrow : public DiceBoard {
protected:
    // Takes a fresh die in hand, aims it, releases it and steps until it stops. The target should
    // lie outside the aiming dead zone, or SetKeyDown leaves a fresh die in Wait.
    Landing Throw(bool isMy, const glm::vec3& target) {
        Landing l;
        DicePlayer* die = Hand(isMy);
        // Counted before the launch, so soldiers already on the board are not taken for this die's
        // payout.
        const size_t before = Soldiers(isMy).size();
        die->SetKeyDown(target);
        engine->StepHeadless(); // one aiming step, as between a finger's drag and its release
        die->SetMove();
        l.marker = die->EndPoint();
        const double launched = engine->Time();
        // Eight seconds is only a cut-off to end the wait; the caller sets the stricter limit on
        // the settling time.
        l.settled = RunUntil([&] { return die->mState == State::Stop; }, 8.0);
        l.seconds = engine->Time() - launched;
        l.rest = die->transform().Position();
        l.face = die->GetNum();
        Run(0.1); // the payoff runs in the step after the die settled
        l.paid = static_cast<int>(Soldiers(isMy).size() - before);
        // The soldiers would march on the wall and move it into the next throw's way.
        while (Soldiers(isMy).size() > before)
            Soldiers(isMy).back()->DestroyPut(false);
        return l;
    }
};

} // namespace

// Tolerance: a die lands a little short of its marker (its centre meets the ground above the
// marker's height) and tumbles on, so every throw comes to rest within 3 units of its marker and
// half of them within 1 unit (about half a unit is typical).
TEST_F(DiceThrow, ThrownDieComesToRestNearItsMarkerAndPaysItsUpperFace) {
    const struct {
        bool isMy;
        glm::vec3 target;
    } cases[] = {
        // Each on its own side of the wall: a throw that meets the wall bounces back (tested below).
        {true, {0, 0, -3}},  {true, {3, 0, -2}},    {true, {-3, 0, -6}}, {true, {1, 0, -7}}, {true, {-4, 0, -1.5f}},
        {false, {-2, 0, 3}}, {false, {2.5f, 0, 4}}, {false, {0, 0, 8}},  {false, {3, 0, 7}}, {false, {-1, 0, 2}},
    };
    // Horizontal distances only: the die's centre rests above the ground, and that height would
    // otherwise count as a miss.
    std::vector<float> misses;
    for (const auto& c : cases) {
        const Landing l = Throw(c.isMy, c.target);
        SCOPED_TRACE(testing::Message() << "target " << c.target.x << "," << c.target.z);
        ASSERT_TRUE(l.settled);
        EXPECT_LT(l.seconds, 5.0) << "settles within a few seconds of the launch";
        misses.push_back(glm::distance(glm::vec2(l.rest.x, l.rest.z), glm::vec2(l.marker.x, l.marker.z)));
        EXPECT_LT(misses.back(), 3.0f);
        EXPECT_GE(l.face, 1);
        EXPECT_LE(l.face, 6);
        EXPECT_EQ(l.paid, l.face);
    }
    // With ten throws, index 10 / 2 = 5 is the sixth smallest miss, so at least six of the ten
    // must lie within 1 unit.
    std::sort(misses.begin(), misses.end());
    EXPECT_LT(misses[misses.size() / 2], 1.0f);
}

// The player's side is negative z and the opponent's positive z; each camp in turn throws at the
// wall between them, and the sign of the resting z shows which way the die came back.
TEST_F(DiceThrow, DieThatMeetsTheWallBouncesBackTowardItsOwnSide) {
    for (bool isMy : {true, false}) {
        DicePlayer* die = Hand(isMy);
        // Aims half a unit past z = 0, just onto the other camp's side, so the wall stands between
        // the die and its marker.
        die->SetKeyDown({0, 0, isMy ? 0.5f : -0.5f});
        engine->StepHeadless();
        die->SetMove();
        // Flat throw at the wall's face: find the step after the first contact with it.
        ASSERT_TRUE(RunUntil([&] { return !die->Marker()->ActiveSelf(); }, 4.0));
        const glm::vec3 p = die->transform().Position();
        EXPECT_LT(std::fabs(p.z), 1.5f) << "it met the wall, not the ground before it";
        ASSERT_TRUE(RunUntil([&] { return die->mState == State::Stop; }, 6.0));
        const float z = die->transform().Position().z;
        EXPECT_TRUE(isMy ? z < 0 : z > 0) << "came down on the thrower's side, z " << z;
        // Lets the payoff run first, so its soldiers exist and can be removed before the other
        // camp throws.
        Run(0.1);
        while (!Soldiers(isMy).empty())
            Soldiers(isMy).back()->DestroyPut(false);
    }
}

// Builds each orientation from a known face, so GetNum is checked without any physics. The largest
// lean is 35 degrees, which leaves the neighbouring faces at least 55 degrees from the vertical,
// so the answer is never ambiguous.
TEST_F(DiceBoard, GetNumReadsTheFaceThatIsUpInEveryOrientation) {
    DicePlayer* die = Hand(true);
    for (int face = 1; face <= 6; ++face) {
        for (float tilt : {0.0f, 20.0f, -35.0f}) {
            // A lean short of the edge, and any turn about the vertical, keep the same face up.
            const glm::quat lean = glm::angleAxis(glm::radians(tilt), glm::normalize(glm::vec3(1, 0, 0.4f)));
            // The product below applies from right to left: the face is turned up, then leaned,
            // then turned about the vertical. The last turn cannot change which face is highest,
            // and 70 degrees times the face gives each one a different heading.
            const glm::quat spin = glm::angleAxis(glm::radians(70.0f * face), glm::vec3(0, 1, 0));
            die->transform().SetRotation(spin * lean * FaceUp(*die, face));
            EXPECT_EQ(die->GetNum(), face) << "tilt " << tilt;
        }
    }
}

// A press near the die does not begin an aim, and a press far up or down the board has its
// marker's z held to between -9 and 9. x is passed through unchanged, even at 20.
TEST_F(DiceBoard, AimStartsOutsideTheDeadZoneAndKeepsTheMarkerOutOfTheEndZones) {
    DicePlayer* die = Hand(true);
    const glm::vec3 p = die->transform().Position();
    die->SetKeyDown(p + glm::vec3(1.5f, -1, 1.5f)); // 2.3 units away
    EXPECT_EQ(die->mState, State::Wait);
    EXPECT_FALSE(die->IsLineVisible());

    const struct {
        glm::vec3 asked, marker;
    } cases[] = {
        {{0, 0, 15}, {0, 0, 9}},
        {{1, 0, -15}, {1, 0, -9}},
        {{20, 0, 0}, {20, 0, 0}},
        {{-2, 0, 4}, {-2, 0, 4}},
    };
    // The order matters: the last row leaves the marker at x = -2, which the check after the loop
    // relies on.
    for (const auto& c : cases) {
        die->SetKeyDown(c.asked);
        EXPECT_EQ(die->mState, State::Aim);
        EXPECT_TRUE(die->IsLineVisible());
        const glm::vec3 m = die->EndPoint();
        EXPECT_FLOAT_EQ(m.x, c.marker.x);
        EXPECT_FLOAT_EQ(m.z, c.marker.z);
    }
    // Back inside the dead zone after aiming: the marker stays where it was.
    die->SetKeyDown(p + glm::vec3(0, -1, 1));
    EXPECT_FLOAT_EQ(die->EndPoint().x, -2);
    EXPECT_EQ(die->mState, State::Aim);
}

// The distance is measured in space from the die to its marker. Half of 6 is 3 and is raised to 4,
// half of 9 is 4.5 and half of 16 is 8 and both stay, half of 30 is 15 and is cut to 11.
TEST_F(DiceBoard, ArcHeightIsHalfTheDistanceKeptBetween4And11) {
    DicePlayer* die = Hand(true);
    die->setInit(true, {0, 5, 0}); // stands at (0, 1, 0), off the queue's tower spot
    // Taken off the tower's queue, so this die is not held back as one still waiting its turn.
    Side(true)._DiceList.clear();
    die->gameObject().SetActive(true);
    for (const auto& [distance, height] : {std::pair{6.0f, 4.0f}, {16.0f, 8.0f}, {30.0f, 11.0f}, {9.0f, 4.5f}}) {
        // The die is 1 above the ground, so a ground offset of sqrt(d * d - 1) gives a straight
        // distance of exactly d; for 6 that is sqrt(35), about 5.92.
        die->SetKeyDown({std::sqrt(distance * distance - 1), 0, 0});
        engine->StepHeadless();
        EXPECT_NEAR(die->height, height, 1e-3f) << "distance " << distance;
    }
    ASSERT_EQ(die->LinePointCount(), DicePlayer::kResolution);
    const glm::vec3 last = die->lineRender->GetPosition(DicePlayer::kResolution - 1);
    EXPECT_NEAR(glm::distance(last, die->EndPoint()), 0.0f, 1e-4f) << "the line ends on the marker";
    const glm::vec3 first = die->lineRender->GetPosition(0);
    EXPECT_GT(glm::distance(first, die->transform().Position()), 0.5f) << "the die itself is not on the line";
}

// The release is judged by the marker after its z has been limited, not by the point that was
// asked for. A refused release costs nothing: the die stays in Aim and can be aimed again.
TEST_F(DiceBoard, ReleaseTooCloseToTheLaunchPointKeepsTheDieAimed) {
    DicePlayer* die = Hand(false);
    die->setInit(false, {0, 0, 7.5f}); // stands at (0, 1, 7.5)
    Side(false)._DiceList.clear();
    die->gameObject().SetActive(true);
    die->SetKeyDown({0, 0, 11}); // 3.6 from the die as asked; the marker goes to z = 9, 1.8 from it
    die->SetMove();
    EXPECT_EQ(die->mState, State::Aim);
    EXPECT_TRUE(die->IsLineVisible());
    // About 4.7 from the die, sqrt(1 + 1 + 4.5 * 4.5), which is far enough for the release to be
    // accepted.
    die->SetKeyDown({1, 0, 3});
    die->SetMove();
    EXPECT_EQ(die->mState, State::Fire);
}

TEST_F(DiceBoard, ThrownDieIgnoresFurtherAimAndRelease) {
    DicePlayer* die = Hand(true);
    die->SetKeyDown({0, 0, -3});
    die->SetMove();
    // The first pass sees the die released but not yet launched; the step at the end of the pass
    // launches it, so the second sees it in flight. Both phases must refuse a new aim.
    for (State expected : {State::Fire, State::Move}) {
        ASSERT_EQ(die->mState, expected);
        const glm::vec3 marker = die->EndPoint();
        die->SetKeyDown({4, 0, 4});
        die->SetMove();
        EXPECT_EQ(die->mState, expected);
        EXPECT_EQ(die->EndPoint(), marker);
        engine->StepHeadless();
    }
}

// Pausing stops what the step does, not the input calls: the marker still moves and a release is
// still accepted, but the preview, the turret and the launch wait until play resumes.
TEST_F(DiceBoard, PausedMatchFreezesTheAimAndHoldsTheLaunch) {
    DicePlayer* die = Hand(true);
    die->SetKeyDown({0, 0, -4});
    engine->StepHeadless();
    // Taken after an aiming step, so the turret has already turned toward the first target and any
    // later turn would show.
    const glm::vec3 aimedTurret = glm::eulerAngles(Game().p1Trans->towerTran->Rotation());
    Game().isPause = true;
    die->SetKeyDown({3, 0, -2});
    engine->StepHeadless();
    EXPECT_TRUE(die->IsLineVisible());
    // The line still ends at the old marker near (0, 0, -4), while the marker itself has moved to
    // (3, 0, -2).
    EXPECT_NE(die->lineRender->GetPosition(DicePlayer::kResolution - 1), die->EndPoint()) << "preview not redrawn";
    EXPECT_EQ(glm::eulerAngles(Game().p1Trans->towerTran->Rotation()), aimedTurret);
    die->SetMove();
    Run(0.5);
    // Half a second of paused steps must leave the release pending: neither lost nor carried out.
    EXPECT_EQ(die->mState, State::Fire);
    EXPECT_LT(glm::length(die->rigidbody->Velocity()), 1e-4f);
    Game().isPause = false;
    Run(0.1);
    EXPECT_EQ(die->mState, State::Move);
    EXPECT_GT(glm::length(die->rigidbody->Velocity()), 1.0f);
}

TEST_F(DiceBoard, HandIsFreedOneSecondAfterTheLaunch) {
    DicePlayer* die = Hand(true);
    die->SetKeyDown({0, 0, 0});
    die->SetMove();
    Run(0.9);
    EXPECT_EQ(Side(true)._Dice, die);
    EXPECT_TRUE(Game().p1Trans->IsFiring());
    Run(0.2);
    EXPECT_EQ(Side(true)._Dice, nullptr);
}

TEST_F(DiceBoard, TutorialStageThreeThrowsWithoutSpin) {
    Game().mHelp = 21;
    DicePlayer* die = Hand(true);
    die->SetKeyDown({0, 0, -3});
    die->SetMove();
    // The spin is given by the launch, which happens in this step and not in SetMove.
    engine->StepHeadless();
    EXPECT_LT(glm::length(die->rigidbody->AngularVelocity()), 1e-3f);
    Game().mHelp = 0;
    // An ordinary throw for comparison: without it, the check above would also pass if no die ever
    // spun.
    DicePlayer* spun = Hand(false);
    spun->SetKeyDown({0, 0, 3});
    spun->SetMove();
    engine->StepHeadless();
    EXPECT_GT(glm::length(spun->rigidbody->AngularVelocity()), 1.0f);
}

namespace {

// Sets up pads and counts what a die pays. Most of its tests use RestingDie, because the payout
// depends on the face and on where the die lies, not on how it came there.
class DicePayoff : public DiceBoard {
protected:
    // Puts a pad of the given type on the ground at (x, z), taken from the engine's pool. A new
    // pad takes a moment to reach full size, which is why some tests run 0.3 s after placing one.
    DJ* Pad(DJ::EnumDJType type, float x, float z) {
        bb::GameObject* obj = engine->pool().Spawn(DJManager::Instance->DJPrefab, {x, 0, z}, glm::quat(1, 0, 0, 0));
        DJ* pad = obj->GetComponent<DJ>();
        pad->Init(type);
        return pad;
    }
    // New soldiers of the camp since `before`.
    std::vector<Enemy*> Since(bool isMy, size_t before) {
        // Relies on new soldiers being appended, and on none of the first `before` having left the
        // list meanwhile. The result is a copy, so callers can destroy these soldiers in a loop
        // while the camp's own list shrinks.
        auto& list = Soldiers(isMy);
        return {list.begin() + static_cast<long>(before), list.end()};
    }
};

} // namespace

// Doubling applies once however many doubling pads lie under the die: face 3 on two of them pays
// 6, not 12. A big pad changes the size and not the number, so face 5 on one of each pays 10 big
// soldiers.
TEST_F(DicePayoff, SettledDiePaysItsFaceDoubledOrBigByThePadsItLiesOn) {
    const struct {
        int face, doubles, bigs, soldiers;
        bool big;
    } cases[] = {
        {4, 0, 0, 4, false}, {3, 1, 0, 6, false}, {3, 2, 0, 6, false}, {5, 1, 1, 10, true}, {2, 0, 1, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "face " << c.face << " doubles " << c.doubles << " bigs " << c.bigs);
        // Pads are set slightly apart around the die's spot at (1.1, -3.05), none more than about
        // 0.11 away, so the die touches all of them at once.
        for (int i = 0; i < c.doubles; ++i)
            Pad(DJ::EnumDJType::toDouble, 1.0f + 0.1f * i, -3);
        for (int i = 0; i < c.bigs; ++i)
            Pad(DJ::EnumDJType::toBig, 1.2f - 0.1f * i, -3.1f);
        const size_t before = Soldiers(true).size();
        DicePlayer* die = RestingDie(true, c.face, 1.1f, -3.05f);
        // A die goes back to the pool after its payoff, so waiting for that rather than for Stop
        // guarantees that the soldiers are there to count.
        ASSERT_TRUE(RunUntil([&] { return die->gameObject().InPool(); }, 3.0));
        const auto fresh = Since(true, before);
        ASSERT_EQ(static_cast<int>(fresh.size()), c.soldiers);
        for (const Enemy* e : fresh) {
            EXPECT_EQ(e->isBig, c.big);
            EXPECT_TRUE(e->isMy);
            EXPECT_LT(glm::distance(e->transform().Position(), glm::vec3(1.1f, 0, -3.05f)), 1.0f) << "where it lay";
        }
        EXPECT_TRUE(DJManager::Instance->DJList.empty()) << "every pad it lay on is claimed";
        for (Enemy* e : fresh)
            e->DestroyPut(false);
    }
}

TEST_F(DicePayoff, PayoutTextSaysHowManyInTheCampsColourAndLanguage) {
    for (const auto& [chinese, face, doubled, text] : {std::tuple{false, 4, false, "+4 units!"},
                                                       {true, 4, false, "+4 单位!"},
                                                       {false, 3, true, "+6 units!"},
                                                       {false, 1, false, "+1 unit!"},
                                                       {true, 1, false, "+1 单位!"}}) {
        Game().isChinese = chinese;
        if (doubled) Pad(DJ::EnumDJType::toDouble, -2, 4);
        Run(0.3);
        DicePlayer* die = RestingDie(false, face, -2, 4);
        ASSERT_TRUE(RunUntil([&] { return die->gameObject().InPool(); }, 3.0));
        const EffectScore* shown = nullptr;
        // Each row expects a different text, so one still showing from an earlier row cannot be
        // taken for this one.
        for (const EffectScore* t : engine->FindComponents<EffectScore>())
            if (t->_txtScore->Text() == text) shown = t;
        ASSERT_NE(shown, nullptr) << text;
        EXPECT_EQ(shown->_txtScore->Color(), Game().GetPlayerColor(false));
        // Clears the camp, so soldiers of one row do not gather on the board during the next.
        while (!Soldiers(false).empty())
            Soldiers(false).back()->DestroyPut(false);
    }
}

// First checks the look of the dice, then the payout. The tutorial look is the shared help
// material, in the player's colour at 0.4 opacity, and the aim line takes the same colour.
TEST_F(DicePayoff, TutorialPayoutMarksItsSoldiersAndTheDieWearsTheTutorialLook) {
    Game().mHelp = 21;
    DicePlayer* die = Hand(true);
    die->SetHelpMaterial();
    EXPECT_EQ(die->_renderer->GetMaterial(), Game()._HelpMaterial);
    glm::vec4 faded = Game().GetPlayerColor(true);
    faded.a = 0.4f;
    EXPECT_EQ(Game()._HelpMaterial->Color(), faded);
    EXPECT_EQ(die->lineRender->StartColor(), faded);
    DicePlayer* opponents = Hand(false);
    opponents->SetHelpMaterial();
    EXPECT_EQ(opponents->_renderer->GetMaterial(), Game().GetPlayerMaterial(false)) << "only the player's die";

    const size_t before = Soldiers(true).size();
    // A second die is used for the payout, so the first stays unthrown and can be changed back to
    // its normal look at the end.
    DicePlayer* resting = RestingDie(true, 2, 1, -4);
    ASSERT_TRUE(RunUntil([&] { return resting->gameObject().InPool(); }, 3.0));
    ASSERT_EQ(Soldiers(true).size(), before + 2);
    for (size_t i = before; i < Soldiers(true).size(); ++i) {
        EXPECT_EQ(Soldiers(true)[i]->_HelpID, 3);
        EXPECT_EQ(Soldiers(true)[i]->_renderer->GetMaterial(), Game()._HelpMaterial);
    }
    Game().mHelp = 0;
    die->SetMaterial();
    EXPECT_EQ(die->_renderer->GetMaterial(), Game().GetPlayerMaterial(true));
    EXPECT_EQ(die->lineRender->StartColor(), Game().GetPlayerColor(true));
}

// Compares a whole throw of each camp, from release to rest. The recorder is emptied in between,
// so anything in it afterwards came from the opponent's die.
TEST_F(DiceThrow, PlayersDieVibratesAtEveryChangeOfItsUpperFace) {
    auto& vibrator = engine->AddSystem<bb::RecordingVibrator>();
    engine->CreateObject("JniAndroid")->AddComponent<JniAndroid>();
    Throw(true, {1, 0, -4});
    const auto mine = vibrator.requests;
    ASSERT_FALSE(mine.empty());
    for (int v : mine)
        EXPECT_EQ(v, 20);
    vibrator.requests.clear();
    Throw(false, {1, 0, 4});
    EXPECT_TRUE(vibrator.requests.empty()) << "the opponent's dice do not vibrate";
}

// A pad remembers one die, the latest to enter. The first die here settles while still on the pad
// but no longer owns it, so it pays a plain 3 and leaves the pad unclaimed.
TEST_F(DicePayoff, PadBelongsToTheLastDieStillInsideIt) {
    DJ* pad = Pad(DJ::EnumDJType::toDouble, 0, 2);
    Run(0.3); // popped up to its full size
    DicePlayer* first = RestingDie(false, 3, -0.4f, 2);
    // Lets the pad register the first die before the second arrives; the order of entry decides
    // who owns it.
    engine->StepHeadless();
    // The later die lies on the pad too, still rolling as far as its settle test knows.
    DicePlayer* later = Hand(false);
    later->rigidbody->SetKinematic(false);
    later->transform().SetPosition({0.45f, DicePlayer::kRestHeight, 2});
    later->mState = State::Move;
    later->SetVisibleLine(true);
    engine->StepHeadless();
    ASSERT_EQ(pad->GetTriggerObject(), later);
    const size_t before = Soldiers(false).size();
    ASSERT_TRUE(RunUntil([&] { return first->gameObject().InPool(); }, 3.0));
    EXPECT_EQ(Soldiers(false).size() - before, 3u) << "not doubled";
    ASSERT_EQ(DJManager::Instance->DJList.size(), 1u);
    EXPECT_EQ(DJManager::Instance->DJList[0], pad);
}

TEST_F(DicePayoff, DieThatFallsOffTheBoardPaysNothing) {
    DicePlayer* die = Hand(true);
    const size_t before = Soldiers(true).size();
    die->SetKeyDown({20, 0, -4}); // x is not limited: the flight leaves the board
    die->SetMove();
    ASSERT_TRUE(RunUntil([&] { return die->gameObject().InPool(); }, 6.0));
    EXPECT_LT(die->transform().Position().y, -2.0f);
    // Gives a late payoff time to appear before the soldiers are counted.
    Run(1.0);
    EXPECT_EQ(Soldiers(true).size(), before);
}

// Drops one player's die on an opposing soldier and one on a friendly soldier, in a normal match
// and in the tutorial. In both the foe disappears, but in the tutorial it stays in its camp's
// list.
TEST_F(DicePayoff, FlyingDieKillsOpposingSoldiersAndLeavesItsOwn) {
    auto soldierAt = [&](bool isMy, float x, float z) {
        bb::GameObject* obj = engine->pool().Spawn(Game().enemyPrefab, {x, 0, z}, glm::quat(1, 0, 0, 0));
        Enemy* e = obj->GetComponent<Enemy>();
        e->SetIsMy(isMy, false, -1);
        return e;
    };
    // A die coming down in flight (its marker still shown) right onto the soldier's head.
    auto dropOnto = [&](const Enemy* e) {
        // Each call takes a new die, and Hand empties the hand first, so two dice can be in the
        // air at once.
        DicePlayer* die = Hand(true);
        die->rigidbody->SetKinematic(false);
        die->transform().SetPosition(e->transform().Position() + glm::vec3(0, 1.2f, 0));
        die->rigidbody->SetVelocity({0, -4, 0});
        die->mState = State::Move;
        // The visible marker is what makes this die count as in flight: it has not touched
        // anything yet, so its settle test does not run.
        die->SetVisibleLine(true);
        return die;
    };
    for (bool tutorial : {false, true}) {
        SCOPED_TRACE(tutorial ? "tutorial" : "match");
        Game().mHelp = tutorial ? 11 : 0;
        // Far apart, so they do not fight each other.
        Enemy* foe = soldierAt(false, -3, -4);
        Enemy* friendly = soldierAt(true, 3, -7);
        DicePlayer* onFoe = dropOnto(foe);
        DicePlayer* onFriend = dropOnto(friendly);
        // Looked at before the dice settle and pay out soldiers that would reuse pooled copies.
        Run(0.3);
        EXPECT_FALSE(foe->gameObject().ActiveSelf());
        const auto& foes = Soldiers(false);
        // The list tells the two outcomes apart, since a hidden soldier and a killed one are both
        // inactive.
        const bool listed = std::find(foes.begin(), foes.end(), foe) != foes.end();
        EXPECT_EQ(listed, tutorial) << "killed outside the tutorial, only hidden in it";
        EXPECT_TRUE(friendly->gameObject().ActiveSelf());
        EXPECT_EQ(onFriend->mState, State::Move);
        for (DicePlayer* die : {onFoe, onFriend})
            die->DestroyPut();
        // In a match the foe has already ended and must not be returned a second time; in the
        // tutorial it is only hidden and still has to be put back.
        for (Enemy* e : {foe, friendly})
            if (!e->IsEnded()) e->DestroyPut(false);
    }
}

TEST_F(DiceBoard, SettleTestWaitsForHalfASecondOfStillnessOrOneAndAHalfOfTheSameFace) {
    // Held by hand (kinematic), so the test decides how it turns.
    DicePlayer* die = RestingDie(true, 2, 0, 0);
    die->rigidbody->SetKinematic(true);
    const glm::quat base = FaceUp(*die, 2);
    const double start = engine->Time();
    // Rocking by 12 degrees every step keeps marking rotation changes on the same face.
    int steps = 0;
    // RunUntil evaluates its condition before each step, so the condition also serves to turn the
    // die: it is at +6 degrees for one step and -6 for the next, never still, with face 2 up
    // throughout.
    ASSERT_TRUE(RunUntil(
        [&] {
            const float rock = (++steps % 2 ? 6.0f : -6.0f);
            die->transform().SetRotation(glm::angleAxis(glm::radians(rock), glm::vec3(0, 0, 1)) * base);
            return die->mState == State::Stop;
        },
        3.0));
    EXPECT_NEAR(engine->Time() - start, 1.3, 0.05) << "the same face for 1.3 s";

    // Nothing turns this die, so the shorter stillness limit ends the wait, well before the
    // same-face limit could.
    DicePlayer* still = RestingDie(true, 5, 2, 0);
    still->rigidbody->SetKinematic(true);
    const double t0 = engine->Time();
    ASSERT_TRUE(RunUntil([&] { return still->mState == State::Stop; }, 3.0));
    EXPECT_NEAR(engine->Time() - t0, 0.5, 0.05);
}

// Once the wall has reached an end zone nothing pays out or spawns, even if something lifted the
// pause afterwards (a closing advertisement, say), and no aim line or marker stays over the result.
TEST_F(DicePayoff, NothingPaysOutOrSpawnsOnceTheMatchIsOverAndNoAimStaysOnTheBoard) {
    for (const float endZ : {9.2f, -9.2f}) {
        SCOPED_TRACE(testing::Message() << "wall at " << endZ);
        // Each end zone needs a fresh match, since the first pass leaves this one over. The old
        // engine is destroyed before SetUp builds and loads the next.
        engine.reset();
        SetUp();
        // Three dice are caught in different phases when the match ends: one being aimed, one in
        // flight and one about to settle.
        DicePlayer* aimed = Hand(false);
        aimed->SetKeyDown({1, 0, 2});
        DicePlayer* flying = Hand(true);
        flying->SetKeyDown({2, 0, -2});
        flying->SetMove();
        engine->StepHeadless();
        // Makes sure there is a line and a marker to hide; otherwise the checks after the end
        // would prove nothing.
        ASSERT_TRUE(aimed->IsLineVisible());
        ASSERT_TRUE(flying->Marker()->ActiveSelf());
        DicePlayer* resting = RestingDie(false, 5, -2, 4);
        OnceData::Instance()._SaveData.Level = 2; // the tutorial pad would come back after a claim
        // Counted just before the end, after all the set-up, so any later difference is something
        // that paid out or spawned when it should not.
        const size_t mine = Soldiers(true).size(), theirs = Soldiers(false).size();
        const size_t pads = DJManager::Instance->DJList.size();
        for (Tower* t : {Game().p1Trans, Game().p2Trans})
            t->_cdTime = engine->Time() - 4.9; // both about to make a die
        DJManager::Instance->SleepTime = 0.1f;

        // Moving the wall past z = 9 or -9 is enough; the next step notices it and ends the match.
        CenterWall::Instance->transform().SetPosition({0, 0, endZ});
        engine->StepHeadless();
        ASSERT_TRUE(Game().isOver);
        EXPECT_TRUE(Game().isPause);
        for (const DicePlayer* die : engine->FindComponents<DicePlayer>(true)) {
            EXPECT_FALSE(die->IsLineVisible());
            EXPECT_FALSE(die->Marker()->ActiveSelf());
        }
        DJManager::Instance->HelpDJ();
        for (int i = 0; i < 200; ++i) {
            Game().isPause = false; // also after the result screen has paused it again
            engine->StepHeadless();
        }
        EXPECT_EQ(Soldiers(true).size(), mine);
        EXPECT_EQ(Soldiers(false).size(), theirs);
        EXPECT_TRUE(resting->gameObject().InPool()) << "settled and ended without paying";
        EXPECT_TRUE(flying->gameObject().InPool());
        // Neither the pad timer, cut to 0.1 s above, nor the direct HelpDJ call may add a pad.
        EXPECT_EQ(DJManager::Instance->DJList.size(), pads);
        EXPECT_TRUE(engine->FindComponents<EffectScore>().empty());
        EXPECT_TRUE(Side(true)._DiceList.empty());
        EXPECT_TRUE(Side(false)._DiceList.empty());
    }
}
