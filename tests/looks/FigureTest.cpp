// The figures' moving parts, headless: soldier poses per "ActionState", limbs in the skin, the
// turret's recoil, the die's pips against its face markers, the end zones in the camp colours.
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "game/match/DicePlayer.h"
#include "game/match/GameManager.h"
#include "game/match/Tower.h"
#include "game/scenes/DiceLoopScene.h"
#include "game/scenes/looks/DiceLook.h"
#include "game/scenes/looks/LookKit.h"
#include "game/scenes/looks/PortraitStudio.h"
#include "game/scenes/looks/SoldierPose.h"
#include "game/scenes/looks/TowerRecoil.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyManager.h"
#include "harness/Scenarios.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace looks_test {
namespace {

// A point of a part in the soldier's own frame (before its scale): x right, y up, z forward.
glm::vec3 InSoldier(const Enemy& soldier, const bb::GameObject& part, glm::vec3 local = glm::vec3(0.0f)) {
    // Undoing the soldier's whole world matrix takes out its place, turn and scale, so the
    // thresholds below hold wherever the studio stands it.
    const glm::mat4 toSoldier = glm::inverse(soldier.transform().WorldMatrix());
    return glm::vec3(toSoldier * part.transform().WorldMatrix() * glm::vec4(local, 1.0f));
}

// Each test gets a fresh engine and a studio soldier in skin 0. Tests set an action on that
// soldier, step the engine and read its parts by their path under it, with no window or match
// needed.
class SoldierFigureTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<bb::Engine>(1);
        // The root is set before the studio is built and posed, so that whatever they load is
        // looked for in the assets folder.
        engine->resources().SetRoot(BRAWLBOX_ASSETS_DIR);
        studio = std::make_unique<PortraitStudio>(*engine);
        studio->Pose(0);
    }
    Enemy& Soldier() { return studio->Soldier(); }
    bb::GameObject& Part(const char* path) {
        bb::GameObject* part = Soldier().gameObject().FindChild(path);
        // Throwing fails the test with the missing path in its message, where returning a
        // reference through null would crash the run.
        if (!part) throw std::runtime_error(std::string("no part ") + path);
        return *part;
    }
    // Enters the state, lets the blend finish, then samples a cycle of frames.
    template <class F> void OverACycle(int action, F&& sample) {
        Soldier().SetActionInt(action);
        // These 20 frames are thrown away: samples taken during the blend would mix the last
        // state's pose into this one's averages.
        for (int i = 0; i < 20; ++i)
            engine->StepHeadless();
        // The sample runs after each step, so it is called exactly 40 times, each time on a
        // freshly posed frame.
        for (int i = 0; i < 40; ++i) {
            engine->StepHeadless();
            sample();
        }
    }

    // Declared before the studio, which is built on a reference to it: members are destroyed in
    // reverse, so the engine outlives the studio.
    std::unique_ptr<bb::Engine> engine;
    std::unique_ptr<PortraitStudio> studio;
};

TEST_F(SoldierFigureTest, EachActionStateHasItsOwnPose) {
    // Measured once, before the first action is set, so the arm and push checks share one fixed
    // height. Read during a state, it would move with the leaning body.
    const float shoulderY = InSoldier(Soldier(), Part("Rig/Body/ArmR")).y;
    struct Case {
        int action;
        const char* pose;
        // Hand and head arrive as averages over the cycle, the span as the foot's farthest forward
        // minus its farthest back, and the rise as the highest point reached.
        std::function<bool(glm::vec3 hand, glm::vec3 head, float footZSpan, float rise)> holds;
    };
    const std::vector<Case> cases = {
        {0, "idle: hands by the sides, standing still",
         [&](glm::vec3 hand, glm::vec3, float span, float rise) {
             return hand.y < shoulderY - 0.2f && std::fabs(hand.z) < 0.08f && span < 0.03f && rise < 0.03f;
         }},
        {1, "run: feet stride back and forth", [&](glm::vec3, glm::vec3, float span, float) { return span > 0.2f; }},
        {2, "push: leaning in, hands straight ahead at shoulder height",
         [&](glm::vec3 hand, glm::vec3 head, float, float) {
             return hand.z > 0.3f && std::fabs(hand.y - shoulderY) < 0.15f && head.z > 0.15f;
         }},
        {3, "pull from the far side: leaning back, hands ahead",
         [&](glm::vec3 hand, glm::vec3 head, float, float) { return hand.z > 0.1f && head.z < -0.1f; }},
        {4, "win: hands raised high, hopping",
         [&](glm::vec3 hand, glm::vec3, float, float rise) { return hand.y > shoulderY + 0.25f && rise > 0.12f; }},
    };
    // The same soldier goes through the cases in turn, so each pose is entered from the one before
    // it and the sums must start afresh.
    for (const Case& c : cases) {
        glm::vec3 hand(0.0f), head(0.0f);
        // The limits start far outside any real position, so the first sample replaces both. The
        // rise starts at 0, so a rig that only dips reads as no rise.
        float footMin = 1e9f, footMax = -1e9f, rise = 0;
        int frames = 0;
        OverACycle(c.action, [&] {
            hand += InSoldier(Soldier(), Part("Rig/Body/ArmR/Arm"));
            head += InSoldier(Soldier(), Part("Rig/Body/Head"));
            // A point 0.3 down the leg is used because a turning leg leaves its own pivot in
            // place; the pivot alone would show no stride.
            const float foot = InSoldier(Soldier(), Part("Rig/LegL"), {0, -0.3f, 0}).z;
            footMin = std::min(footMin, foot);
            footMax = std::max(footMax, foot);
            // The hop is read from the rig's local height, since the soldier's own transform has
            // to stay put.
            rise = std::max(rise, Part("Rig").transform().LocalPosition().y);
            ++frames;
        });
        // Averaging cancels a swing to and fro and keeps a steady lean: a head going between -0.1
        // and 0.1 averages near 0 and passes neither lean check.
        hand /= static_cast<float>(frames);
        head /= static_cast<float>(frames);
        EXPECT_TRUE(c.holds(hand, head, footMax - footMin, rise))
            << c.pose << ": hand " << hand.x << "," << hand.y << "," << hand.z << " head z " << head.z << " stride "
            << footMax - footMin << " rise " << rise;
    }
}

TEST_F(SoldierFigureTest, ThePoseNeverMovesTheSoldierItself) {
    const glm::vec3 at = Soldier().transform().Position();
    const glm::quat turn = Soldier().transform().Rotation();
    // The winning hop is the state that lifts the rig, so it would show up here if the motion
    // leaked into the soldier's transform. Nothing is sampled; only the frames matter.
    OverACycle(4, [] {});
    EXPECT_EQ(Soldier().transform().Position(), at);
    EXPECT_EQ(Soldier().transform().Rotation(), turn);
}

TEST_F(SoldierFigureTest, ArmsWearWhateverTheBodyWears) {
    auto worn = [&](const char* path) { return Part(path).GetComponent<bb::MeshRenderer>()->GetMaterial(); };
    // Taken from the left leg in skin 0 and compared with the right leg in the later skins, so it
    // also requires both legs to share one material.
    const auto trousers = worn("Rig/LegL");
    for (int skin : {3, 11}) {
        studio->Pose(skin);
        const auto& material = EnemyManager::Instance->_enemySprits[skin]._mater;
        // Checked first, because arms matching this material prove nothing unless the body really
        // wears it.
        ASSERT_EQ(Soldier()._renderer->GetMaterial(), material);
        for (const char* arm : {"Rig/Body/ArmL", "Rig/Body/ArmR"})
            EXPECT_EQ(worn(arm), material) << arm << ", skin " << skin;
        EXPECT_EQ(worn("Rig/LegR"), trousers) << "the same trousers in every skin";
    }
    // The tutorial's see-through look goes on the body alone; the arms follow at the next frame.
    auto help = bb::Material::Create(glm::vec4(1, 1, 1, 0.4f));
    Soldier()._renderer->SetMaterial(help);
    // Only the body's renderer was changed, so the arms still wear the old material until a frame
    // has run.
    engine->StepHeadless();
    for (const char* arm : {"Rig/Body/ArmL", "Rig/Body/ArmR"})
        EXPECT_EQ(worn(arm), help);
}

TEST_F(SoldierFigureTest, HeldAccessoriesSwingWithTheArm) {
    studio->Pose(3); // a sword in the hand
    ASSERT_NE(Soldier()._addObj, nullptr);
    // This reads the forward position of the accessory's own origin, as no local point is passed.
    auto tip = [&] { return InSoldier(Soldier(), *Soldier()._addObj).z; };
    OverACycle(0, [] {});
    // Both readings come from the last frame of their cycle, after the blend, so the difference is
    // between two settled poses.
    const float idle = tip();
    OverACycle(2, [] {});
    EXPECT_GT(tip(), idle + 0.25f) << "pushing, the sword goes forward with the hand";
}

// The curve runs over the state's progress from 0 to 1: up to a full kick of 1 at 0.15, then down
// again. The samples at 0.05 and 0.1 lie on the rise, those at 0.3 and 0.6 on the return.
TEST(TowerRecoil, KicksOnFireAndEasesHome) {
    EXPECT_EQ(TowerRecoil::Kick(0.0f), 0.0f);
    EXPECT_EQ(TowerRecoil::Kick(1.0f), 0.0f) << "the state's end is at rest";
    EXPECT_FLOAT_EQ(TowerRecoil::Kick(0.15f), 1.0f);
    EXPECT_GT(TowerRecoil::Kick(0.1f), TowerRecoil::Kick(0.05f)) << "a quick rise";
    EXPECT_GT(TowerRecoil::Kick(0.3f), TowerRecoil::Kick(0.6f)) << "a slow return";
}

// Runs the whole game scene headless up to the start screen, so tests can reach the live objects
// through GameManager. If that screen is not reached, the fatal assertion keeps the test body from
// running.
class SceneLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = Scenarios::NewEngine(BRAWLBOX_ASSETS_DIR, {}, 1);
        ASSERT_GT(Scenarios::RunToStartScreen(*engine, {}, 2000), 0);
    }
    std::unique_ptr<bb::Engine> engine;
};

TEST_F(SceneLookTest, TheTurretsCradleKicksBackWhenTheTowerFiresAndComesHome) {
    Tower& tower = *GameManager::Instance->p1Trans;
    bb::GameObject* cradle = nullptr;
    // The turret is recognised by its transform, the one the tower aims with, so the order and
    // names of the tower's children do not matter.
    for (bb::GameObject* turret : tower.gameObject().Children())
        if (&turret->transform() == tower.towerTran) cradle = turret->FindChild("Cradle");
    ASSERT_NE(cradle, nullptr);
    const glm::vec3 rest = cradle->transform().LocalPosition();
    tower.SetFire(true);
    float deepest = 0;
    // The kick is short, so the lowest offset over 8 frames is kept instead of trusting one frame
    // to hit the peak. Backward is negative z, hence the start at 0 and the minimum.
    for (int i = 0; i < 8; ++i) {
        engine->StepHeadless();
        deepest = std::min(deepest, cradle->transform().LocalPosition().z - rest.z);
    }
    EXPECT_LT(deepest, -0.2f) << "kicked back along the turret's aim";
    // Fire is never switched off, so the cradle has to come home by the curve itself and not by
    // leaving the state.
    for (int i = 0; i < 30; ++i)
        engine->StepHeadless();
    EXPECT_NEAR(glm::distance(cradle->transform().LocalPosition(), rest), 0.0f, 1e-4f) << "home while still firing";
}

TEST_F(SceneLookTest, EveryFaceOfTheDieShowsAsManyPipsAsItsMarkerReads) {
    bb::GameObject* obj =
        engine->pool().Spawn(GameManager::Instance->DicePlayerPrefab, glm::vec3(0, 5, 0), glm::quat(1, 0, 0, 0));
    const auto& mesh = *obj->GetComponent<bb::MeshRenderer>()->GetMesh();
    ASSERT_EQ(mesh.SubMeshes().size(), 2u) << "body and pips";
    const float half = DiceLoopScene::kDieSize * 0.5f;
    // The pips' vertices, one pip's worth per spot.
    const size_t perPip = bb::Primitives::Cylinder(1, 1, 1, 8)->Vertices().size();
    const bb::SubMesh& pips = mesh.SubMeshes()[1];
    // The die's first child holds six markers, each named with the number its face reads and
    // placed out from the centre toward that face.
    bb::GameObject* faces = obj->Child(0);
    ASSERT_EQ(faces->ChildCount(), 6);
    for (bb::GameObject* marker : faces->Children()) {
        const glm::vec3 normal = glm::normalize(marker->transform().LocalPosition());
        std::vector<uint32_t> used(mesh.Indices().begin() + pips.firstIndex,
                                   mesh.Indices().begin() + pips.firstIndex + pips.indexCount);
        // Triangles share vertices, so an index turns up several times; sorting and dropping
        // repeats counts each vertex once.
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        const size_t onFace = std::count_if(used.begin(), used.end(), [&](uint32_t v) {
            // A pip's vertices on this face lie about half a die out along its normal, while those
            // on the side faces reach only as far as their spot. The cut at 0.8 of the half size
            // parts them.
            return glm::dot(mesh.Vertices()[v].position, normal) > half * 0.8f;
        });
        // The marker named "3" needs three pips' worth of vertices on its face, no more and no
        // fewer.
        EXPECT_EQ(onFace, perPip * std::stoul(marker->Name())) << "face " << marker->Name();
    }
}

TEST_F(SceneLookTest, EndZonesAndTrimFollowTheCampsColours) {
    GameManager& game = *GameManager::Instance;
    bb::GameObject* zone = engine->Find("EndZoneThen", true);
    ASSERT_NE(zone, nullptr);
    // The material is fetched anew at each call, so the reading stays right even if the look swaps
    // the material instead of recolouring it.
    auto colour = [&] { return zone->GetComponent<bb::MeshRenderer>()->GetMaterial()->Color(); };
    const glm::vec4 before = colour();
    // Camp 5 is taken unless it is already in use, then 6, so the change is always a real one.
    const int other = game.P_Then.mEnemyID == 5 ? 6 : 5;
    game.P_Then.mEnemyID = other;
    engine->StepHeadless();
    const glm::vec4 after = colour();
    EXPECT_NE(after, before);
    // Mostly the camp's colour: nearer to it than the lawn is.
    const glm::vec3 camp(game.GetPlayerColor(false));
    // Both distances are to the new camp's colour, read after the switch, so the zone must have
    // moved toward it and not merely changed.
    EXPECT_LT(glm::distance(glm::vec3(after), camp), glm::distance(glm::vec3(before), camp));
}

// A large mesh of flat and rounded faces goes in two parts, each lit the way that looks the same
// for less: every triangle once, the flat ones under the part's name, the rounded ones in its child.
TEST(LookKitTest, FlatAndRoundedFacesGoInTwoPartsWithEveryTriangleOnce) {
    bb::Engine engine(1);
    bb::GameObject* root = engine.CreateObject("Root");
    auto box = bb::Primitives::Box();
    auto ball = bb::Primitives::Sphere(0.5f);
    // The last value puts the ball in sub-mesh 1, while the box stays in 0, which lets the checks
    // below tell the two apart after the split.
    const auto both = bb::Mesh::Merge({{box}, {ball, glm::mat4(1.0f), glm::vec4(1), 1}});
    bb::GameObject* part =
        LookKit::FlatAndRoundedParts(engine, root, "Props", *both, bb::Material::Create(glm::vec4(1)), {0, 2, 0});
    ASSERT_EQ(part->Name(), "Props");
    EXPECT_EQ(part->transform().LocalPosition(), glm::vec3(0, 2, 0));
    const bb::Mesh& flat = *part->GetComponent<bb::MeshRenderer>()->GetMesh();
    ASSERT_EQ(part->Children().size(), 1u);
    const bb::Mesh& rounded = *part->Children()[0]->GetComponent<bb::MeshRenderer>()->GetMesh();
    EXPECT_TRUE(flat.FlatNormals());
    EXPECT_FALSE(rounded.FlatNormals());
    EXPECT_EQ(flat.TriangleCount(), box->TriangleCount());
    EXPECT_EQ(rounded.TriangleCount(), ball->TriangleCount());
    // The sub-meshes (materials) stay where they were: the box's in the first, the ball's in the second.
    ASSERT_EQ(flat.SubMeshes().size(), 2u);
    // The emptied sub-mesh is kept with no indices, so that sub-mesh numbers still pick the same
    // materials in both parts.
    EXPECT_EQ(flat.SubMeshes()[1].indexCount, 0u);
    EXPECT_EQ(rounded.SubMeshes()[1].indexCount, ball->Indices().size());
    // All of one kind: one part, no child.
    bb::GameObject* lone = LookKit::FlatAndRoundedParts(engine, root, "Box", *box, nullptr);
    // A box has flat faces only, so there is nothing to put in a rounded child.
    EXPECT_TRUE(lone->Children().empty());
    EXPECT_EQ(lone->GetComponent<bb::MeshRenderer>()->GetMesh()->TriangleCount(), box->TriangleCount());
}

} // namespace
} // namespace looks_test
