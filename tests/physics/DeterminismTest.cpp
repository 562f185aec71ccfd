/*
 * Plays the same busy scene twice with one seed and demands the same result down to the last bit,
 * then once with another seed to show that the comparison can fail. Play gathers a Trace: the
 * poses after each step, and the begin, end, enter and leave callbacks that the Recorders write
 * down in the order they hear them.
 */
#include "PhysicsScene.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace bb;
using bbtest::PhysicsScene;
using bbtest::Skirmish;

namespace {

// Writes down every contact it hears, so two runs can compare the callback streams too.
struct Recorder : Component {
    explicit Recorder(std::vector<std::string>* out) : out(out) {}
    std::vector<std::string>* out;
    void Add(char kind, const Contact& c) {
        out->push_back(std::to_string(engine().FixedStepCount()) + kind + gameObject().Name() + ">" + c.other->Name());
    }
    void OnContactBegin(const Contact& c) override { Add('b', c); }
    void OnContactEnd(const Contact& c) override { Add('e', c); }
    void OnTriggerEnter(const Contact& c) override { Add('i', c); }
    void OnTriggerLeave(const Contact& c) override { Add('o', c); }
};

struct Trace {
    std::vector<float> poses; // every soldier's and die's position and rotation after every step
    std::vector<std::string> contacts;
};

Trace Play(uint64_t seed) {
    // Declared before the scene so that the contact list outlives the recorders that point to it.
    Trace run;
    PhysicsScene s(seed);
    Skirmish scene(s, 60, 6);
    for (auto* o : scene.dice)
        o->AddComponent<Recorder>(&run.contacts);
    for (auto* o : scene.soldiers)
        o->AddComponent<Recorder>(&run.contacts);
    for (int step = 0; step < 300; ++step) {
        scene.CreepWall(0.004f);
        // Pool-like traffic: soldiers leave and come back elsewhere.
        if (step % 40 == 20) scene.soldiers[size_t(step / 40)]->SetActive(false);
        // Soldiers 0 to 6 take turns: number k is hidden before step 40k + 20 and returns before
        // step 40k + 39, so it misses 19 steps.
        if (step % 40 == 39) {
            auto* back = scene.soldiers[size_t(step / 40)];
            back->transform().SetPosition({s.engine.random().Range(-4.0f, 4.0f), 0, -6});
            back->SetActive(true);
        }
        s.Step();
        for (auto* list : {&scene.soldiers, &scene.dice})
            for (auto* o : *list) {
                const glm::vec3 p = o->transform().Position();
                const glm::quat q = o->transform().Rotation();
                run.poses.insert(run.poses.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
            }
    }
    return run;
}

bool BitIdentical(const std::vector<float>& a, const std::vector<float>& b) {
    // Bytes are compared instead of values, so 0.0f and -0.0f count as different. The sizes are
    // checked first, which keeps memcmp within both buffers.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

} // namespace

TEST(Determinism, SameSeedAndInputsGiveBitIdenticalTrajectories) {
    const Trace first = Play(7);
    const Trace second = Play(7);
    ASSERT_FALSE(first.contacts.empty()) << "the scene should be busy";
    EXPECT_TRUE(BitIdentical(first.poses, second.poses));
    EXPECT_EQ(first.contacts, second.contacts);
    const Trace other = Play(8);
    EXPECT_FALSE(BitIdentical(first.poses, other.poses)) << "a different seed throws differently";
}
