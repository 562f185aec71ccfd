/*
 * Drives a real engine through its pool and its scene list, and checks what is built, reused, kept
 * or destroyed. The builder lambdas add to counters that are locals of each test, so the tests can
 * tell a rebuilt object from a reused one. Templates and scenes are registered by name before
 * anything asks for them.
 */
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

using namespace bb;

namespace {
struct Made : Component {
    // Points at the test's own counter, so every copy adds to one total, whichever object it sits
    // on.
    int* creations;
    int shows = 0;
    explicit Made(int* c) : creations(c) {}
    void OnCreate() override { ++*creations; }
    void OnShow() override { ++shows; }
};
} // namespace

TEST(Pool, ReuseRunsCreationOncePerCopy) {
    Engine engine;
    int creations = 0;
    engine.templates().Register("thing", [&](Engine& e) {
        auto* root = e.CreateObject("thing");
        root->AddComponent<Made>(&creations);
        e.CreateObject("part", root);
        return root;
    });
    engine.pool().WarmUp("thing", 2);
    EXPECT_EQ(creations, 2);
    EXPECT_EQ(engine.pool().FreeCount("thing"), 2);
    auto* a = engine.pool().Spawn("thing", {1, 2, 3}, Transform::Euler({0, 90, 0}));
    EXPECT_TRUE(a->ActiveInHierarchy());
    EXPECT_NEAR(a->transform().Position().z, 3, 1e-6);
    engine.pool().Release(a);
    // Two copies were warmed and one was spawned, so the first release brings the free count back
    // to 2. Counting this one would give 3, and the same object could then be handed out twice.
    engine.pool().Release(a); // twice: ignored
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_EQ(engine.pool().FreeCount("thing"), 2);
    std::vector<GameObject*> live;
    // Two copies are free, so the third spawn has to run the template: creations goes from 2 to 3.
    for (int i = 0; i < 3; ++i)
        live.push_back(engine.pool().Spawn("thing", {}, glm::quat(1, 0, 0, 0)));
    EXPECT_EQ(creations, 3) << "two reused copies and one new one";
    EXPECT_EQ(engine.pool().TotalCount("thing"), 3);
    EXPECT_EQ(live[0]->FindChild("part")->Parent(), live[0]);
}

TEST(Scenes, ReloadRebuildsTheSceneAndKeepsSurvivors) {
    Engine engine;
    int builds = 0;
    engine.templates().Register("t", [](Engine& e) { return e.CreateObject("t"); });
    engine.scenes().Register("Loading", [](Engine& e) { e.CreateObject("splash"); });
    engine.scenes().Register("Game", [&](Engine& e) {
        ++builds;
        e.CreateObject("board");
        e.pool().WarmUp("t", 3);
    });
    engine.scenes().LoadScene("Loading");
    EXPECT_NE(engine.Find("splash"), nullptr);
    auto* keeper = engine.CreateObject("keeper");
    keeper->SetSurvivesLoad(true);
    engine.scenes().LoadScene("Game");
    EXPECT_EQ(engine.Find("splash"), nullptr);
    // Compares pointers, so a new object of the same name would not pass.
    EXPECT_EQ(engine.Find("keeper"), keeper);
    auto* board = engine.Find("board");
    ASSERT_NE(board, nullptr);
    // Indices follow the order of registration: Loading is 0, Game is 1.
    EXPECT_EQ(engine.scenes().ActiveIndex(), 1);

    // A reload asked for during a step happens after it.
    struct Reloader : Component {
        void OnFixedStep() override {
            engine().scenes().ReloadActive();
            stillHere = engine().Find("board") != nullptr;
        }
        bool stillHere = false;
    };
    // It sits on the object that survives loads, so r can still be read once the reload has
    // cleared the scene.
    auto& r = keeper->AddComponent<Reloader>();
    engine.FixedStep();
    EXPECT_TRUE(r.stillHere);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(engine.Find("keeper"), keeper);
    // Both builds warm 3 copies; a pool that added the second batch to the first would report 6.
    EXPECT_EQ(engine.pool().FreeCount("t"), 3) << "the pool starts over with the new scene";
}
