#include "engine/core/Engine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace bb;

namespace {

// Records every hook with the object's name, so tests can compare orders.
struct Recorder : Component {
    explicit Recorder(std::vector<std::string>* log) : log(log) {}
    std::vector<std::string>* log;
    void Add(const char* what) { log->push_back(gameObject().Name() + ":" + what); }
    void OnCreate() override { Add("create"); }
    void OnShow() override { Add("show"); }
    void OnFirstActive() override { Add("first"); }
    void OnFixedStep() override { Add("fixed"); }
    void OnHide() override { Add("hide"); }
    void OnDestroyed() override { Add("destroyed"); }
};

struct Counter : Component {
    int fixed = 0, frames = 0, created = 0, shown = 0;
    void OnCreate() override { ++created; }
    void OnShow() override { ++shown; }
    void OnFixedStep() override { ++fixed; }
    void OnFrame() override { ++frames; }
};

} // namespace

TEST(Lifecycle, HooksRunInOrderAndCreationWaitsForTheBuild) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still reports hooks
    Engine engine;
    {
        Engine::BuildScope scope(engine);
        auto* a = engine.CreateObject("a");
        a->AddComponent<Recorder>(&log);
        auto* b = engine.CreateObject("b", a);
        b->AddComponent<Recorder>(&log);
        EXPECT_TRUE(log.empty()) << "creation hooks must wait for the build to finish";
    }
    EXPECT_EQ(log, (std::vector<std::string>{"a:create", "b:create", "a:show", "b:show"}));
    log.clear();
    engine.StepHeadless();
    EXPECT_EQ(log, (std::vector<std::string>{"a:first", "b:first", "a:fixed", "b:fixed"}));
    log.clear();
    engine.Destroy(engine.Find("a"));
    EXPECT_EQ(log, (std::vector<std::string>{"b:hide", "a:hide", "a:destroyed", "b:destroyed"}));
    EXPECT_EQ(engine.Find("b"), nullptr);
}

TEST(Lifecycle, InactiveParentStopsUpdatesAndFirstActivationWaits) {
    Engine engine;
    auto* parent = engine.CreateObject("parent");
    auto* child = engine.CreateObject("child", parent);
    auto& counter = child->AddComponent<Counter>();
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    for (int i = 0; i < 3; ++i) engine.StepHeadless();
    EXPECT_EQ(counter.fixed, 0);
    EXPECT_EQ(counter.frames, 0);
    EXPECT_EQ(counter.created, 1) << "creation runs even for hidden objects";
    EXPECT_EQ(counter.shown, 1);
    parent->SetActive(true);
    EXPECT_EQ(counter.shown, 2);
    engine.StepHeadless();
    EXPECT_EQ(counter.fixed, 1);
    EXPECT_EQ(counter.frames, 1);
    EXPECT_EQ(engine.Find("child"), child);
    parent->SetActive(false);
    EXPECT_EQ(engine.Find("child"), nullptr);
    EXPECT_EQ(engine.Find("child", true), child);
}

namespace {
// Destroys a list of objects from inside its own fixed step, including objects after it in order.
struct Killer : Component {
    std::vector<GameObject*> victims;
    void OnFixedStep() override {
        for (auto* v : victims) engine().Destroy(v);
    }
};
} // namespace

TEST(Lifecycle, DestructionDuringIterationIsDeferredAndSkipsLaterUpdates) {
    Engine engine;
    auto* killerObj = engine.CreateObject("killer");
    auto& killer = killerObj->AddComponent<Killer>();
    std::vector<Counter*> counters;
    for (int i = 0; i < 3; ++i) {
        auto* o = engine.CreateObject("v" + std::to_string(i));
        counters.push_back(&o->AddComponent<Counter>());
        killer.victims.push_back(o);
    }
    killer.victims.push_back(killerObj);  // itself too
    const size_t before = engine.ObjectCount();
    engine.FixedStep();
    for (auto* c : counters) EXPECT_EQ(c->fixed, 0) << "an object ended earlier in the step gets no update";
    EXPECT_EQ(engine.ObjectCount(), before - 4);
    EXPECT_TRUE(engine.Roots().empty());
}

TEST(Lifecycle, ReparentingMovesToTheEndOfChildOrderAndKeepsWorldPosition) {
    Engine engine;
    auto* a = engine.CreateObject("a");
    auto* b = engine.CreateObject("b");
    b->transform().SetPosition({10, 0, 0});
    auto* c1 = engine.CreateObject("c1", a);
    auto* c2 = engine.CreateObject("c2", a);
    auto* c3 = engine.CreateObject("c3", a);
    c1->transform().SetPosition({1, 2, 3});
    c1->SetParent(b);
    EXPECT_EQ(a->ChildCount(), 2);
    EXPECT_EQ(a->Child(0), c2);
    EXPECT_EQ(a->Child(1), c3);
    c1->SetParent(a);
    EXPECT_EQ(a->Child(2), c1);
    EXPECT_EQ(c1->SiblingIndex(), 2);
    auto p = c1->transform().Position();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    EXPECT_NEAR(p.z, 3, 1e-5);
    // Re-parent without keeping the world position: the local position stays.
    c1->SetParent(b, false);
    EXPECT_NEAR(c1->transform().Position().x, 11, 1e-5);
    // A parent cannot become its own descendant.
    a->SetParent(c2);
    EXPECT_EQ(a->Parent(), nullptr);
}

TEST(Lifecycle, DisabledComponentRunsNoUpdateAndIsHidden) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still reports hooks
    Engine engine;
    auto* o = engine.CreateObject("o");
    auto& r = o->AddComponent<Recorder>(&log);
    log.clear();
    r.SetEnabled(false);
    engine.StepHeadless();
    EXPECT_EQ(log, (std::vector<std::string>{"o:hide"}));
    log.clear();
    r.SetEnabled(true);
    engine.StepHeadless();
    EXPECT_EQ(log, (std::vector<std::string>{"o:show", "o:first", "o:fixed"}));
}

TEST(Lifecycle, FindsComponentsByTypeDepthFirst) {
    Engine engine;
    auto* a = engine.CreateObject("a");
    auto* b = engine.CreateObject("b", a);
    auto& cb = b->AddComponent<Counter>();
    auto* c = engine.CreateObject("c");
    auto& cc = c->AddComponent<Counter>();
    EXPECT_EQ(engine.FindComponent<Counter>(), &cb);
    EXPECT_EQ(engine.FindComponents<Counter>().size(), 2u);
    b->SetActive(false);
    EXPECT_EQ(engine.FindComponent<Counter>(), &cc);
    EXPECT_EQ(engine.FindComponent<Counter>(true), &cb);
    EXPECT_EQ(a->FindChild("b"), b);
    EXPECT_EQ(b->GetComponentInParent<Counter>(), &cb);
}

namespace {
// Removes its own object as soon as it is made, as a duplicate singleton does.
struct SelfRemover : Component {
    void OnCreate() override { engine().Destroy(&gameObject()); }
};
} // namespace

TEST(Lifecycle, ObjectDestroyedByItsOwnCreationHookIsRemovedSafely) {
    Engine engine;
    {
        Engine::BuildScope scope(engine);
        auto* a = engine.CreateObject("dup");
        a->AddComponent<SelfRemover>();
        a->AddComponent<Counter>();
        engine.CreateObject("other")->AddComponent<Counter>();
    }
    EXPECT_EQ(engine.Find("dup"), nullptr);
    ASSERT_NE(engine.Find("other"), nullptr);
    auto* lone = engine.CreateObject("lone");
    lone->AddComponent<SelfRemover>();
    EXPECT_EQ(engine.Find("lone"), nullptr);
    engine.StepHeadless();
    EXPECT_EQ(engine.Find("other")->GetComponent<Counter>()->fixed, 1);
}

TEST(Lifecycle, FixedStepsKeepCreationOrderWhateverOrderObjectsAreShownIn) {
    std::vector<std::string> log;
    Engine engine;
    auto* a = engine.CreateObject("a");
    a->AddComponent<Recorder>(&log);
    auto* b = engine.CreateObject("b");
    b->AddComponent<Recorder>(&log);
    auto* c = engine.CreateObject("c");
    c->AddComponent<Recorder>(&log);
    a->SetActive(false);
    c->SetActive(false);
    engine.FixedStep();
    c->SetActive(true);
    a->SetActive(true);
    b->SetActive(false);
    b->SetActive(true);  // hidden and shown again between two steps: still one update
    log.clear();
    engine.FixedStep();
    std::vector<std::string> fixed;
    for (const auto& line : log)
        if (line.find(":fixed") != std::string::npos) fixed.push_back(line);
    EXPECT_EQ(fixed, (std::vector<std::string>{"a:fixed", "b:fixed", "c:fixed"}));
}
