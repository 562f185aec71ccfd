#include "engine/core/Engine.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace bb;

namespace {
struct Failing : Component {
    void OnCreate() override { throw std::runtime_error("table broken"); }
};
struct Counting : Component {
    int* created;
    explicit Counting(int* c) : created(c) {}
    void OnCreate() override { ++*created; }
};
} // namespace

// A creation hook that throws (a table that cannot be read, say) must reach the code that built the
// scene, not end the process from inside a destructor.
TEST(BuildErrors, ExceptionFromACreationHookReachesTheCaller) {
    Engine engine;
    engine.scenes().Register("Game", [](Engine& e) { e.CreateObject("controller")->AddComponent<Failing>(); });
    EXPECT_THROW(engine.scenes().LoadScene("Game"), std::runtime_error);

    engine.templates().Register("bad", [](Engine& e) {
        auto* root = e.CreateObject("bad");
        root->AddComponent<Failing>();
        return root;
    });
    EXPECT_THROW(engine.Instantiate("bad"), std::runtime_error);

    // A builder that throws halfway runs no hooks on its half-built tree, and later builds work.
    int created = 0;
    EXPECT_THROW(
        {
            Engine::BuildScope scope(engine);
            engine.CreateObject("half")->AddComponent<Counting>(&created);
            throw std::logic_error("builder failed");
        },
        std::logic_error);
    EXPECT_EQ(created, 0);
    {
        Engine::BuildScope scope(engine);
        engine.CreateObject("whole")->AddComponent<Counting>(&created);
    }
    EXPECT_EQ(created, 1);
}
