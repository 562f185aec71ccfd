#include "engine/core/Engine.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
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
    std::vector<std::string> log; // outlives the engine, whose teardown still reports hooks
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
    for (int i = 0; i < 3; ++i)
        engine.StepHeadless();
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
        for (auto* v : victims)
            engine().Destroy(v);
    }
};
} // namespace

TEST(Lifecycle, DestructionDuringIterationIsDeferredAndSkipsLaterUpdates) {
    // The victims are gone after the step, so what they did is read from a log that outlives them.
    std::vector<std::string> log;
    Engine engine;
    auto* killerObj = engine.CreateObject("killer");
    auto& killer = killerObj->AddComponent<Killer>();
    for (int i = 0; i < 3; ++i) {
        auto* o = engine.CreateObject("v" + std::to_string(i));
        o->AddComponent<Recorder>(&log);
        killer.victims.push_back(o);
    }
    killer.victims.push_back(killerObj); // itself too
    const size_t before = engine.ObjectCount();
    engine.FixedStep();
    for (int i = 0; i < 3; ++i) {
        const std::string name = "v" + std::to_string(i);
        EXPECT_EQ(std::count(log.begin(), log.end(), name + ":fixed"), 0)
            << "an object ended earlier in the step gets no update";
        EXPECT_EQ(std::count(log.begin(), log.end(), name + ":destroyed"), 1);
    }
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
    std::vector<std::string> log; // outlives the engine, whose teardown still reports hooks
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
// A small class tree for the type lookups: a base, two kinds of it, an unrelated component, and
// an interface reached by a cross cast.
struct Shape : Component {};
struct Round : Shape {};
struct Ball : Round {};
struct Plain : Component {};
struct Bouncy {
    virtual ~Bouncy() = default;
};
struct Spring : Plain, Bouncy {};
} // namespace

// The lookups remember which component types are not a T; remembering must never hide one that is,
// whatever was asked before and on whichever object.
TEST(Lifecycle, ComponentLookupsByTypeFindBasesKindsAndInterfaces) {
    Engine engine;
    auto* plain = engine.CreateObject("plain");
    plain->AddComponent<Plain>();
    auto* mixed = engine.CreateObject("mixed");
    mixed->AddComponent<Plain>();
    auto& ball = mixed->AddComponent<Ball>();
    auto& round = mixed->AddComponent<Round>();
    auto& spring = mixed->AddComponent<Spring>();
    auto& shape = mixed->AddComponent<Shape>();
    for (int pass = 0; pass < 3; ++pass) { // the first pass fills what is remembered, later ones read it
        EXPECT_EQ(plain->GetComponent<Shape>(), nullptr);
        EXPECT_EQ(plain->GetComponent<Bouncy>(), nullptr);
        EXPECT_EQ(mixed->GetComponent<Shape>(), &ball);
        EXPECT_EQ(mixed->GetComponent<Round>(), &ball);
        EXPECT_EQ(mixed->GetComponent<Ball>(), &ball);
        EXPECT_EQ(mixed->GetComponent<Bouncy>(), static_cast<Bouncy*>(&spring));
        EXPECT_EQ(mixed->GetComponent<Plain>(), mixed->Components()[0].get());
        EXPECT_EQ(mixed->GetComponents<Shape>(), (std::vector<Shape*>{&ball, &round, &shape}));
        EXPECT_EQ(mixed->GetComponents<Round>(), (std::vector<Round*>{&ball, &round}));
        EXPECT_EQ(mixed->GetComponents<Plain>().size(), 2u);
        EXPECT_EQ(mixed->GetComponents<Bouncy>(), (std::vector<Bouncy*>{&spring}));
    }
    // More objects and types, some of which may share a remembered place: still found.
    auto* crowd = engine.CreateObject("crowd");
    crowd->AddComponent<Counter>();
    crowd->AddComponent<Plain>();
    crowd->AddComponent<Spring>();
    auto& late = crowd->AddComponent<Round>();
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(crowd->GetComponent<Shape>(), &late);
        EXPECT_EQ(crowd->GetComponent<Ball>(), nullptr);
        EXPECT_EQ(mixed->GetComponent<Shape>(), &ball);
    }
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
    b->SetActive(true); // hidden and shown again between two steps: still one update
    log.clear();
    engine.FixedStep();
    std::vector<std::string> fixed;
    for (const auto& line : log)
        if (line.find(":fixed") != std::string::npos) fixed.push_back(line);
    EXPECT_EQ(fixed, (std::vector<std::string>{"a:fixed", "b:fixed", "c:fixed"}));
}

namespace {
// Components that override one loop hook, the other or both, logging "name:fixed" / "name:frame".
struct FixedOnly : Component {
    explicit FixedOnly(std::vector<std::string>* log) : log(log) {}
    std::vector<std::string>* log;
    void OnFixedStep() override { log->push_back(gameObject().Name() + ":fixed"); }
};
struct FrameOnly : Component {
    explicit FrameOnly(std::vector<std::string>* log) : log(log) {}
    std::vector<std::string>* log;
    void OnFrame() override { log->push_back(gameObject().Name() + ":frame"); }
};
struct BothHooks : FixedOnly {
    using FixedOnly::FixedOnly;
    void OnFrame() override { log->push_back(gameObject().Name() + ":frame"); }
};
} // namespace

// Each loop leaves out the components whose class keeps that hook empty, and still calls the others
// in creation order, across hiding, showing again, late components and removals.
TEST(Lifecycle, EachLoopCallsTheComponentsThatOverrideItInCreationOrder) {
    std::vector<std::string> log;
    Engine engine;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 9; ++i) {
        auto* o = engine.CreateObject("o" + std::to_string(i));
        if (i % 3 == 0) o->AddComponent<FixedOnly>(&log);
        if (i % 3 == 1) o->AddComponent<FrameOnly>(&log);
        if (i % 3 == 2) o->AddComponent<BothHooks>(&log);
        objects.push_back(o);
    }
    const auto expect = [&](const char* hook) {
        std::vector<std::pair<uint64_t, std::string>> calls;
        for (auto* o : objects) {
            if (!o) continue;
            for (const auto& c : o->Components()) {
                if (!c->IsActiveAndEnabled()) continue;
                const bool fixed = dynamic_cast<FixedOnly*>(c.get()) != nullptr;
                const bool frame = dynamic_cast<FrameOnly*>(c.get()) || dynamic_cast<BothHooks*>(c.get());
                if (std::string(hook) == "fixed" ? fixed : frame)
                    calls.emplace_back(c->Sequence(), o->Name() + ":" + hook);
            }
        }
        std::sort(calls.begin(), calls.end());
        std::vector<std::string> want;
        for (const auto& [sequence, line] : calls)
            want.push_back(line);
        return want;
    };
    const auto step = [&](int round) {
        const std::vector<std::string> fixed = expect("fixed"), frame = expect("frame");
        log.clear();
        engine.FixedStep();
        EXPECT_EQ(log, fixed) << "round " << round;
        log.clear();
        engine.Frame(Engine::kFixedStep);
        EXPECT_EQ(log, frame) << "round " << round;
    };
    for (int round = 0; round < 8; ++round) {
        step(round);
        switch (round) {
        case 0: // hidden after the loops learnt which hooks are empty, shown again in another order
            objects[4]->SetActive(false);
            objects[5]->SetActive(false);
            objects[0]->SetActive(false);
            break;
        case 1:
            objects[5]->SetActive(true);
            objects[0]->SetActive(true);
            break;
        case 2: // a second component joins an object whose first one skips the frame loop
            objects[3]->AddComponent<FrameOnly>(&log);
            objects[4]->SetActive(true);
            break;
        case 3:
            engine.Destroy(objects[2]);
            objects[2] = nullptr;
            objects[7]->GetComponent<FrameOnly>()->SetEnabled(false);
            break;
        case 4:
            objects[7]->GetComponent<FrameOnly>()->SetEnabled(true);
            objects[8]->SetParent(objects[1], false);
            objects[1]->SetActive(false);
            break;
        case 5:
            objects[1]->SetActive(true);
            break;
        default:
            break;
        }
    }
}

namespace {
// A component whose show and hide hooks change other objects while a change is being applied:
// showing it hides the object named in `hides`, hiding it shows the one named in `shows`. The two
// kinds of target never overlap, so a cascade only ever turns each flag one way and ends.
struct Meddler : Component {
    std::string hides, shows;
    int fixed = 0, frames = 0;
    void OnShow() override { Toggle(hides, false); }
    void OnHide() override { Toggle(shows, true); }
    void OnFixedStep() override { ++fixed; }
    void OnFrame() override { ++frames; }
    void Toggle(const std::string& name, bool active) {
        if (name.empty()) return;
        if (auto* o = engine().Find(name, true)) o->SetActive(active);
    }
};

void Collect(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (auto* c : o->Children())
        Collect(c, out);
}
} // namespace

// The step and frame loops call exactly the components that are active and enabled when the step
// begins, after any mix of hiding, showing, disabling, re-parenting, creating and destroying, with
// hooks that change other objects in the middle of each change.
TEST(Lifecycle, UpdatesReachExactlyTheActiveAndEnabledAfterAnyChanges) {
    Engine engine;
    std::mt19937 draw(12345);
    const auto pick = [&draw](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(draw); };
    int made = 0;
    const auto make = [&] {
        const std::string name = "o" + std::to_string(made++);
        auto* o = engine.CreateObject(name);
        auto& m = o->AddComponent<Meddler>();
        // Even-numbered objects are only ever hidden by hooks, odd-numbered only shown.
        const int target = static_cast<int>(pick(40));
        if (made % 3 == 0) m.hides = "o" + std::to_string(target - target % 2);
        if (made % 3 == 1) m.shows = "o" + std::to_string(target | 1);
    };
    for (int i = 0; i < 30; ++i)
        make();
    std::vector<GameObject*> all;
    for (int round = 0; round < 300; ++round) {
        all.clear();
        for (auto* root : engine.Roots())
            Collect(root, all);
        for (int op = 0; op < 4; ++op) {
            GameObject* o = all[pick(all.size())];
            switch (pick(10)) {
            case 0:
            case 1:
            case 2:
                o->SetActive(!o->ActiveSelf());
                break;
            case 3:
            case 4: {
                auto* m = o->GetComponent<Meddler>();
                m->SetEnabled(!m->Enabled());
                break;
            }
            case 5:
            case 6:
                o->SetParent(pick(4) == 0 ? nullptr : all[pick(all.size())], pick(2) == 0);
                break;
            case 7:
                make();
                break;
            case 8:
                if (all.size() > 12 && pick(3) == 0) {
                    engine.Destroy(o);
                    all.clear();
                    for (auto* root : engine.Roots())
                        Collect(root, all);
                }
                break;
            default:
                break;
            }
        }
        all.clear();
        for (auto* root : engine.Roots())
            Collect(root, all);
        std::vector<bool> expected;
        std::vector<std::pair<int, int>> before;
        for (auto* o : all) {
            auto* m = o->GetComponent<Meddler>();
            expected.push_back(m->IsActiveAndEnabled());
            before.emplace_back(m->fixed, m->frames);
        }
        engine.StepHeadless();
        for (size_t i = 0; i < all.size(); ++i) {
            auto* m = all[i]->GetComponent<Meddler>();
            const int want = expected[i] ? 1 : 0;
            ASSERT_EQ(m->fixed - before[i].first, want) << all[i]->Name() << " in round " << round;
            ASSERT_EQ(m->frames - before[i].second, want) << all[i]->Name() << " in round " << round;
        }
    }
}

namespace {
// When armed, hides one object and destroys another in its next fixed step.
struct HideThenDestroy : Component {
    GameObject* hide = nullptr;
    GameObject* destroy = nullptr;
    bool armed = false;
    void OnFixedStep() override {
        if (!armed) return;
        armed = false;
        hide->SetActive(false);
        engine().Destroy(destroy);
    }
};
} // namespace

TEST(Lifecycle, AHookThatShowsPartOfATreeBeingDestroyedRevivesNoUpdate) {
    std::vector<std::string> log; // the child is removed at the end of the step; its log is not
    Engine engine;
    auto& actor = engine.CreateObject("actor")->AddComponent<HideThenDestroy>();
    auto* doomed = engine.CreateObject("doomed");
    doomed->AddComponent<Meddler>().shows = "child";
    auto* child = engine.CreateObject("child", doomed);
    child->AddComponent<Recorder>(&log);
    actor.hide = child;
    actor.destroy = doomed;
    engine.StepHeadless();
    ASSERT_EQ(std::count(log.begin(), log.end(), "child:fixed"), 1);
    // The child is hidden, then its parent's hide hook shows it again while the parent is ending:
    // it is shown but destroyed, and later in the same step it must not be updated.
    log.clear();
    actor.armed = true;
    engine.FixedStep();
    EXPECT_EQ(log, (std::vector<std::string>{"child:hide", "child:show", "child:destroyed"}));
    EXPECT_EQ(engine.Find("child", true), nullptr);
}

namespace {
// Destroys another root from its own removal, as a soldier takes its death effect with it.
struct TakesAlong : Component {
    std::vector<std::string>* log = nullptr;
    GameObject* other = nullptr;
    void OnDestroyed() override {
        log->push_back(gameObject().Name() + ":destroyed");
        if (other) engine().Destroy(other);
        other = nullptr;
    }
};

// first takes second along and second takes third: each a later root than the one that destroys it,
// and third takes first, which is already on its way out.
void BuildChain(Engine& e, std::vector<std::string>* log) {
    auto& first = e.CreateObject("first")->AddComponent<TakesAlong>();
    auto& second = e.CreateObject("second")->AddComponent<TakesAlong>();
    auto& third = e.CreateObject("third")->AddComponent<TakesAlong>();
    for (auto* t : {&first, &second, &third})
        t->log = log;
    first.other = &second.gameObject();
    second.other = &third.gameObject();
    third.other = &first.gameObject();
}
} // namespace

// Every path that removes all roots at once: a removal hook that destroys a later root must find it
// still allocated (an ASan build reports the use after free otherwise) and each goes exactly once.
TEST(Lifecycle, RemovalHooksThatDestroyLaterRootsWhenEverythingGoes) {
    struct Case {
        const char* name;
        bool inStep; // the load is asked for from inside a fixed step, as the result screen does
        bool teardown;
    };
    const Case cases[] = {
        {"scene reload", false, false}, {"reload asked in a step", true, false}, {"teardown", false, true}};
    for (const Case& c : cases) {
        std::vector<std::string> log;
        {
            Engine engine;
            engine.scenes().Register("Board", [&log](Engine& e) { BuildChain(e, &log); });
            engine.scenes().LoadScene("Board");
            engine.FlushPending();
            ASSERT_EQ(engine.ObjectCount(), 3u) << c.name;
            if (!c.teardown) {
                struct Loader : Component {
                    bool armed = true;
                    void OnFixedStep() override {
                        if (armed) engine().scenes().LoadScene("Board");
                        armed = false;
                    }
                };
                if (c.inStep) {
                    engine.Find("first")->AddComponent<Loader>();
                    engine.StepHeadless();
                } else {
                    engine.scenes().LoadScene("Board");
                    engine.FlushPending();
                }
                EXPECT_EQ(engine.ObjectCount(), 3u) << c.name << ": the new board alone";
            }
        }
        // The first board's three went once each in the load; the second's at teardown.
        const size_t boards = c.teardown ? 1 : 2;
        EXPECT_EQ(log.size(), 3 * boards) << c.name;
        for (const char* name : {"first", "second", "third"})
            EXPECT_EQ(std::count(log.begin(), log.end(), std::string(name) + ":destroyed"), static_cast<long>(boards))
                << c.name << " " << name;
    }
}
