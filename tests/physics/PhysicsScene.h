#pragma once
// Small physics scenes shared by the physics tests and benchmarks.
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

#include <cmath>
#include <string>
#include <vector>

namespace bbtest {

// Every contact and trigger callback an object received, with the step it came in.
struct ContactRecord {
    using Kind = bb::GameObject::ContactKind;
    struct Entry {
        Kind kind;
        std::string other;
        std::string otherTag;
        bb::Collider* otherCollider;
        uint64_t step;
        glm::vec3 point, normal;
    };
    std::vector<Entry> entries;

    int Count(Kind kind, const std::string& other = "") const {
        int n = 0;
        for (const auto& e : entries)
            if (e.kind == kind && (other.empty() || e.other == other)) ++n;
        return n;
    }
    // Kinds received from one other object, in order, with repeats of Continue folded into one.
    std::vector<Kind> Story(const std::string& other) const {
        std::vector<Kind> out;
        for (const auto& e : entries)
            if (e.other == other && (out.empty() || out.back() != e.kind || e.kind != Kind::Continue))
                out.push_back(e.kind);
        return out;
    }
};

// Fills a record, its own or one the test keeps (to read it after the object is destroyed).
struct ContactLog : bb::Component, ContactRecord {
    ContactLog() = default;
    explicit ContactLog(ContactRecord* external) : target(external) {}
    ContactRecord* target = this;

    void Add(Kind kind, const bb::Contact& c) {
        target->entries.push_back({kind, c.other ? c.other->Name() : "", std::string(c.otherTag), c.otherCollider,
                                   engine().FixedStepCount(), c.point, c.normal});
    }
    void OnContactBegin(const bb::Contact& c) override { Add(Kind::Begin, c); }
    void OnContactContinue(const bb::Contact& c) override { Add(Kind::Continue, c); }
    bool HearsContactContinue() const override { return true; }
    void OnContactEnd(const bb::Contact& c) override { Add(Kind::End, c); }
    void OnTriggerEnter(const bb::Contact& c) override { Add(Kind::TriggerEnter, c); }
    void OnTriggerLeave(const bb::Contact& c) override { Add(Kind::TriggerLeave, c); }
};

struct PhysicsScene {
    bb::Engine engine;
    bb::PhysicsWorld& world;

    explicit PhysicsScene(uint64_t seed = 1) : engine(seed), world(engine.AddSystem<bb::PhysicsWorld>()) {}

    // A 40 x 1 x 40 static slab whose top is y = 0.
    bb::GameObject* Ground(const std::string& name = "ground") {
        auto* g = engine.CreateObject(name);
        g->SetTag("Ground");
        g->transform().SetPosition({0, -0.5f, 0});
        g->AddComponent<bb::BoxCollider>(glm::vec3(40, 1, 40));
        return g;
    }

    bb::GameObject* Box(const std::string& name, const glm::vec3& pos, const glm::vec3& size = glm::vec3(1),
                        float mass = 1.0f) {
        bb::Engine::BuildScope scope(engine);
        auto* o = engine.CreateObject(name);
        o->transform().SetPosition(pos);
        o->AddComponent<bb::RigidBody>(mass);
        o->AddComponent<bb::BoxCollider>(size);
        return o;
    }

    // An upright soldier-like capsule standing on y = 0, rotation frozen.
    bb::GameObject* Soldier(const std::string& name, const glm::vec3& feet) {
        bb::Engine::BuildScope scope(engine);
        auto* o = engine.CreateObject(name);
        o->SetTag("Enemy");
        o->transform().SetPosition(feet);
        auto& body = o->AddComponent<bb::RigidBody>(1.0f);
        body.SetFreezeRotation(bb::Axes::All);
        auto& capsule = o->AddComponent<bb::CapsuleCollider>(0.3f, 1.6f);
        capsule.SetCenter({0, 0.8f, 0});
        return o;
    }

    template <class T> static T& Log(bb::GameObject* o) {
        if (auto* t = o->GetComponent<T>()) return *t;
        return o->AddComponent<T>();
    }

    void Step(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.StepHeadless();
    }
};

// Marches its object at the wall along z by moving its transform, as the game's soldiers do, and caps
// the velocity the crowd's contacts give it.
struct Marcher : bb::Component {
    explicit Marcher(float direction) : direction(direction) {}
    float direction; // +1 from the -z side, -1 from the +z side
    void OnFixedStep() override {
        const float dt = float(engine().DeltaTime());
        if (std::fabs(transform().Position().z) > 0.85f) transform().Translate({0, 0, direction * 3.0f * dt});
        auto* body = gameObject().GetComponent<bb::RigidBody>();
        glm::vec3 v = body->Velocity();
        if (std::fabs(v.z) > 3.0f) body->SetVelocity({v.x, 0, v.z > 0 ? 1.5f : -1.5f});
    }
};

// Turns its object about the world y axis through a point, as the game's ring obstacles do.
struct Spinner : bb::Component {
    Spinner(glm::vec3 center, float degreesPerSecond) : center(center), speed(degreesPerSecond) {}
    glm::vec3 center;
    float speed;
    void OnFixedStep() override { transform().RotateAround(center, {0, 1, 0}, speed * float(engine().DeltaTime())); }
};

// A board in miniature: the ground, a kinematic wall across z = 0 that creeps along z, a kinematic
// obstacle turning on a ring, `soldiers` upright capsules marching at the wall from both sides in
// rows, and `dice` thrown with spin from the player's end. Draws from the engine's generator only.
// Flat soldiers keep their height with no gravity and sit on a layer that skips the ground.
struct Skirmish {
    static constexpr int kGroundLayer = 9;
    static constexpr int kSoldierLayer = 8;
    std::vector<bb::GameObject*> soldiers;
    std::vector<bb::GameObject*> dice;
    bb::GameObject* wall = nullptr;
    bb::GameObject* obstacle = nullptr;

    Skirmish(PhysicsScene& s, int soldierCount, int diceCount, bool flatSoldiers = false) {
        s.Ground()->SetLayer(kGroundLayer);
        if (flatSoldiers) s.world.SetLayerCollision(kSoldierLayer, kGroundLayer, false);
        {
            bb::Engine::BuildScope scope(s.engine);
            wall = s.engine.CreateObject("wall");
            wall->SetTag("Wall");
            wall->transform().SetPosition({0, 1, 0});
            wall->AddComponent<bb::RigidBody>().SetKinematic(true);
            wall->AddComponent<bb::BoxCollider>(glm::vec3(16, 2, 1));
        }
        obstacle = s.Box("obstacle", {0, 0.5f, -5}, glm::vec3(1.5f, 1, 0.4f));
        obstacle->GetComponent<bb::RigidBody>()->SetKinematic(true);
        obstacle->AddComponent<Spinner>(glm::vec3(0, 0, -8), 25.0f);

        bb::Random& r = s.engine.random();
        constexpr int kColumns = 20;
        constexpr float kSpacing = 0.65f;
        for (int i = 0; i < soldierCount; ++i) {
            const bool mine = i % 2 == 0;
            const int slot = i / 2;
            const float x = -6.2f + kSpacing * float(slot % kColumns) + r.Range(-0.05f, 0.05f);
            const float z = 1.5f + kSpacing * float(slot / kColumns);
            auto* o = s.Soldier((mine ? "my" : "then") + std::to_string(slot), {x, 0, mine ? -z : z});
            o->AddComponent<Marcher>(mine ? 1.0f : -1.0f);
            if (flatSoldiers) {
                o->SetLayer(kSoldierLayer);
                auto* body = o->GetComponent<bb::RigidBody>();
                body->SetUseGravity(false);
                body->SetFreezePosition(bb::Axes::Y);
            }
            soldiers.push_back(o);
        }
        for (int i = 0; i < diceCount; ++i) {
            auto* die = s.Box("die" + std::to_string(i), {r.Range(-3.0f, 3.0f), 1.0f, -9.0f});
            die->SetTag("Player");
            die->GetComponent<bb::BoxCollider>()->SetRestitution(0.2f);
            auto& body = *die->GetComponent<bb::RigidBody>();
            body.SetAngularDamping(0.8f);
            body.SetContinuousCollision(true);
            const int a = r.RangeInclusive(-1, 1), b = r.RangeInclusive(-1, 1), k = r.RangeInclusive(2, 19);
            body.AddImpulse(glm::vec3(r.Range(-1.0f, 1.0f), r.Range(6.0f, 9.0f), r.Range(3.0f, 6.0f)));
            body.SetAngularVelocity(glm::vec3(float(a), 1.0f, float(b)) * float(k));
            dice.push_back(die);
        }
    }

    // Moves the wall by game code, as the centre wall does.
    void CreepWall(float dz) { wall->transform().Translate({0, 0, dz}); }
};

} // namespace bbtest
